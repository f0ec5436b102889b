#pragma once
#include "core_ui/WindowServices.h"
#include "history/HistoryWindow.h"

#include <QPoint>

class QDateEdit;
class QFrame;
class QProgressBar;

// The five outpatient history windows. Each is the history frame with its member's
// differences; the main window and the encounter window open them by class name.

// The department's history "门诊病人病史查询" (opened as " 科室病史查询"), the head of the
// family: its scope is set before it shows (SetQueryMode).
class TfrmYS_Bscx : public HistoryWindow, public HistoryQueryModeWindow {
    Q_OBJECT
public:
    explicit TfrmYS_Bscx(DbSession& db, QWidget* parent = nullptr);
    void SetQueryMode(const QString& mode) override;
};

// The whole hospital's history "全院病史查询": every department, a doctor to choose, the
// access log, the infectious rows in red, the doctors' names hidden by parameter.
class TfrmYS_QYBscx : public HistoryWindow {
    Q_OBJECT
public:
    explicit TfrmYS_QYBscx(DbSession& db, QWidget* parent = nullptr);
};

// This doctor's history "本医师病史查询": the logged-in doctor's visits only.
class TfrmYS_BYSBscx : public HistoryWindow {
    Q_OBJECT
public:
    explicit TfrmYS_BYSBscx(DbSession& db, QWidget* parent = nullptr);
};

// The history with the record export "门诊病人病史查询": a selection column on the list,
// "全选(&A)" and "全不选(&N)"; "导出病历(&D)" writes each ticked visit's record text as a
// rich-text file into a folder the user chooses and logs it (YS_BLDCRZ); "导出Excel"
// writes the ticked visits into one spreadsheet there. Every export ends with the list
// page shown, no row ticked and the visit current before it current again.
class TfrmYS_MZBLDC : public HistoryWindow {
    Q_OBJECT
public:
    explicit TfrmYS_MZBLDC(DbSession& db, QWidget* parent = nullptr);

    bool BatchStopRequested = false;
    QString LastBatchStatement;

    void btnBLZHWBClick();
    void ShowBatchPanel();
    void btnOkPLZHClick();
    void btnStopZHClick();
    void btnCancelPLZHClick();
    // Idle: "开始" and "取消" enabled, "停止" disabled; running the other way round.
    void SetBatchButtons(bool idle);

    void btnAllSelectClick();
    void btnAllNotSelectClick();
    // "导出病历(&D)".
    void ExportRecordsClick();
    void btnExportExcelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void setTicks(bool ticked);
    bool ticked(int row) const;
    // The folder the user chooses for an export; empty when he cancels.
    QString chooseFolder(const QString& caption);
    // Back to the list page with no row ticked and the visit Visit current.
    void endExport(const QString& visit);

    QPoint m_dragFrom;
    bool m_batchRunning = false;

    // The widgets, each under its objectName.
    struct ExportUi {
        QPushButton* btnAllSelect = nullptr;     // "全选(&A)"
        QPushButton* btnAllNotSelect = nullptr;  // "全不选(&N)"
        QPushButton* btnExportExcel = nullptr;   // "导出Excel"
        QPushButton* btnBLZHWB = nullptr;        // "批量转文本"
        // The panel "BLOB批量转文本" of the batch conversion (dragged by the mouse).
        QFrame* pnlPLZWB = nullptr;
        QDateEdit* dtp_From = nullptr;
        QDateEdit* dtp_End = nullptr;
        QProgressBar* pbBatch = nullptr;
        QPushButton* btnOkPLZH = nullptr;      // "开始"
        QPushButton* btnStopZH = nullptr;      // "停止"
        QPushButton* btnCancelPLZH = nullptr;  // "取消"
    };
    ExportUi exportUi;
};

// One patient's history "病人门诊病史": the patient of the encounter window's visit.
class TfrmYS_Bscx_gr : public HistoryWindow {
    Q_OBJECT
public:
    explicit TfrmYS_Bscx_gr(DbSession& db, QWidget* parent = nullptr);
};

// Registers the history windows with the window registry under their class names:
// "TfrmYS_Bscx" and "TfrmYS_QYBscx" (a new window at every command), "TfrmYS_BYSBscx",
// "TfrmYS_MZBLDC" and "TfrmYS_Bscx_gr" (opened by name, once each); the result queries
// "TFrm_JYJCBGCX" (a new window each time), "TFrmYS_JCJGCK" (by name) and
// "TfrmYS_JYPACSCX" (modal); the
// prescription record searches "TfrmYS_JSBL" and "TfrmYS_QYBLJS" (opened by name); the
// record export's log "TfrmYS_BLDCRZ" (opened by name).
void RegisterHistoryWindows();
