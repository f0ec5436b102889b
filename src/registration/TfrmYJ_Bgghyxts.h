/*
 * Declares the dialog that changes a registration's valid days. Its list, the chosen number and
 * the card reader are held as members that the handlers share.
 */
#pragma once
#include "registration/RegistrationValidDays.h"

#include <QDialog>
#include <functional>

class DbSession;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// "变更挂号的有效天数": the patient by card or a registration by number, the patient's
// registrations, and the days the chosen one stays valid.
class TfrmYJ_Bgghyxts : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYJ_Bgghyxts(DbSession& db, QWidget* parent = nullptr);

    using CardReader = std::function<bool(QString& faceNo, QString& patientId)>;
    // Replaces the reader set by the constructor. It returns true when a card was read; with an
    // empty function ReadCardClick only clears the fields.
    void SetCardReader(CardReader r) { m_readCard = std::move(r); }

    void ClearPatientFields();
    void ShowPatientFields(const AccountPatient& p);
    void ShowRegistrationFields();
    void ReadCardClick();
    void RegNoEnter();
    void OkClick();

    const QString& ChosenRegNo() const { return m_regNo; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    DbSession& m_db;
    void patientChosen(qint64 id, bool fromSwipe);
    void fillGrid(std::vector<ListedRegistration> rows);

    // Parallel to the grid: row r of the grid shows m_rows[r], so change both through fillGrid.
    std::vector<ListedRegistration> m_rows;
    // The registration that OkClick saves to; empty means nothing to save.
    QString m_regNo;
    CardReader m_readCard;
    // Limits the card control setup in showEvent to the first show.
    bool m_shown = false;

    QPushButton* btnReadCard = nullptr;
    QLineEdit* edtKH = nullptr;
    QLineEdit* edtXM = nullptr;
    QLineEdit* edtXB = nullptr;
    QLineEdit* edtCSRQ = nullptr;
    QLineEdit* edtFB = nullptr;
    QLineEdit* edtZHYE = nullptr;  // 账户余额
    QLineEdit* edtGHH = nullptr;
    QLineEdit* edtKS = nullptr;
    QLineEdit* edtGHRQ = nullptr;
    QSpinBox* spnYXTS = nullptr;
    QTableWidget* grid = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
