#pragma once
#include "core_ui/BaseWindows.h"
#include "dept_requests/DrugRequisition.h"

#include <memory>

class DbSession;
class RequisitionLinesModel;

// "药品申领单": the department's requisitions of drugs for its own use from a pharmacy.
// A requisition is looked up by its number's digits, added, changed, deleted and printed
// while the pharmacy has not confirmed it. Lines are picked through the pharmacy's drug
// lookup (by batch where the pharmacy keeps its stock so); F5 switches a line among the
// drug's four units; quantities are checked against the pharmacy's stock at the save.
class TfrmYF_YPCK : public TfrmOperateModel {
    Q_OBJECT
public:
    enum Mode { Browse = 0, Adding = 1, Modifying = 2 };

    // Cycle: the unit cycle of the program run, shared by every requisition window.
    TfrmYF_YPCK(DbSession& db, std::shared_ptr<UnitCycle> cycle, QWidget* parent = nullptr);
    ~TfrmYF_YPCK() override;

    Mode CurrentMode() const { return m_mode; }
    RequestLinesModel* Lines() const;
    QString LoadedNumber() const { return m_loaded; }

    void AddClick();
    void DeleteClick();
    void ModifyClick();
    void SaveClick();
    void CancelClick();
    void PrintClick();
    void LoadNumber();
    void SwitchUnit();

    bool FormKeyDown(QKeyEvent* e) override;
    bool FormKeyUp(QKeyEvent* e) override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Ui;
    void WireHandlers();
    void SetMode(Mode mode);
    void FillPharmacies();
    void PharmacyChanged();
    void ReadLines(const QString& number);
    void OpenLookup(int row, const QString& typed);
    void LeaveLookup();
    void CommitEditor();
    void GoToLine(int row, const QString& field);
    int CurrentRow() const;
    QString CurrentField() const;
    void EnterInGrid();
    void UpdateFooter();
    bool NumberStillLoaded();
    void Guarded(const std::function<void()>& action);

    DbSession& m_db;
    std::shared_ptr<UnitCycle> m_cycle;
    RequisitionLinesModel* m_lines = nullptr;
    Mode m_mode = Browse;
    BatchMode m_batch = BatchMode::None;
    QString m_loaded;
    int m_lookupRow = -1;
    bool m_shown = false;
    bool m_refreshingRow = false;
    std::unique_ptr<Ui> ui;
};
