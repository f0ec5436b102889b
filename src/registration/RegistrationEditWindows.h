#pragma once
#include "db/StoredProc.h"
#include "core_ui/BaseWindows.h"
#include "core_ui/WindowServices.h"
#include "registration/RegistrationCancel.h"

#include <QDialog>
#include <functional>

struct RegistrationSessions;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Taking a registration back ("挂号退号") and changing its category ("挂号修改"): a list of
// the doctor's registrations and a modal detail window opened on the chosen row. The two
// pairs differ only where the cancel guards more (own registrations only, the card
// compared, the visit's orders voided first) and the change lets the category be chosen.

// The detail window: the registration and the patient, the fee of the shown category, and
// the save through SP_SF_BRGHXX_EDIT00. Accepted after a successful save.
class RegistrationEditDetail : public QDialog {
    Q_OBJECT
public:
    RegistrationEditDetail(DbSession& db, bool cancel, QWidget* parent = nullptr);

    bool IsCancel() const { return m_cancel; }
    void SetMode(const QString& mode);
    void LoadPatient(qint64 patient);
    // Fills the fields from a row of VW_SF_BRGH00, as the list opens the window.
    void FillFromRow(const ListedRegistration& row);
    void FormShow();

    void ComputeCategoryFee();
    void ComputeAdditionalFees();
    void ShowFeeTotal();
    void RecomputeFees();
    void OkClick();
    void SaveRegistrationChange();

    // Working values.
    QString Mode;
    QString ChangeKind = QStringLiteral("1");
    qint64 PatientId = 0;
    QString PaymentKind;
    QString InsuranceRegNo;
    QString InsuranceClass;
    double RecordBookPrice = 0;
    double CategoryFee = 0;
    QString CategoryFeeText;
    double AdditionalFees = 0;
    QString AdditionalFeeText;
    double ChargedBefore = 0;
    double ChargeSurplus = 0;
    qint64 ScheduleId = 0;
    QString OwnCategory;  // the registration's category (change window)

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void updateOk();
    void recordBookToggled(bool on);
    void categoryChanged();
    void departmentChanged();

    DbSession& m_db;
    bool m_cancel;
    bool m_filling = false;
    TStoredProc m_proc;

    // The widgets, by the object names tests find them by.
    struct Ui {
        QLineEdit* edtXM = nullptr;      // 姓名
        QComboBox* cmbXB = nullptr;      // 性别
        QDateEdit* dtpCSRQ = nullptr;    // 出生日期
        QLineEdit* edtMZ = nullptr;      // 民族
        QLineEdit* edtZJHM = nullptr;    // 证件号码
        QLineEdit* edtZJLX = nullptr;    // its kind (hidden)
        QLineEdit* edtJTDZ = nullptr;    // 家庭地址
        QLineEdit* edtFB = nullptr;      // 费别
        QLineEdit* edtDWMC = nullptr;    // 单位名称
        QLineEdit* edtZY = nullptr;      // occupation (hidden)
        QComboBox* cmbSFCZ = nullptr;    // 是否初诊
        QLineEdit* edtBLH = nullptr;     // 病历号
        QLineEdit* edtGHH = nullptr;     // 挂号号
        QComboBox* cmbGHLB = nullptr;    // 挂号类别
        QLineEdit* edtGHKS = nullptr;    // 挂号科室
        QLineEdit* edtGHKSID = nullptr;  // the department id (hidden)
        QLineEdit* edtYSXM = nullptr;    // 医生姓名
        QLineEdit* edtYSID = nullptr;    // the doctor id (hidden)
        QLineEdit* edtGHHJ = nullptr;    // 挂号合计
        QLineEdit* edtFJF = nullptr;     // 附加费
        QLineEdit* edtGHDH = nullptr;    // 挂号单号
        QDateEdit* dtpGHRQ = nullptr;    // 挂号日期
        QComboBox* cmbLNYD = nullptr;    // 老年优待
        QComboBox* cmbYXJB = nullptr;    // 优先级别
        QLineEdit* edtYGHF = nullptr;    // 原挂号费
        QLineEdit* edtGFZH = nullptr;    // 公费证号
        QCheckBox* chkBLBF = nullptr;    // 补收病历本费(&S)
        QLineEdit* edtXJHJ = nullptr;    // the visit's cash total (hidden)
        QPushButton* btnOK = nullptr;
        QPushButton* btnExit = nullptr;
        QPushButton* btnPrint = nullptr;
    } ui;
};

