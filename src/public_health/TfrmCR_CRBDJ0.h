#pragma once
#include "common/ReportCardOpening.h"
#include "db/DbResult.h"
#include "core_ui/BaseWindows.h"
#include "public_health/ReportCardSave.h"

#include <QString>
#include <array>
#include <vector>

class DbSession;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class TCardDatePicker;
class TExpandComboBox;
class TInputEditBDE;

// The infectious-disease report card "传染病登记", shown modally by its openers
// with their opening values (common/ReportCardOpening.h) in one of two layouts: TfrmCR_CRBDJ0, the older one of
// fixed panels with combos, and TfrmCR_CRBDJ0_NEW, the newer scroll box with single-choice
// boxes. Both carry the same toolbar, card fields and handlers; this class holds them,
// the layouts differ where newLayout() says. The rules (checks, the write, confirmation,
// the statements) are ReportCardSave.h and ReportCardStore.h.
class TReportCardWindow : public TfrmRootModel {
    Q_OBJECT
public:
    ~TReportCardWindow() override;

    bool newLayout() const { return m_new; }
    // The opening values as the window holds them now (its saves set the card id).
    const TReportCardOpening& Opening() const { return m_opening; }

    // ---- toolbar ------------------------------------------------------------------------
    QWidget* ToolBar1 = nullptr;
    QToolButton* TBtnAdd = nullptr;      // 新增
    QToolButton* TBtnEdit = nullptr;     // 修改(&E)
    QToolButton* TBtnSave = nullptr;     // 保存(&S)
    QToolButton* TBtnCancel = nullptr;   // 取消(&C)
    QToolButton* TBtnRefresh = nullptr;  // 刷新(&R)
    QToolButton* btnQR = nullptr;        // 确认(&Q)
    QToolButton* TBtnExit = nullptr;     // 关闭(&X)
    // The attached cards, the print and the export (ReportCardAttached.cpp).
    QToolButton* BtnEditFK = nullptr;    // 修改附卡
    QToolButton* btnprint = nullptr;     // 打印(&P)
    QToolButton* BtnPrintFK = nullptr;   // 附卡打印
    QToolButton* btnExport = nullptr;    // 导出(&D)

    // ---- card number and kind -------------------------------------------------------------
    QWidget* Panel2 = nullptr;
    QLabel* LbllKPBH = nullptr;
    TInputEditBDE* InputEdit_KPBH = nullptr;
    QComboBox* EcbKPLX = nullptr;  // older layout

    // ---- the patient panel ----------------------------------------------------------------
    QWidget* pnlJBXX = nullptr;
    QComboBox* EcbHZXM = nullptr;
    QLineEdit* EdtHEJZ = nullptr;
    QLineEdit* EdtKS = nullptr;
    QLineEdit* EdtCH = nullptr;  // older layout
    QLineEdit* EdtSFZH = nullptr;
    QComboBox* EcbXB = nullptr;
    TCardDatePicker* dtpCSRQ = nullptr;
    QLineEdit* EdtNL = nullptr;
    QWidget* Panel_SZNL = nullptr;  // the actual age (newer layout: panel_SZNL)
    QLineEdit* Edt_SZNL = nullptr;
    QLineEdit* EdtGZDW = nullptr;
    QLineEdit* EdtLXDH = nullptr;
    QComboBox* EcbBRSY = nullptr;  // older layout
    QComboBox* EcbZY = nullptr;    // older layout
    QLineEdit* EdtQTZY = nullptr;  // newer layout
    TExpandComboBox* EcbSheng = nullptr;
    TExpandComboBox* EcbShi = nullptr;
    TExpandComboBox* EcbXian = nullptr;
    TExpandComboBox* EcbXiang = nullptr;
    QLineEdit* EcbSZC = nullptr;
    QLineEdit* EcbMP = nullptr;
    QLineEdit* EdtLXDZ = nullptr;  // hidden
    QComboBox* EcbBLFL1 = nullptr;  // older layout
    QComboBox* EcbBLFL2 = nullptr;  // older layout
    TCardDatePicker* dtpFBRQ = nullptr;
    TCardDatePicker* dtpZDRQ = nullptr;
    TCardDatePicker* dtpZDSJ = nullptr;
    QCheckBox* ChbSWRQ = nullptr;
    TCardDatePicker* DtpSWRQ = nullptr;  // the newer layout names it dtpSWRQ
    TInputEditBDE* EdtJBMC = nullptr;
    TExpandComboBox* EcbYWXTZZ = nullptr;

    // ---- the report: on pnlJBXX in the older layout, below the diseases in the newer ----
    QWidget* Panel4 = nullptr;  // newer layout
    QLineEdit* EdtBZ = nullptr;
    TInputEditBDE* EdtDZJBMC = nullptr;
    QLineEdit* EdtTKYY00 = nullptr;
    QLineEdit* EdtBGDW = nullptr;    // newer layout
    QLineEdit* EdtBGDWDH = nullptr;  // newer layout
    TInputEditBDE* EdtTKYS = nullptr;
    TCardDatePicker* dtpTKSJ = nullptr;
    TCardDatePicker* dtpTKRQ = nullptr;

