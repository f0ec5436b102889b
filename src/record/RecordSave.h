#pragma once
#include "common/RecordText.h"
#include "common/VisitSaveParts.h"
#include "db/DbId.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class DbSession;

// The record page's share of the visit's one save: what the page holds when the save
// starts, as plain values (RecordDraft), the checks before anything is written and the
// writes of the record row (YS_BRBQB0), the registration's flags and appointment
// (SF_BRXXB0), the patient panel (BM_BRXXB0) and the composed record text (YS_BRBL00),
// all inside the visit's one unit of work after the diagnoses (DiagnosisSavePart).

// The patient panel of the encounter window as the record save writes it (the doctor edits
// it while the record page is in edit).
struct PatientPanelValues {
    QString province, city, county, village;  // edBRDZSF, edBRDZS0, edBRDZZ0, edBRDZC0
    QString fullAddress;                      // EdtBRDZ0
    QString occupation;                       // edBRZY00
    QString phone;                            // EditBRDH
    int region = 0;                           // RadioGQY: 0 区域内, 1 区域外
    bool athlete = false;                     // ChBAYHYDY
    QString ZDFF00, ZLFA00;                   // the checked indexes of ChLBZDFF, ChLBZLFA
};

// The appointment fields of one sub-page.
struct RecordAppointment {
    bool panelVisible = false;  // Pnl_CZ_YYLB / Pnl_FZ_YYLB
    int index = -1;             // the kind chosen in ExCBox_…_YYLB, -1 none
    QString code;               // its code (NBBH00)
    QString text;               // the combo's text
    bool dateVisible = false;   // DateEdit_…_YYRQ
    QString dateText;           // its text, "YYYY.MM.DD" when set
    std::vector<int> flags;     // the kinds' day counts (FFirstVisitAppointmentFlags …)
};

// Where a refusal puts the cursor.
enum class RecordField { None, AppointmentKind, AppointmentDate, Phone, OnsetDate };

// What the record page holds when the save starts.
struct RecordDraft {
    bool firstVisit = true;                          // the first-visit sub-page is the one shown (else follow-up)
    QString dateDigits;                              // MEdtJzrq: "YYYYMMDDHHNN" (or to the hour)
    QString complaint;                               // REdtZs
    QString TW0000, XTCS00, HXCS00, SSY000, SZY000;  // the sub-page's vital signs
    QString SZ0000, ST0000, MX0000;                  // its tongue, coating and pulse
    QByteArray BS0000, TGJC00, SYSJC0, ZDCLNR;       // its rich sections (RTF)
    QString onsetText;                               // the sub-page's onset edit (edtFBRQ00 / DateEdit1)
    QString firstVisitOnsetText;                     // edtFBRQ00, which the onset check reads on both
    bool observed = false;                           // Check_CZ_LGBZ / Check_FZ_LGBZ
    bool admissionDay = false;                       // ChkBoxZRZY
    RecordAppointment appointment;
    std::optional<PatientPanelValues> patientPanel;
    // The record text when the save composes it (MZYS_ZLDSFXSSM "Y").
    RecordTextInput composeInput;
    // The version of the visit's record row the page shows (CaseRecord::version), empty
    // when the visit had no row; nothing when not known (no check). The save writes only
    // over that version: a record another copy of the program saved meanwhile is never
    // overwritten. After the save: the version written.
    std::optional<QString> readVersion;
};

// The refusal of a record that was saved elsewhere since it was read.
QString RecordChangedElsewhereText();

// Checks 2 to 5 of the record's save, before anything is written: an appointment needs
// its kind, a valid date after today and the patient's phone, and,
// with YS_GHDJSSFBXTXFBRQ "Y", the onset date (the check the registration window shares,
// common/OnsetDate.h). Shows the refusal and answers the field to focus; None when the
// draft passes. Today is the server's date.
RecordField CheckRecordDraft(const RecordDraft& draft, const QDate& today, const QString& phone);

// The date of a "YYYY.MM.DD" edit text as "YYYYMMDD" when the trimmed text is longer than
// 9 characters; empty otherwise (and for a text that is no date).
QString RecordDateDigits(const QString& text);

// The record row of a visit: an update by the registration number when modifying
// (EditFlagRecord 1), written as a new row when that update finds no row to change; else
// the visit's row replaced: any row of the visit deleted and the
// new one inserted (visit time replaced by the server's when it is no valid date and time,
// doctor, server date and time of the insert, first-visit or follow-up). With
// YS_YQBGBZSFKYXG "N" a new record is marked reported when the visit has a report card.
// When the draft knows the version it was read from, a row of the visit that is no longer
// that version (or a row where the visit had none) stops the save (SaveStopped with
// RecordChangedElsewhereText) and nothing is written over it.
// Inside the caller's unit; database errors reach the caller. Returns the version written.
QString WriteRecordRow(DbSession& db, const SaveVisitValues& visit, const RecordDraft& draft, bool modify);
// The registration's observation and admission flags and, when the sub-page's appointment
// panel shows, its appointment kind and date.
void WriteRecordRegistrationFlags(DbSession& db, const SaveVisitValues& visit, const RecordDraft& draft);
// The patient panel (YS_YSSFBJDZDXX "Y": occupation, phone, address parts, area and the
// athlete flag; "M": the whole address and the phone) and, with "Y", the registration's
// diagnosis methods and treatment plan. Nothing for other values.
void WriteRecordPatientPanel(DbSession& db, const SaveVisitValues& visit, const PatientPanelValues& panel);
// The address written for a panel: the four parts joined when the city part is set or the
// whole-address edit is empty, else the whole address.
QString RecordPanelAddress(const PatientPanelValues& panel);

// The record's part of the save (step Record, after the diagnoses' part of the same page).
class RecordSavePart : public IVisitSavePart {
public:
    // recordFlag: the record page's edit flag of the visit being saved.
    explicit RecordSavePart(std::function<int()> recordFlag) : m_recordFlag(std::move(recordFlag)) {}

    SaveStep Step() const override { return SaveStep::Record; }
    bool TakesPart(const SaveRun& run) const override;
    bool CheckBeforeSave(SaveRun& run) override;
    void Write(UnitOfWork& work, SaveRun& run) override;
    void AfterCommit(SaveRun& run) override;

    // The page's values when the save starts (the page fills the draft).
    std::function<void(RecordDraft&)> collect;
    // A refusal's field takes the focus.
    std::function<void(RecordField)> focus;
    // The phone of the patient panel (EditBRDH) the appointment check reads.
    std::function<QString()> phone;
    // After the commit: the draft written, and the composed text's RTF when the save
    // composed it (empty otherwise).
    std::function<void(const RecordDraft&, const QByteArray& composed)> saved;

    const RecordDraft& Draft() const { return m_draft; }

private:
    std::function<int()> m_recordFlag;
    RecordDraft m_draft;
    QByteArray m_composed;
    QString m_written;  // the record row's version this save wrote
};

// Removes the visit's record: its diagnoses, the record row and the composed record text.
// The caller holds the unit of work, so a failure of any of the three leaves all in place.
void DeleteVisitRecordRows(DbSession& db, const QString& GHH000);
// How many patent or herbal prescriptions the visit has (they require a TCM syndrome
// diagnosis when the workstation says so, and then keep the record from being deleted).
int VisitTcmPrescriptionCount(DbSession& db, DbId GHID00);
