#pragma once
#include "common/VisitContext.h"
#include "core_ui/BaseWindows.h"
#include "history/HistoryControls.h"
#include "history/HistoryRules.h"
#include "widgets/GridRoutines.h"

#include <QVariant>

class DbSession;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class TDBGridEh;
class TDBgridEhAgent;
class TDbGridEhFilter;
class TExpandComboBox;
class TInputEditBDE;
class VisitRecordTab;
class HistoryOptometryTab;
class HistoryOrdersTab;

// The frame of the outpatient history windows: the patient line and the visit buttons on
// top; the search tab (the search panel, the visit list and the patient's other visits)
// and the record tab; the buttons under the pages. The five windows of the family are this
// frame with their member's differences (HistoryMember). The frame reads only; the access
// log of the hospital window is its one write.
class HistoryWindow : public TfrmOperateModel, public IEncounterPatientWindow {
    Q_OBJECT
public:
    HistoryWindow(DbSession& db, HistoryMember member, QWidget* parent = nullptr);
    ~HistoryWindow() override;

    HistoryMember Member() const { return m_member; }

    // ---- shared state ----
    GridQuery QueryGh;
    GridQuery QueryHisGh;
    GridQuery QueryYZMX;
    t_Brxx HistoryPatient;
    bool OtherVisitsActive = false;
    QString QueryMode;
    qint64 HistoryLogNo = 0;

    // The visit list whose current row the record tab takes.
    QTableView* CurrentVisitGrid() const;

    // ---- operations ----
    void SetRecordReadOnly(bool Value);
    void ShowPatientInfo(const HistoryPatientRow& row);
    void ClearPatient();
    // The patient line of a visit whose patient row is missing: emptied, the id kept.
    void ShowMissingPatient(const QString& patientId);
    void QueryVisits();
    void QueryPatientVisits();
    void FindByRegNo();
    void FindByRecordNo();
    void ClearVisitRecord();

    // ---- handlers ----
    void FormShow();
    void BitBtn1Click();
    void TBtnReadICKClick();
    // A key typed into the card edit; Enter ends a typed or swiped number.
    void EdtKhKeyPress(QChar key);
    void TBtnPrevClick(QPushButton* sender);
    void TBtnExitClick();
    void ChkBLHClick(QCheckBox* sender);
    void EditBLHExit();
    void edBRFBMC1Change();
    void btnTPrintClick();
    void btnRefreshClick();
    void btnOptionClick();
    void DBGridEhGHDblClick();
    void BtnPrint1Click();
    void tsJBXXShow();
    // The current row of the visit list scrolled (or, in the hospital window, was clicked).
    void QueryGhAfterScroll();
    // Switches the visit list's loads on a move off (true) or on again (false); holds nest.
    void HoldVisitLoads(bool hold);
    // The visit list's row made current and its visit loaded into the record tab, which is
    // shown; the patient line and the other visits follow as at a move of the list.
    void ShowListRowRecord(int row);
    void QueryHisGhAfterScroll();
    void DBGridEhGHSortMarkingChanged(QTableView* grid);

    bool FormKeyUp(QKeyEvent* e) override;

    // The patient of the encounter window's visit, for the one-patient window; empty when
    // no encounter window handed one.
    QString EncounterPatientId() const;
    void SetEncounterPatient(std::function<DbId()> patient) override { m_encounterPatient = std::move(patient); }
    void SetEncounterVisit(std::function<const VisitContext*()> visit) override { m_encounterVisit = std::move(visit); }

    // The orders tab shows: its list for the chosen visit.
    void tsJZHZShow();
    // The popup over a visit grid (the orders tab's menu) for the row under the cursor;
    // nothing while the visit list is empty. Returns whether the menu has an item to show.
    bool VisitGridPopup(QTableView* grid);
    // The optometry list for the chosen visit (while optometry is on).
    void OpenOptometryList();
    // 引用(&I): the ticked orders into the encounter window's visit.
    void BtnImportClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The working connection the window reads and writes through.
    DbSession& m_db;

private:
    std::function<DbId()> m_encounterPatient;
    std::function<const VisitContext*()> m_encounterVisit;