    // ---- the diseases ---------------------------------------------------------------------
    QGroupBox* GroupBox2 = nullptr;       // 甲类传染病
    QGroupBox* GroupBox1 = nullptr;       // 乙类传染病
    QGroupBox* GroupBox3 = nullptr;       // 丙类传染病
    QGroupBox* GroupBox_QTCRB = nullptr;  // 其他法定管理以及重点监测传染病
    QWidget* Panel3 = nullptr;
    QLineEdit* EdtQTCRB0 = nullptr;
    TInputEditBDE* edtJBMC_QTCRB = nullptr;  // hidden until a space in EdtQTCRB0
    // CheckBox1 … CheckBox114 at their numbers (84 … 114 in the newer layout only).
    QCheckBox* CheckBox(int n) const;

    // ---- window fields ----------------------------------------------------------------------
    QString LoadedCardNo;
    QString AttachedCardLink;
    int CardEditState = 0;  // 0 browse, 2 edit (the newer layout's NewCardEditState)
    // Newer layout: the texts of the chosen 病人属于, 患者职业, 病历分类 and 报卡类别 boxes.
    QString OriginText;
    QString OccupationText;
    QString CaseClassText;
    QString CaseCourseText;
    QString CardKindText;
    // The rows of the last load (the card query qryJBXX); the first is the current one.
    DbResult qryJBXX;
    bool CardLoaded() const;

    // ---- opening, state and loading -----------------------------------------------------
    void FormShow();
    void FormActivate() override;
    bool FormKeyDown(QKeyEvent* e) override;
    void TBtnRefreshClick();
    void LoadCardById(const QString& cardId);
    void FillNewCard();
    void SetEditState(int state);

    // ---- toolbar handlers ------------------------------------------------------------------
    void TBtnAddClick();
    void TBtnEditClick();
    void TBtnCancelClick();
    void TBtnExitClick();
    void TBtnSaveClick();
    void btnQRClick();

    // ---- attached cards, print and export (ReportCardAttached.cpp) ----------------------
    void BtnEditFKClick();
    void BtnPrintFKClick();
    void btnprintClick();
    void btnExportClick();
    // The hepatitis-B attached card of the stored report card (CardId), and of a report
    // card never saved.
    void OpenStoredHepatitisCard();
    void OpenNewHepatitisCard();
    // The attached-card part of the 乙型 box.
    void HepatitisBoxTicked();

    // ---- entry rules ------------------------------------------------------------------------
    void EcbShengChange();
    void EcbShiChange();
    void EcbXianChange();
    void EcbXiangChange();
    void EcbSZCChange();
    void dtpCSRQChange();
    void EdtNLChange();
    void EcbHZXMChange();
    void ChbSWRQClick();
    void CheckBox7Click();
    void ShowOtherDiseaseLookup();
    void edtJBMC_QTCRBExit();
    void EdtJBMCExit();
    void MapTextsToBoxes();
    bool CheckOccupation();
    bool HasDiseaseChosen() const;

    // The card as the controls hold it, and what the rules changed taken back.
    TReportCardEntry Entry() const;
    void TakeBack(const TReportCardEntry& e);

protected:
    TReportCardWindow(bool newLayout, const TReportCardOpening& opening, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    // The patient of the opening (0 for none) and its from-registration flag.
    qint64 PatientId() const;
    bool& FromRegistration() { return m_opening.CardFromRegistration; }
    // The opening's visit as the card queries take it; empty for none.
    QString VisitIdText() const;

private:
    void BuildWindow();
    QWidget* BuildPatientPanel();
    QWidget* BuildDiseaseGroups(QWidget* parent);
    QWidget* BuildReportPanel(QWidget* parent);
    void ConfigureLookups();
    void WireHandlers();
    void ApplyDisplayParameters();
    void FillFromRow(bool byId);
    void FillPlaceList(TExpandComboBox* box, int level, const QString& parentCode, bool addBlank);
    void SelectPlace(TExpandComboBox* box, const QString& text, bool registered);
    QString PlaceCode(TExpandComboBox* box, bool blankIsNone) const;
    void BoxToggled(int box, bool checked);
    void FocusControl(const QString& name);
    void LoadFailed();
    bool NameIsFirstItem() const;
    void SetLookupRow(TInputEditBDE* edit, const QString& name, const QString& last, int values);
    DbSession& Db() const;

    bool m_new;
    // What the opener handed in; the card id follows the window's saves.
    TReportCardOpening m_opening;
    bool m_shown = false;
    std::array<QCheckBox*, kLastBox + 1> m_boxes{};
    // The controls placed directly on pnlJBXX (the browse state's lock).
    std::vector<QWidget*> m_jbxxControls;
    std::vector<QWidget*> m_ageUnitControls;
    int m_settingQuietly = 0;
};

class TfrmCR_CRBDJ0 : public TReportCardWindow {
    Q_OBJECT
public:
    explicit TfrmCR_CRBDJ0(const TReportCardOpening& opening = {}, QWidget* parent = nullptr);
};

class TfrmCR_CRBDJ0_NEW : public TReportCardWindow {
    Q_OBJECT
public:
    explicit TfrmCR_CRBDJ0_NEW(const TReportCardOpening& opening = {}, QWidget* parent = nullptr);
    int& NewCardEditState = CardEditState;
    TCardDatePicker*& dtpSWRQ = DtpSWRQ;
    QWidget*& panel_SZNL = Panel_SZNL;
};
