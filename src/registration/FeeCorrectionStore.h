#pragma once
#include <QHash>
#include <QString>
#include <QVariantList>
#include <array>
#include <vector>

class DbSession;

// What the fee correction window ("病人费用更正处理") reads and runs: the patient's
// registrations of the days searched, the three lists of charges waiting for a correction
// with their lines, and the correction itself. Rows are keyed by their upper-case column
// names, values as text, trimmed. Reads throw DbError.

using CorrectionRow = QHash<QString, QString>;

// The registrations searched: of a card (its valid card rows), or by number, record
// number and name (each when given); from and to as "YYYYMMDD".
struct CorrectionSearch {
    QString from, to;
    QString card;
    QString regNo, recordNo, name;
};

// The registrations, not returned and not from an appointment, in number order.
std::vector<CorrectionRow> CorrectionRegistrations(DbSession& db, const CorrectionSearch& search);

// The charges waiting for a correction in the registrations searched: reversing
// prescriptions, reversing requests and the patient's unsettled fee lines. incomplete: an
// insured patient (ybghh other than "0") without his row in the patient table; no lists then.
struct CorrectionLists {
    bool incomplete = false;
    std::array<std::vector<CorrectionRow>, 3> lists;
};
CorrectionLists ReadCorrectionLists(DbSession& db, const CorrectionSearch& search, const QString& patientId,
                                    const QString& ybghh);
// The lines of a prescription (page 0) or request (page 1) of those lists.
std::vector<CorrectionRow> CorrectionDetails(DbSession& db, int page, const CorrectionRow& row);
// The patient's first card number; empty without one.
QString FirstCardNumber(DbSession& db, const QString& patientId);

// The correction of a row of a page through its routine in one unit of work, committed
// unless the routine refuses (its messages). A database error is rolled back and thrown.
struct CorrectionOutcome {
    QString userMessage, systemMessage;
};
// Who corrects: the login's doctor, name and department, the approver and the reason.
struct CorrectionBy {
    int doctor = 0;
    QString doctorName;
    int dept = 0;
    QString approver, reason;
};
CorrectionOutcome CorrectCharge(DbSession& db, int page, const CorrectionRow& row, const QString& name,
                                const QString& sex, const CorrectionBy& by);