    void buildTop();
    void buildSearchPage();
    void buildSearchPanel(QWidget* page);
    // The main diagnosis: in the hospital window a plain box that turns into the lookup.
    QHBoxLayout* buildDiagnosisBox(bool hospital);
    QHBoxLayout* buildLastSearchRow(bool hospital);
    void buildVisitTabs();
    QHBoxLayout* buildButtonRow();
    void connectActions();
    void setUpGrids();
    void setUpDatePickers();
    void setUpFilterBoxes();
    VisitFilter currentFilter() const;
    void openVisitList(bool loadFirstRow);
    void closeVisitList();
    void loadVisit(QTableView* grid, int row, bool checkPatient);
    void loadRecordTab(QTableView* grid, int row);
    void patientFromCard(const QString& patientId, const QString& faceNo, bool fromReader);
    void cardStep();
    void moveVisit(int delta);
    void setVisitButtons(bool on);
    void setRecordTabShown(bool shown);
    void layVisitGrids();
    template <class F> void guarded(F&& step);

    HistoryMember m_member;
    bool m_shown = false;
    bool m_ghLaid = false;       // the visit list's columns laid and the stored layouts applied
    QByteArray m_ghColumnState;  // the list's shown columns, their order and widths
    int m_ghHold = 0;
    int m_hisHold = 0;
    SqlStatement m_listStatement;
    HistoryColumnsModel* m_ghColumns = nullptr;
    HistoryColumnsModel* m_hisColumns = nullptr;
    HistoryColumnsModel* m_ordersColumns = nullptr;

protected:
    // The widgets, each under its objectName.
    struct Ui {
        // ---- components, named as the family's layout names them ----
        QWidget* Panel3 = nullptr;
        QWidget* Panel8 = nullptr;
        QTextEdit* EditBRXX = nullptr;  // the patient line
        QLineEdit* EditBRFB = nullptr;  // hidden: the fee class name
        QPushButton* TBtnExit = nullptr;
        QPushButton* TBtnPrev = nullptr;
        QPushButton* TBtnLast = nullptr;
        QPushButton* BtnImport = nullptr;
        QTabWidget* PgConCF = nullptr;
        QWidget* TSGhxx = nullptr;
        VisitRecordTab* tsJBXX = nullptr;
        HistoryOrdersTab* tsJZHZ = nullptr;    // the one-patient window's orders tab
        HistoryOptometryTab* TYGCF = nullptr;  // its optometry tab (shown when optometry is on)
        QWidget* Panel1 = nullptr;             // the search panel
        QCheckBox* ChkGhh = nullptr;
        QLineEdit* EditGHH = nullptr;
        QCheckBox* ChkBLH = nullptr;
        QLineEdit* EditBLH = nullptr;
        QLineEdit* EdtKh = nullptr;
        QPushButton* TBtnReadICK = nullptr;
        CheckedDatePicker* DtpQsrq = nullptr;
        CheckedDatePicker* DtpJsrq = nullptr;
        CheckedDatePicker* DtpFrom = nullptr;
        CheckedDatePicker* DtpEnD = nullptr;
        QLineEdit* Edit1 = nullptr;           // the patient's name
        QLineEdit* EditZZDM = nullptr;        // the main diagnosis: a lookup edit, a plain edit in the hospital window
        TInputEditBDE* IedtZDM000 = nullptr;  // the hospital window's hidden diagnosis lookup
        TInputEditBDE* IptJZYS = nullptr;     // the hospital window's doctor
        QLabel* Label14 = nullptr;
        TExpandComboBox* cbbHospName = nullptr;
        QWidget* PnlFB = nullptr;
        TExpandComboBox* edBRFBMC1 = nullptr;  // fee class
        TExpandComboBox* edBRFBMC = nullptr;   // insurance class
        QCheckBox* chkGLMFH = nullptr;
        QPushButton* BitBtn1 = nullptr;    // "查询(&Q)"
        QPushButton* BtnPrint1 = nullptr;  // "打印(&P)"
        TDBGridEh* DBGridEhGH = nullptr;
        QWidget* Panel4 = nullptr;
        QLabel* Panel6 = nullptr;
        TDBGridEh* DBGridEhHisGh = nullptr;
        TDBGridEh* DBGridEh2 = nullptr;  // the one-patient window's orders of the visit
        QCheckBox* ChkDqys = nullptr;
        QPushButton* btnRefresh = nullptr;
        QPushButton* btnOption = nullptr;
        QPushButton* btnTPrint = nullptr;
        TDbGridEhFilter* GridFilter = nullptr;  // the conditions on the fetched visits
        TDBgridEhAgent* GridAgent = nullptr;    // the column chooser of the visit list
    };
    Ui ui;
};
