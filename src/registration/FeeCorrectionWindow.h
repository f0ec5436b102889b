#pragma once
#include "registration/FeeCorrectionStore.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class DbSession;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

// "退款审核提示": the reason and the approver of a correction (kind "更正").
class TfrmZYSF_YJJTK0_TKSH00_REG000 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZYSF_YJJTK0_TKSH00_REG000(QWidget* parent = nullptr);
    void SetKind(const QString& kind);
    void BtnConfirmClick();
    // What the approver entered, read once the dialog is accepted.
    QString Reason() const;
    QString Approver() const;

private:
    QString m_kind;

    QComboBox* edTKYY00 = nullptr;
    QLineEdit* edTKSHR0 = nullptr;
    QDateTimeEdit* edTKSHSJ = nullptr;
    QLabel* lblReason = nullptr;
    QLabel* lblDate = nullptr;
    QPushButton* BtnConfirm = nullptr;
    QPushButton* BtnExit = nullptr;
};

// "病人费用更正处理": the doctor finishes corrections waiting for approval of an outpatient's
// charges: a reversing prescription, a reversing request, or an unsettled fee line. Each
// correction is one stored procedure run as one unit of work.
class TfrmMZSF_FYXX00_TuiFei : public QWidget {
    Q_OBJECT
public:
    using Row = CorrectionRow;
    // Reads a card as the window does (ReadCardWithAccount "1"): the card number or empty.
    using CardReader = std::function<QString()>;
    explicit TfrmMZSF_FYXX00_TuiFei(DbSession& db, QWidget* parent = nullptr);
    void SetCardReader(CardReader reader) { m_readCard = std::move(reader); }

    void ReadCard();
    void FindClick();
    void Search();
    void LoadLists();
    // The correction of the current row; false after a database error (told).
    bool Correct();
    void OkClick();

    const std::vector<Row>& List(int page) const { return m_lists[page]; }

    QTableWidget* Grids[3] = {};
    QTableWidget* DetailGrids[2] = {};

private:
    void showList(int page);
    void showDetail(int page);
    void updateOk();

    DbSession& m_db;
    CardReader m_readCard;
    CorrectionSearch m_search;  // the last search's days and conditions
    QString m_patientId, m_name, m_sex, m_ybghh;
    bool m_searched = false;
    std::vector<Row> m_lists[3];
    std::vector<Row> m_details[2];

    QLineEdit* edICKH00 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QDateEdit* edFromDate = nullptr;
    QDateEdit* edToDate = nullptr;
    QLineEdit* edMZH001 = nullptr;
    QLineEdit* edBRBLH01 = nullptr;
    QLineEdit* edBRXM01 = nullptr;
    QPushButton* btnFidnByTwo = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* BitBtn2 = nullptr;
};
