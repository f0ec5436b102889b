#pragma once
#include "core_ui/BaseWindows.h"
#include "widgets/GridRoutines.h"

class DbSession;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TDBGridEh;
class HistoryColumnsModel;

// The prescription record search: the prescriptions written in a date range, filtered by
// record number, name, main diagnosis and registration number, and the lines of the
// chosen one. "病人病历检索" (TfrmYS_JSBL) searches the logged-in doctor's own;
// "全院病历检索" (TfrmYS_QYBLJS) every doctor's, with an onset-date filter and an entry
// in the module access log. Both read only.
class TfrmYS_JSBL : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYS_JSBL(DbSession& db, QWidget* parent = nullptr) : TfrmYS_JSBL(db, false, parent) {}

    GridQuery QueryBRCF;
    GridQuery QueryBRCFMX;
    qint64 SearchLogNo = 0;

    void TBtnCXClick();
    // 打印: the result rows as the list "全院病历检索" (prescription, patient, diagnosis, kind,
    // class, doses, day, doctor), previewed through the grid printer.
    void ToolButton1Click();
    void QueryBRCFAfterScroll();
    void DateTimePicker1CloseUp();
    void DateTimePicker2CloseUp();

protected:
    TfrmYS_JSBL(DbSession& db, bool hospitalWide, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QHBoxLayout* buildToolRow();
    QGridLayout* buildSearchFields();
    // The result and line grids' columns; with the print button also the printed list.
    void setUpResultGrids();
    DbSession& m_db;
    bool m_hospitalWide;
    bool m_shown = false;
    int m_hold = 0;
    HistoryColumnsModel* m_result = nullptr;
    HistoryColumnsModel* m_lines = nullptr;
    HistoryColumnsModel* m_printed = nullptr;
    TDBGridEh* m_printGrid = nullptr;

    // The widgets, each under its objectName.
    struct Ui {
        QLineEdit* EditBRBLH = nullptr;
        QLineEdit* EditBRXM = nullptr;
        QLineEdit* EditZZDM = nullptr;
        QLineEdit* EditGHH = nullptr;
        QDateEdit* DateTimePicker1 = nullptr;
        QDateEdit* DateTimePicker2 = nullptr;
        QLineEdit* edtFBRQ00 = nullptr;  // hospital-wide only: onset from ("YYYY-MM-DD")
        QLineEdit* edtFBRQ01 = nullptr;  // onset to
        QPushButton* TBtnCX = nullptr;
        QPushButton* TBtnExit = nullptr;
        QPushButton* ToolButton1 = nullptr;  // 打印 (hospital-wide only)
        TDBGridEh* DbgEHBRCF = nullptr;
        TDBGridEh* DbgEHBRCFMX = nullptr;
    };
    Ui ui;
};

class TfrmYS_QYBLJS : public TfrmYS_JSBL {
    Q_OBJECT
public:
    explicit TfrmYS_QYBLJS(DbSession& db, QWidget* parent = nullptr) : TfrmYS_JSBL(db, true, parent) {}
};
