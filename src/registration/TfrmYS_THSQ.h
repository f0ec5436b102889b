#pragma once
#include "core_ui/BaseWindows.h"
#include "registration/CancelRequest.h"

#include <functional>

class DbSession;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableWidget;

// "门诊退号申请": the doctor's seen registrations; for the chosen one the doctor files a
// cancel request, which voids the visit's unbilled orders (after asking) and puts the
// registration back to "not yet seen" so the desk can take it back.
class TfrmYS_THSQ : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYS_THSQ(DbSession& db, QWidget* parent = nullptr);

    // The card reader of "读卡(&K)": the card's face number and patient id; false when
    // nothing was read.
    using CardReader = std::function<bool(QString& faceNo, QString& patientId)>;
    void SetCardReader(CardReader r) { m_readCard = std::move(r); }

    void FormShow();
    void QueryCancelCandidates(CancelQueryKind kind);
    void QueryClick();
    void ReadCardClick();
    void RequestClick();

    const std::vector<ListedRegistration>& Rows() const { return m_rows; }
    // The patient of the last card read or swiped here; empty before any.
    QString CancelRequestPatientId;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildWidgets();
    void layOut();
    void wireEvents();
    DbSession& m_db;
    void runQuery(CancelQueryKind kind);

    std::vector<ListedRegistration> m_rows;
    CancelQueryKind m_lastKind = CancelQueryKind::DatesOnly;
    CardReader m_readCard;
    bool m_shown = false;

    QLineEdit* edtKH = nullptr;
    QCheckBox* chkGHH = nullptr;
    QLineEdit* edtGHH = nullptr;
    QCheckBox* chkBLH = nullptr;
    QLineEdit* edtBLH = nullptr;
    QCheckBox* chkDate = nullptr;
    QDateEdit* dtpBegin = nullptr;
    QDateEdit* dtpEnd = nullptr;
    QPushButton* btnQuery = nullptr;
    QPushButton* btnReadCard = nullptr;
    QPushButton* btnRequest = nullptr;
    QPushButton* btnExit = nullptr;
    QPushButton* btnFirst = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnLast = nullptr;
    QTableWidget* grid = nullptr;
    QStatusBar* statusBar = nullptr;
};
