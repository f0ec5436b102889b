#pragma once
#include "requests/RequestPricing.h"
#include "requests/RequestRecords.h"

#include <QDialog>
#include <memory>

class DbSession;
class QPushButton;
class QTableView;
class QTableWidget;
class TDBGridEh;
class TInputEditBDE;

// The pricing windows of the request pages (modal, made by their opener for one use). The
// request numbers are handed to the constructor: no global carries them between opener
// and window.

// The price lines of one request or of several: TfrmYs_XmjjSingle and TfrmYs_XmjjMulti.
class TfrmYs_XmjjBase : public QDialog {
    Q_OBJECT
public:
    PriceLines& Lines() { return m_lines; }

    // Reads the lines (and, with WsParams.YS_XMJJCLFXZ "Y", the picker's filter).
    void FormShow();
    // "定价(&O)": the checks, then the save. A refusal or a failed save keeps the window
    // open and says why; a saved single window says "保存完毕!"; both close with OK after
    // a save only.
    void TBtnSaveClick();

protected:
    TfrmYs_XmjjBase(DbSession& db, bool single, QStringList requests, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    // The window's widgets by their names (tests find them by these object names).
    TDBGridEh* DBGridEhYwmx = nullptr;
    TInputEditBDE* InpEdtSfxm = nullptr;
    QPushButton* TBtnSave = nullptr;    // "定价(&O)"
    QPushButton* BitBtn2 = nullptr;     // "取消(&C)"
    QPushButton* TBtnCharge = nullptr;  // "恢复(&F)", the single window only

    DbSession& m_db;
    RequestProcs m_procs;
    PriceLines m_lines;
    QStringList m_requests;

private:
    bool gridKey(QKeyEvent* e);
    void moveAfterEnter();
    void openPicker(const QString& typed);
    void leavePicker(bool choose);
    QString currentField() const;
    bool m_shown = false;
    int m_pickerRow = -1;
};

// "诊疗申请单定价": one request; amounts, multiples and quantities, charge items added and
// removed, and the restore "恢复(&F)".
class TfrmYs_XmjjSingle : public TfrmYs_XmjjBase {
    Q_OBJECT
public:
    TfrmYs_XmjjSingle(DbSession& db, const QString& requestNo, QWidget* parent = nullptr);
    // "恢复(&F)": after "您是否要重新定价？" the request is priced again from its item.
    void TBtnChargeClick();
};

// "诊疗申请单定价(多张单)": several requests; only amounts, multiples and quantities.
class TfrmYs_XmjjMulti : public TfrmYs_XmjjBase {
    Q_OBJECT
public:
    TfrmYs_XmjjMulti(DbSession& db, const QStringList& requests, QWidget* parent = nullptr);
};

// "申请项目明细项": the detail items of one request, ticked on or off; a save re-prices it.
class TfrmYJ_Ywmx : public QDialog {
    Q_OBJECT
public:
    TfrmYJ_Ywmx(DbSession& db, const QString& requestNo, QWidget* parent = nullptr);

    void FormActivate();
    void BtnConfirmClick();
    DetailItems& Items() { return m_items; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fillGrid();

    // The window's widgets by their names (tests find them by these object names).
    QTableWidget* DBGridEh1 = nullptr;
    QPushButton* BtnConfirm = nullptr;  // "保存记录(&Q)"
    QPushButton* BtnExit = nullptr;     // "取消(&X)"

    DbSession& m_db;
    RequestProcs m_procs;
    DetailItems m_items;
    QString m_request;
    bool m_shown = false;
};
