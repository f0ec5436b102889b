#pragma once
#include "core_ui/BaseWindows.h"
#include "requests/BloodTransfusion.h"

#include <memory>

class DbSession;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimeEdit;
class OverlayLookup;

// "输血申请单": the blood transfusion requests of the visit open in the encounter window,
// with the recipient's pre-transfusion lab results. Browse, add and modify modes; every
// step (save, delete, send) commits on its own. The rules are TransfusionRequests.
class TFrmZS_SXSQ00 : public TfrmQueryModel {
    Q_OBJECT
public:
    explicit TFrmZS_SXSQ00(DbSession& db, QWidget* parent = nullptr, TransfusionRequests::Bridge bridge = {});
    ~TFrmZS_SXSQ00() override;

    // The encounter window's opening: the show steps (false: refused with its message, the
    // window to be closed), then the visit's patient and requests and a new request.
    bool OpenForVisit(DbId visit, int loginDept, const QString& empName);

    // ---- handlers by their names ---------------------------------------------------------
    bool FormShow();
    void getTQBRXX();
    void ToolBtnqryClick();
    void QuerySXSQAfterScroll();
    void ToolBtnAddClick();
    void ToolBtnEditClick();
    void ToolBtnCancleClick();
    void ToolBtnSaveClick();
    void ToolBtnDeleteClick();
    void ToolBtnSendClick();
    void ToolBtnPrintClick();
    void BitBtn1Click();
    void ToolBtnExitClick();
    // Enter walks the entry boxes in their order.
    bool FormKeyDown(QKeyEvent* e) override;

    DbId VisitId;
    DbId PatientId;
    QString Mode = QStringLiteral("BROWSE");
    bool Editing = false;
    TransfusionRequests& Rules() { return *m_rules; }
    // The request on the list's current row ("-1": the new one being added).
    const TransfusionRequest* Current() const;

    // The lookups laid over the entry's doctor, collector and diagnosis boxes.
    OverlayLookup *SQYSLookup = nullptr, *SHYSLookup = nullptr, *CollectorLookup = nullptr, *ZDXXLookup = nullptr;

private:
    void build();
    void setBrowse();
    void setEntryMode(const QString& mode);
    void fillList(const QString& locate);
    void showRequest(const TransfusionRequest& r);
    void showResults(const std::vector<TransfusionResult>& lines);
    TransfusionRequest entered() const;
    std::vector<TransfusionResult> resultLines() const;
    int currentRow() const;

    // ---- widgets, by their names (tests find them by these object names) ----------------
    QDateEdit* DateTimePickerQRQ = nullptr;
    QDateEdit* DateTimePickerZRQ = nullptr;
    QTableWidget* DBGridEh1 = nullptr;
    QLineEdit *EditBRXM = nullptr, *EditXB = nullptr, *EditNL = nullptr, *EditMRN = nullptr, *EditZYH = nullptr,
              *EditKSMC = nullptr;
    QLineEdit* DBEditZDXX = nullptr;
    QLineEdit *EditCHYS = nullptr, *EditSCS = nullptr;
    QComboBox *ComBoxSXZSD = nullptr, *ComBoxSXJWS = nullptr;
    QDateEdit* DateTimePickerSXRQ = nullptr;
    QTimeEdit* DateTimePicker1 = nullptr;
    QComboBox *ComBoxSXMD = nullptr, *ComboBoxSxCF = nullptr, *ComboBoxSXDW = nullptr, *ComboBoxSXXZ = nullptr;
    QLineEdit* DBEditSXYDL = nullptr;
    QLineEdit *DBEditSQYS = nullptr, *DBEditSHYS = nullptr, *InputEditBDE1 = nullptr;
    QLineEdit* Edit_SQZT = nullptr;
    QTableWidget* DBGridEh2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton *ToolBtnqry = nullptr, *ToolBtnAdd = nullptr, *ToolBtnDelete = nullptr, *ToolBtnEdit = nullptr,
                *ToolBtnSave = nullptr, *ToolBtnCancle = nullptr, *ToolBtnSend = nullptr, *ToolBtnPrint = nullptr,
                *ToolBtnExit = nullptr;
    QWidget* PanelEntry = nullptr;

    DbSession& m_db;
    TransfusionRequests::Bridge m_bridge;
    std::unique_ptr<TransfusionRequests> m_rules;
    TransfusionPatient m_patient;
    std::vector<TransfusionRequest> m_list;
    std::vector<TransfusionResult> m_results;
    int m_loginDept = 0;
    QString m_empName;
};
