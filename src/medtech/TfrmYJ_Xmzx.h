#pragma once
#include "core_ui/BaseWindows.h"
#include "medtech/ExecutionSlips.h"
#include "medtech/MedTechRules.h"

#include <functional>

class QComboBox;
class QLabel;
class QModelIndex;
class QPlainTextEdit;
class TDbGridEhFilter;
class GridFilterProxy;
class QDateEdit;
class QLineEdit;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTableView;
class QToolButton;
class QWidget;
class MedTechGridModel;
class PriceLineGrid;

// "医技项目执行": the executing department's desk. The operator picks a patient by number
// or card, sees the department's open (or executed) requests of a date range and executes
// one or several of them; the request editor opens from here.
class TfrmYJ_Xmzx : public TfrmOperateModel {
    Q_OBJECT
public:
    // Reads a patient card: true with the patient id (the program reads it with
    // ReadICCard("1", …); tests hand their own).
    using CardReader = std::function<bool(QString& patientId)>;

    explicit TfrmYJ_Xmzx(DbSession& db, QWidget* parent = nullptr);
    void SetCardReader(CardReader reader) { m_readCard = std::move(reader); }
    // Where printed slips go (the print engine's printer unless a test hands its own).
    void SetSlipOutput(TSlipOutput output) { m_slipOutput = std::move(output); }

    void FormShow();
    void LoadPatientByNumber();
    void LoadWorkList();
    void ResetPatient();
    void BtnReadCardClick();
    void TBtnRefreshClick();
    // "过滤(&F)" (also a click on a column title): the column filter of the list.
    void TBtnFilterClick();
    void TBtnExecClick();
    void TBtnSingleExecClick();
    void tbtnMultiExecClick();
    void ExecuteCurrentItem(bool oneDetail, const QString& detailItem);
    void YZXClick();
    // "打印(&P)": the print-choice dialog, then the slips of the chosen rows.
    void TBtnPrintClick();
    // "打印选中的输液卡": the cards of the selected rows (or the current one) in "注射单打印".
    void PrintInfusionCards();
    // "打印设置": the slip paper settings.
    void TBtnPrintSetClick();
    void TBtnEditClick();
    void TBtn_WKSFClick();
    void WKSF_SingleExecClick();
    void WKSF_MultiExecClick();
    // The pricing panel's save and cancel.
    void BtnYwjjSaveClick();
    void BtnYwjjExitClick();

    int CardState() const { return m_cardState; }
    qint64 PatientId() const { return m_brid; }
    // The list's current row as the rules read it; an empty number without one.
    MedTechRow CurrentRow() const;
    int RowCount() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's widgets, found by their object names from outside.
    struct Ui {
        QToolButton* TBtn_WKSF = nullptr;
        QToolButton* TBtnExec = nullptr;
        QToolButton* TBtnRefresh = nullptr;
        QToolButton* TBtnFilter = nullptr;
        QToolButton* YZX = nullptr;
        QToolButton* TBtnEdit = nullptr;
        QToolButton* TBtnPrint = nullptr;
        QToolButton* ToolButton7 = nullptr;  // "打印设置"
        QToolButton* TBtnExit = nullptr;
        QToolButton* TBtnReadICK = nullptr;
        QComboBox* CmbBoxBrlb = nullptr;
        QLineEdit* UMEdtZYHGHH = nullptr;
        QLineEdit* EdtKH = nullptr;
        QDateEdit* DTPFrom = nullptr;
        QDateEdit* DTPEnd = nullptr;
        QLineEdit* Edtxm = nullptr;
        QLineEdit* Edtxb = nullptr;
        QLineEdit* EdtNl = nullptr;
        QLineEdit* EdtCh = nullptr;
        QLineEdit* EdtKb = nullptr;
        QLineEdit* EdtFb = nullptr;
        QComboBox* ECmbBoxZhye = nullptr;
        QWidget* PnlBQ = nullptr;
        QComboBox* CmbBoxBQ = nullptr;
        // The arrears combo ("", "未欠费", "欠费"), shown with a ward chosen.
        QLabel* LblQF = nullptr;
        QComboBox* CmbBoxQF = nullptr;
        TDbGridEhFilter* GridFilter = nullptr;
        QTableView* DBGridEh1 = nullptr;
        QTableView* DBGridMx = nullptr;
        // The detail pages: NBYWMX the request's detail items, NBRELATEDYW the visit's related
        // requests (while XT_ZLDCZL has rows).
        QTabWidget* PageControl = nullptr;
        QTableView* DBGridRelated = nullptr;
        // NBBRBQ the condition (record summary and description), NBMZCF the drugs of an
        // outpatient derived request, NBYY/NBPS the ward orders of an inpatient one.
        QPlainTextEdit* MemoBQ = nullptr;
        QTableView* DBGridCfmx = nullptr;
        QTableView* DBGridYzmx = nullptr;
        QLineEdit* UMEdtZxsl = nullptr;
        QLineEdit* EdtJe = nullptr;
        // The pricing panel, shown to users who may price requests.
        QWidget* PanelYwjj = nullptr;
        PriceLineGrid* DBGridYwjj = nullptr;
        QToolButton* BtnYwjjSave = nullptr;
        QToolButton* BtnYwjjExit = nullptr;
    };
    Ui m_ui;

