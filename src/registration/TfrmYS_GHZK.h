/*
 * Asks for the department and doctor a registration moves to. The caller hands over the visit and
 * the registration first, and reads TransferKeepsDoctor() once the dialog has been accepted.
 */
#pragma once
#include "common/VisitContext.h"
#include "registration/DeskRegistrationWindows.h"
#include "registration/TransferRules.h"

#include <QDialog>

class DbSession;
class QComboBox;
class QLineEdit;
class QPushButton;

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

    /* Not owned and may stay null; it has to outlive the dialog once set. */
    VisitContext* m_visit = nullptr;
    /* Reset on the first show, set by a successful transfer. */
    bool m_keepsDoctor = false;
    bool m_shown = false;
    /* The department was fixed by FormShow() and cannot be changed by the user. */
    bool m_deptLocked = false;
};
