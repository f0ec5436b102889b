#pragma once
#include "prescription/AllergyRecords.h"

#include <QDialog>
#include <array>
#include <memory>

class QCheckBox;
class QPushButton;
class QTableWidget;
class VisitContext;
class TInputEditBDE;

// "过敏及病生理处理": the allergy records and the six special physiological states of the
// visit open in the encounter window (the visit it is handed), for the drug reviews. The rules
// are AllergyRecords'; the window holds the grid, the boxes and the edit mode.
class TfrmZS_GMJBSLQK : public QDialog {
    Q_OBJECT
public:
    // reviewSwitch: WsParams.YS_SFSYDTPASSXT, which decides the classes the grid offers.
    TfrmZS_GMJBSLQK(QWidget* parent, DbSession& db, VisitContext& visit, YesNoM reviewSwitch);
    ~TfrmZS_GMJBSLQK() override;

    // Opens a new window for the open visit modally (RunModal) and frees it.
    static void Open(QWidget* parent, DbSession& db, VisitContext& visit);

    AllergyRecords& Records() { return *m_records; }
    int EditMode() const { return m_mode; }

    // The tool buttons.
    void BtnAddClick();
    void BtnModifyClick();
    void BtnDeleteClick();
    void BtnCopyClick();
    void BtnSaveClick();
    void BtnCancelClick();
    void Refresh();

    // The grid's columns.
    enum Column { ColClass, ColCode, ColName, ColValid, ColDate, ColTime, ColOperator, ColumnCount };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    void SetEditMode(int mode);
    void render();
    void appendRow(const QString& cls);
    void openLookup(const QString& typed);
    void leaveLookup();
    void gridEnter();
    // Keeps the grid's edits (class, valid flag) in the rows.
    void takeCell(int row, int column);
    bool checkClassOnLeave(int row, int fromColumn);

    // The window's widgets by their names (tests find them by these object names).
    QTableWidget* DBGridEh1 = nullptr;
    TInputEditBDE* InpEdt = nullptr;
    std::array<QCheckBox*, 6> States{};  // ChkState1 … ChkState6: "孕妇" … "肾功能严重不全", codes "001" … "006"
    QPushButton* BtnAdd = nullptr;     // "增加"
    QPushButton* BtnModify = nullptr;  // "修改"
    QPushButton* BtnDelete = nullptr;  // "删除"
    QPushButton* BtnCopy = nullptr;    // "提取"
    QPushButton* BtnSave = nullptr;    // "保存"
    QPushButton* BtnCancel = nullptr;  // "取消"
    QPushButton* BtnExit = nullptr;    // "退出"

    DbSession& m_db;
    QStringList m_classes;
    std::unique_ptr<AllergyRecords> m_records;
    int m_mode = 0;
    bool m_copied = false;
    bool m_rendering = false;
    int m_lookupRow = -1;
    int m_lookupSerial = 0;  // counts the openings of the lookup
};