class TfrmMZSF_BRGH00_CANCEL : public RegistrationEditDetail {
    Q_OBJECT
public:
    explicit TfrmMZSF_BRGH00_CANCEL(DbSession& db, QWidget* parent = nullptr);
};

class TfrmMZYS_BRGH00_CANCEL : public RegistrationEditDetail {
    Q_OBJECT
public:
    explicit TfrmMZYS_BRGH00_CANCEL(DbSession& db, QWidget* parent = nullptr);
};

// The list window of either pair.
class RegistrationEditList : public TfrmOperateModel, public RegistrationModeWindow {
    Q_OBJECT
public:
    RegistrationEditList(const RegistrationSessions& sessions, bool cancel, QWidget* parent = nullptr);

    // The card reader of the list's "读卡(&R)": the cancel list asks for the card number
    // only; the change list for the card's patient too. False: nothing read.
    using CardNoReader = std::function<bool(QString& cardNo)>;
    using PatientCardReader = std::function<bool(QString& cardNo, QString& patientId)>;
    void SetCardNoReader(CardNoReader r) { m_readCardNo = std::move(r); }
    void SetPatientCardReader(PatientCardReader r) { m_readPatientCard = std::move(r); }

    void SetMode(const QString& mode) override;
    void FormShow();
    void QueryRegistrations();
    // The cancel list's card read: the card number, blank when none.
    QString ReadCardForQuery(const QString& mode);
    void ReadCardClick();
    void OkClick();

    const std::vector<ListedRegistration>& Rows() const { return m_rows; }
    bool IsCancel() const { return m_cancel; }

    QString Mode;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    const ListedRegistration* currentRow() const;
    void closeQuery();
    void fillGrid();
    void boxWithCaption(const QString& text, const QString& caption);
    void closeList();

    DbSession& m_db;
    TStoredProc& m_patientInfo;  // SProcGetBrxx
    bool m_cancel;
    bool m_shown = false;
    std::vector<ListedRegistration> m_rows;
    CardNoReader m_readCardNo;
    PatientCardReader m_readPatientCard;

    // The widgets, by the object names tests find them by.
    struct Ui {
        QDateEdit* dtpBegin = nullptr;
        QDateEdit* dtpEnd = nullptr;
        QLineEdit* edtKH = nullptr;   // card
        QLineEdit* edtBLH = nullptr;  // record number
        QLineEdit* edtGHH = nullptr;  // registration number
        QLineEdit* edtXM = nullptr;   // name
        QLineEdit* edtXB = nullptr;   // sex
        QPushButton* btnQuery = nullptr;
        QPushButton* btnReadCard = nullptr;
        QPushButton* btnOK = nullptr;
        QPushButton* btnExit = nullptr;
        QTableWidget* grid = nullptr;
    } ui;
};

class TfrmMZSF_BRGH00_Edit00 : public RegistrationEditList {
    Q_OBJECT
public:
    explicit TfrmMZSF_BRGH00_Edit00(const RegistrationSessions& sessions, QWidget* parent = nullptr);
};

class TfrmMZYS_BRGH00_Edit00 : public RegistrationEditList {
    Q_OBJECT
public:
    explicit TfrmMZYS_BRGH00_Edit00(const RegistrationSessions& sessions, QWidget* parent = nullptr);
};