    // The layout, one builder per panel: the tool bar, the patient header, the list with
    // its detail pages and the pricing panel, the count and amount row.
    QToolBar* buildToolBar();
    QWidget* buildHeader();
    QSplitter* buildPages();
    QWidget* buildBottom();
    void setUpModels();
    void connectEvents();
    MedTechRow rowAt(int row) const;
    SlipRow slipRowAt(int row) const;
    // The slips of the rows as reprints, printed; a database error is shown.
    void printSlips(const std::vector<int>& rows, bool resetPaper);
    void currentRowChanged();
    void loadPriceLines();
    // The detail page of a list row and its content.
    void showDetailPage(int row);
    SlipPage pageOf(int row);
    bool hasRelated(int row);
    // The slip rows of list rows, with the batch's derived-item groups and their pages.
    std::vector<SlipRow> slipRows(const std::vector<int>& rows);
    SlipLayout slipLayout() const;
    // The list row of the grid's current row (through the column filter), -1 without one.
    int currentListRow() const;
    QModelIndex viewIndexOf(int listRow) const;
    void clearHeader();
    void fillHeader(const MedTechPatient& p, bool bothBalances);
    void categoryChanged();
    // Reloads the list and goes to the request, else to the remembered next one, else to
    // the last row.
    void reloadAt(const QString& number, const QString& next);
    // Goes to the request, else to the next one, else to the last row of the list as loaded.
    void placeAt(const QString& number, const QString& next);
    QString nextNumber() const;
    std::vector<int> selectedRows() const;
    // Reads the card again and checks that it is the row's patient (card state 1).
    bool cardMatches(qint64 brid);
    // The patient of a card read by the button (state 1) or swiped into the card edit
    // (state 2): the header and the list of that patient.
    void patientByCard(const QString& brid, int state);
    // A key typed (or swiped) into the card edit: a magnetic card ends with Enter.
    void cardEditKey(QChar key);

    DbSession& m_db;
    MedTechGridModel* m_list = nullptr;
    MedTechGridModel* m_details = nullptr;
    MedTechGridModel* m_related = nullptr;
    MedTechGridModel* m_drugs = nullptr;
    MedTechGridModel* m_orders = nullptr;
    GridFilterProxy* m_filter = nullptr;
    bool m_showCondition = false;
    bool m_printCondition = false;
    bool m_relatedMode = false;
    CardReader m_readCard;
    TSlipOutput m_slipOutput;
    bool m_autoPrint = false;
    int m_cardState = 0;
    qint64 m_brid = 0;
    qint64 m_zyghid = 0;
    QString m_number;
    bool m_patientLoaded = false;
    bool m_noCardCharging = false;
    bool m_shown = false;
};
