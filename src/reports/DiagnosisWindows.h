#pragma once
#include "core_ui/BaseWindows.h"
#include "core_ui/WindowServices.h"
#include "reports/DiagnosisQueries.h"
#include "widgets/GridRoutines.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TDBGridEh;
class TDBgridEhAgent;
class TDbGridEhFilter;
class TInputEditBDE;
class StatColumnsModel;

// "疾病诊断查询": the outpatient and ward diagnoses of a date range for the whole hospital
// ("QY"), the login department ("KS") or the logged-in doctor ("YS"); a double click on
// 上报 toggles a diagnosis's report flag. A new window each time.
class TfrmYJ_QueryJB : public TfrmQueryModel, public DiagnosisScopeWindow {
    Q_OBJECT
public:
    explicit TfrmYJ_QueryJB(QWidget* parent = nullptr);
    ~TfrmYJ_QueryJB() override;
    void SetDiagnosisScope(const QString& scope) override;
    QString Scope() const { return m_scope; }

    GridQuery QueryJB;

    void TBtnQueryClick();
    void DBGridEhGHDblClick();
    void TBtnPrintClick();
    void BtnTSDYClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scopeSetUp();
    void CheckBOtherMessageClick();
    QString dateLine() const;

    StatColumnsModel* m_model = nullptr;
    QString m_scope;
    bool m_shown = false;

    // The widgets, by the object names tests find them by.
    struct Ui {
        QPushButton* TBtnQuery = nullptr;    // 查询(&Q)
        QPushButton* TBtnSelect = nullptr;   // 选项(&O)
        QPushButton* TBtnFilter = nullptr;   // 过滤(&F)
        QPushButton* TBtnRefresh = nullptr;  // 刷新(&R)
        QPushButton* TBtnPrint = nullptr;    // 打印(&P)
        QPushButton* BtnTSDY = nullptr;      // 特殊打印
        QPushButton* TBtnExit = nullptr;
        QDateEdit* DTPBegin = nullptr;
        QDateEdit* DTPEnd = nullptr;
        TInputEditBDE* EditZZDM = nullptr;        // 诊断名称
        QLabel* LabelKdks = nullptr;              // 诊断科室:
        TInputEditBDE* InpEdtKdks = nullptr;      // 诊断科室
        TInputEditBDE* InpEdtYS = nullptr;        // 诊断医生
        QLineEdit* EditBRXM = nullptr;            // 病人姓名
        QLineEdit* EditBRS = nullptr;             // 病人数 (read only)
        QComboBox* CmbZDLB = nullptr;             // 诊断类别
        QComboBox* CmbXT = nullptr;               // 系    统
        QComboBox* CmbCFZ = nullptr;              // 初/复诊
        QComboBox* CmbQY = nullptr;               // 区域内、外
        QCheckBox* CheckBOtherMessage = nullptr;  // 其他信息
        QLabel* LabelZDFF = nullptr;
        QLabel* LabelZLFA = nullptr;
        QListWidget* ChLBZDFF = nullptr;  // 症状, 检查
        QListWidget* ChLBZLFA = nullptr;  // 饮片, 成药, 院内制剂, 其他, 未按方案执行
        TDBGridEh* DBGridEhGH = nullptr;
        TDbGridEhFilter* DbGridEhFilter1 = nullptr;
        TDBgridEhAgent* GridAgent = nullptr;
    } ui;
};

// "住院病人诊断详细信息": the ward's diagnoses of stays admitted or discharged in a range.
// A new window each time.
class TFrmYS_CYBRXXXX : public TfrmRootModel, public DiagnosisScopeWindow {
    Q_OBJECT
public:
    explicit TFrmYS_CYBRXXXX(QWidget* parent = nullptr);
    ~TFrmYS_CYBRXXXX() override;
    void SetDiagnosisScope(const QString& scope) override { m_scope = scope; }

    GridQuery QueryZD;

    void TBtnQueryClick();
    void TBtnPrintClick();
    void BtnTSDYClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString dateLine() const;

    StatColumnsModel* m_model = nullptr;
    QString m_scope = QStringLiteral("QY");
    bool m_shown = false;

    // The widgets, by the object names tests find them by.
    struct Ui {
        QPushButton* TBtnQuery = nullptr;
        QPushButton* TBtnSelect = nullptr;
        QPushButton* TBtnFilter = nullptr;
        QPushButton* TBtnRefresh = nullptr;
        QPushButton* TBtnPrint = nullptr;
        QPushButton* BtnTSDY = nullptr;
        QPushButton* TBtnExit = nullptr;
        QRadioButton* RBtnRYRQ = nullptr;  // 入院日期：
        QRadioButton* RBtnCYRQ = nullptr;  // 出院日期：
        QDateEdit* DTPBegin = nullptr;
        QDateEdit* DTPEnd = nullptr;
        TInputEditBDE* EditZZDM = nullptr;
        TInputEditBDE* InpEdtKdks = nullptr;
        TInputEditBDE* InpEdtYS = nullptr;
        QLineEdit* EditBRXM = nullptr;
        QComboBox* CmbZDLB = nullptr;  // 诊断类别：
        QComboBox* CmbBRQY = nullptr;  // 病人区域：
        TDBGridEh* DBGridEh1 = nullptr;
        TDbGridEhFilter* DbGridEhFilter1 = nullptr;
        TDBgridEhAgent* GridAgent = nullptr;
    } ui;
};
