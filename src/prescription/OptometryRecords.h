#pragma once
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

class DbSession;

// The optometry prescriptions of a visit (YS_YGCFB0): frame glasses (CFLX00 '0') and
// contact lenses ('1'), written in the window "验光处方录入". The window's boxes map to
// columns by the tables below; values are the boxes' trimmed texts, stored as typed.
// Every value reaches SQL bound; column names come only from these tables.

// A box of the window and the column it holds.
struct OptometryField {
    const char* column;
    const char* widget;
    enum Kind { Edit, Combo, FarNear } kind;
    const char* nearWidget;  // FarNear: the "近" box (widget is the "远" one)
};
// The frame page's columns (eyes, both eyes, lens checks and remark), the contact-lens
// page's (with its own remark), and those of both (telephone, address).
const std::vector<OptometryField>& FrameFields();
const std::vector<OptometryField>& ContactFields();
const std::vector<OptometryField>& CommonFields();

// The far/near code of a pair of boxes: "3" both, "1" far only, "0" near only, "2" neither.
QString FarNearCode(bool farTicked, bool nearTicked);
bool FarTicked(const QString& code);
bool NearTicked(const QString& code);

// One open prescription of the visit as the choice dialog lists it.
struct OptometryEntry {
    QString YGLSH0, KDRQ00, KDSJ00, kindName, CFLX00;
};

// The prescribing doctor: employee number, name, department.
struct TOptometryDoctor {
    QString YGBH00, ZWXM00, BMBH00;
    bool isEmpty() const { return YGBH00.isEmpty(); }
};

class OptometryRecords {
public:
    explicit OptometryRecords(DbSession& db) : m_db(db) {}

    // The visit's prescriptions in state '0' (joined to its valid registration), in
    // number order.
    std::vector<OptometryEntry> OpenPrescriptions(const QString& ghh000);
    bool HasValidRegistration(const QString& ghh000);
    QString NextNumber();

    // The stored row: every column by name (trimmed texts); empty without a row.
    QMap<QString, QString> Load(const QString& number);

    // What the save writes besides the boxes.
    struct SaveFacts {
        QString number, ghid, ghh000, brid, brxm, xb, csrq;
        TOptometryDoctor doctor;
        QString loginDept, employee;
        QString kind;  // '0' frame page, '1' contact-lens page
    };
    // Add mode inserts the row with the boxes of its page and the common ones, state '0',
    // the server's date and time; modify mode updates the same columns (state, dates and
    // kind keep theirs). One unit of work, committed. Database errors reach the caller
    // with nothing written.
    void Save(bool adding, const SaveFacts& facts, const QMap<QString, QString>& values);

    // The delete: refused (false, nothing written) when the pharmacy copy of the
    // prescription is charged, dispensed or returned, checked under a row lock inside the
    // delete's unit of work; true when the row is gone.
    bool Delete(const QString& number);

    // Marks the prescription printed and commits.
    void MarkPrinted(const QString& number);

private:
    DbSession& m_db;
};
