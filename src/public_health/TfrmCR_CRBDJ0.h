#pragma once
#include "common/ReportCardOpening.h"
#include "db/DbResult.h"
#include "core_ui/BaseWindows.h"
#include "public_health/ReportCardSave.h"

#include <QString>
#include <array>
#include <memory>
#include <vector>

class DbSession;
class QCheckBox;
class QGridLayout;
class QLabel;
class TExpandComboBox;
class TInputEditBDE;

// The infectious-disease report card "传染病登记", shown modally by its openers
// with their opening values (common/ReportCardOpening.h) in one of two layouts: TfrmCR_CRBDJ0, the older one of
// fixed panels with combos, and TfrmCR_CRBDJ0_NEW, the newer scroll box with single-choice
// boxes. Both carry the same toolbar, card fields and handlers; this class holds them,
// the layouts differ where newLayout() says. The rules (checks, the write, confirmation,
// the statements) are ReportCardSave.h and ReportCardStore.h.
class ReportCardWindow : public TfrmRootModel {
    Q_OBJECT
public:
    ~ReportCardWindow() override;

    bool newLayout() const { return m_new; }
    // The opening values as the window holds them now (its saves set the card id).
    const ReportCardOpening& Opening() const { return m_opening; }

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
    ReportCardEntry Entry() const;
    void TakeBack(const ReportCardEntry& e);

protected:
    // The journal session is where the confirming person's identity check runs.
    ReportCardWindow(bool newLayout, DbSession& db, DbSession& journal, const ReportCardOpening& opening,
                     QWidget* parent);
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    // The patient of the opening (0 for none) and its from-registration flag.
    qint64 PatientId() const;
    bool& FromRegistration() { return m_opening.CardFromRegistration; }
    // The opening's visit as the card queries take it; empty for none.
    QString VisitIdText() const;

private:
    struct Ui;
    // CheckBox1 … CheckBox114 at their numbers (84 … 114 in the newer layout only).
    QCheckBox* CheckBox(int n) const;
    void BuildWindow();
    QWidget* BuildPatientPanel();
    // The steps of BuildPatientPanel: each adds its rows to the panel's grid from row on.
    struct PanelGrid {
        QWidget* panel;
        QGridLayout* grid;
        int row = 0;
    };
    QLabel* PanelCaption(const PanelGrid& g, const char* oldText, const char* newText, bool required) const;
    // A control of the panel that the browse state locks.
    QWidget* LockOnPanel(QWidget* w);
    void AddNameRows(PanelGrid& g);
    void AddActualAgeRow(PanelGrid& g);
    void AddChoiceRow(PanelGrid& g, const char* text, int first, int last, int perLine);
    void AddOriginRows(PanelGrid& g);
    void AddAddressRow(PanelGrid& g);
    void AddDateRow(PanelGrid& g);
    void AddDiseaseRow(PanelGrid& g);
    QWidget* BuildDiseaseGroups(QWidget* parent);
    QWidget* BuildReportPanel(QWidget* parent);
    void ConfigureLookups();
    void WireHandlers();
    void ApplyDisplayParameters();
    void FillFromRow(bool byId);
    void FillPatientFromRow(const DbResult& r, bool byId);
    void FillOriginFromRow(const DbResult& r);
    void FillAddressFromRow(const DbResult& r, bool registered);
    void FillDatesFromRow(const DbResult& r);
    void FillCaseClassFromRow(const DbResult& r, bool registered);
    void FillReportFromRow(const DbResult& r, bool registered, bool byId);
    void FillBoxesFromRow(const DbResult& r, bool registered, bool byId);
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
    DbSession& m_db;
    DbSession& m_journal;
    std::unique_ptr<Ui> ui;
    // What the opener handed in; the card id follows the window's saves.
    ReportCardOpening m_opening;
    bool m_shown = false;
    std::array<QCheckBox*, kLastBox + 1> m_boxes{};
    // The controls placed directly on pnlJBXX (the browse state's lock).
    std::vector<QWidget*> m_jbxxControls;
    std::vector<QWidget*> m_ageUnitControls;
    int m_settingQuietly = 0;
};

class TfrmCR_CRBDJ0 : public ReportCardWindow {
    Q_OBJECT
public:
    TfrmCR_CRBDJ0(DbSession& db, DbSession& journal, const ReportCardOpening& opening = {}, QWidget* parent = nullptr);
};

class TfrmCR_CRBDJ0_NEW : public ReportCardWindow {
    Q_OBJECT
public:
    TfrmCR_CRBDJ0_NEW(DbSession& db, DbSession& journal, const ReportCardOpening& opening = {},
                      QWidget* parent = nullptr);
    int& NewCardEditState = CardEditState;
};
