#pragma once
#include "common/VisitContext.h"
#include "registration/DeskRegistrationWindows.h"

#include <QDialog>

class DbSession;
class QComboBox;
class QLineEdit;
class QPushButton;

// What the doctor chose in the transfer window; a number of 0 is no choice.
struct TransferTarget {
    qint64 dept = 0;
    QString deptName;
    qint64 doctor = 0;
    QString doctorName;
};

// The registration being moved: its visit and patient as the opener names them, and the
// category and number of the open visit (CurGhxx).
struct TransferredRegistration {
    QString GHID00;
    QString BRID00;
    QString BRXM00;
    QString GHH000;
    QString GHLBMC;
};

struct TransferOutcome {
    bool done = false;
    bool keepsDoctor = false;
    // A refusal shown to the doctor; the window stays open.
    QString refusal;
    bool focusDoctor = false;
    // The registration has no record page of another doctor: the visit's doctor becomes
    // the one at the desk.
    bool ownedByDesk = false;
};

// The confirm of the transfer window without the window: checks, then the registration
// row and its queue entry moved in one unit of work, every value bound. A database error
// is thrown (DbError) with nothing written.
TransferOutcome TransferRegistration(DbSession& db, const TransferredRegistration& reg, const TransferTarget& target,
                                     bool departmentLocked);

// The pre-registration category (-99999 "预挂号") the nurses' registrations need, written
// once per installation while registrations follow the schedule (YS_HSZYGH "Y"); a failure
// is told ("插入预挂号失败,门诊护士不能挂号: " and the error) and written nothing.
void EnsurePreRegistrationCategory(DbSession& db);

class TfrmYS_GHZK : public QDialog, public IVisitWindow, public ITransferWindow {
    Q_OBJECT
public:
    explicit TfrmYS_GHZK(DbSession& db, QWidget* parent = nullptr);

    void SetVisit(VisitContext& visit) override { m_visit = &visit; }
    void SetRegistration(const QString& BRID00, const QString& BRXM00, const QString& GHID00) override;
    bool TransferKeepsDoctor() const override { return m_keepsDoctor; }

    void FormShow();
    void TBtnQDClick();

    QComboBox* EditZKKS = nullptr;
    QComboBox* EditZKYS = nullptr;
    QLineEdit* EditGHID = nullptr;
    QLineEdit* EditBRID = nullptr;
    QLineEdit* EditBRXM = nullptr;
    QPushButton* TBtnQD = nullptr;
    QPushButton* TBtnExit = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    DbSession& m_db;
    bool emergency() const;

    VisitContext* m_visit = nullptr;
    bool m_keepsDoctor = false;
    bool m_shown = false;
    bool m_deptLocked = false;
};
