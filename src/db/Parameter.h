#pragma once
#include "db/DbSession.h"
#include <QString>
#include <memory>
#include <vector>

// One cached system parameter: the trimmed NAME00 and VALUE0 of an XT_XTCS00 row.
struct TCS {
    QString NAME00;
    QString VALUE0;
};

// The system parameters of XT_XTCS00 that belong to every program ("999") or list this
// program's code, read once at login and answered from memory afterwards. A parameter
// changed in the table later is seen only after the program starts again.
class Tparameter {
public:
    // Reads through the data module's working connection.
    explicit Tparameter(const QString& SystemCode);
    Tparameter(DbSession& db, const QString& SystemCode);

    // Replaces the cache with the rows of the program. Database errors reach the caller.
    void LoadParameter(const QString& SystemCode);
    // The value of the first cached row whose name matches the trimmed Name (Latin letters
    // without regard to case), or Default when there is none or its value is empty.
    QString GetCS(const QString& Name, const QString& Default) const;

    const std::vector<TCS>& Items() const { return m_items; }

private:
    DbSession* m_db;
    std::vector<TCS> m_items;
};

// The one parameter cache, created by the login once the employee is accepted and kept
// until the process ends (a user switch does not reload it).
extern std::unique_ptr<Tparameter> SysParameter;
