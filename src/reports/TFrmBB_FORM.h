#pragma once
#include "db/OpenWorkWatch.h"
#include "db/DbSession.h"
#include "core_ui/BaseWindows.h"
#include "reports/ReportCentre.h"
#include "reports/StatGrid.h"
#include "print/ReportLayout.h"

#include <QPointer>
#include <memory>
#include <vector>

class QGroupBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "集成报表": the report centre. The user picks a report from the tree of the reports he
// may run (Treereport, grouped), fills in the parameters the report asks for (controls
// "param" + XH0000 in the box GroupBox1), and "确定" (BitBtn1) runs it: the statement or
// function of the report gives its data, which the report's layout shows in the print
// preview. One window; the main window's "集成报表" opens it by the name "FrmBB_FORM".
class TFrmBB_FORM : public TfrmOperateModel {
    Q_OBJECT
public:
    // The tree's state images.
    enum NodeState { nsReport = 0, nsClosed = 1, nsOpen = 2, nsChosen = 3 };
    static constexpr int StateRole = Qt::UserRole;
    static constexpr int IdRole = Qt::UserRole + 1;

    // db: where the reports' definitions and data are read (the report session) and where
    // a report's procedure runs (the working session).
    explicit TFrmBB_FORM(StatSessions db, QWidget* parent = nullptr);
    ~TFrmBB_FORM() override;

    void FormShow();
    void BuildReportTree();
    // The report of a report node: definition, layout and parameter controls.
    void LoadReport();
    void ClearParamControls();
    void TreereportClick(QTreeWidgetItem* node);
    void BitBtn1Click();
    void BitBtn2Click();
    void Panel2Resize();
    bool CheckRequired();
    UnitBB_FORM::Tresult ReadParamControl(const UnitBB_FORM::TSqlParam& p) const;
    QString GetSystemValue(const QString& name) const;

    // The id of the chosen report; "0" while none is chosen.
    const QString& CurrentReportId() const { return m_reportId; }
    const ReportDefinition& Definition() const { return m_def; }
    // The control of a parameter ("param" + XH0000), or null.
    QWidget* ParamControl(const QString& name) const;

    QTreeWidget* Treereport = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QWidget* Panel2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    // The report's own connection for function reports, opened for each run.
    DbSession his_ADOConnect;
    // A box shown while the procedure's connection holds work is open work too.
    WatchedSession m_watchAdo{his_ADOConnect};

    bool FormKeyDown(QKeyEvent* e) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void TreereportKeyPress(QTreeWidgetItem* node);
    void SetState(QTreeWidgetItem* node, int state);
    void ResetChosenNode();
    void SetupLookup(class TInputEditBDE* edit, const QString& sql);
    void MyKeyPress(QWidget* control);
    void myexit(class TInputEditBDE* edit);
    bool RunStatementReport(std::shared_ptr<TemplateDataset>& data);
    bool RunProcedureReport(std::shared_ptr<TemplateDataset>& data);

    StatSessions m_db;
    QString m_reportId = QStringLiteral("0");
    ReportDefinition m_def;
    std::unique_ptr<ReportEngine> m_report;
    QTreeWidgetItem* m_chosen = nullptr;
    std::vector<QPointer<QWidget>> m_paramWidgets;
    bool m_shown = false;
};
