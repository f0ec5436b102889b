#pragma once
#include <QString>
#include <QVariantList>

// The windows of the registration work that choosing a patient in the encounter window
// opens. The encounter reaches them by class name through the window registry, runs them
// modally through the modal-dialog seam and talks to them through the interfaces below,
// which each window's class implements beside QDialog (closing with QDialog::Accepted for
// OK). Until a class is registered, or when the registered class lacks its interface, the
// path that needs it answers as for a window that is not available. The two that fill a
// registration write it into the opener's visit (the encounter window's VisitContext).

inline constexpr const char* RegistrationPickerClass = "TfrmYS_YXGH";
inline constexpr const char* RegistrationWindowClass = "TfrmYs_gh";
inline constexpr const char* PreparationsWindowClass = "TFrmYS_BYZJTS";

// "TfrmYS_YXGH" ("有效挂号窗体"): the patient's valid registrations to pick from. On OK
// the chosen row is in the visit's CurGhxx.
class IRegistrationPicker {
public:
    virtual ~IRegistrationPicker() = default;
    // Opens its QueryYXGH on the statement, values bound in order.
    virtual void SetQueryYXGH(const QString& sql, const QVariantList& values) = 0;
};

// "TfrmYs_gh", the registration window. On OK the visit's CurGhxx holds the category the doctor chose.
class IRegistrationWindow {
public:
    virtual ~IRegistrationWindow() = default;
    // The opener's two lines over the window: its labels Label1 (the caption) and Label2
    // (the patient).
    virtual void SetOpenerTexts(const QString& caption, const QString& patient) = 0;
};

// "TFrmYS_BYZJTS" ("诊断对应的本院制剂"): the in-house preparations that suit a visit's
// diagnoses, shown only when there are any.
class IPreparationsNotice {
public:
    virtual ~IPreparationsNotice() = default;
    // Runs its query for the visit and answers the number of rows.
    virtual int QueryPreparations(const QString& GHID00) = 0;
};

inline constexpr const char* TransferWindowClass = "TfrmYS_GHZK";

// "TfrmYS_GHZK" ("门诊挂号转科"): moves a registration not yet seen to another department
// and doctor, or to the doctor at the desk. The opener names the registration; on OK the
// registration and its queue entry are moved and committed.
class ITransferWindow {
public:
    virtual ~ITransferWindow() = default;
    // EditBRID, EditBRXM and EditGHID.
    virtual void SetRegistration(const QString& BRID00, const QString& BRXM00, const QString& GHID00) = 0;
    // After OK: the registration belongs to the logged-in doctor and department.
    virtual bool TransferKeepsDoctor() const = 0;
};
