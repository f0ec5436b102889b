#pragma once
#include <QDialog>
#include <QList>

class DbSession;
class QButtonGroup;
class QLabel;
class QPushButton;
class QTableWidget;
class TickSource;

// "有中药处方，请告知病人到中药房取中药!": after a herbal prescription is saved the notice
// stays on screen for the seconds the hospital set (YS_ZYCFBCBTSBRNY) and then closes
// itself; meanwhile the encounter window waits. It has no buttons of its own.
class TFrmTSXX : public QDialog {
    Q_OBJECT
public:
    TFrmTSXX(int seconds, QWidget* parent = nullptr);

    // Shows the notice for the seconds (none for 0 or fewer) and returns when it closed.
    static void ShowFor(int seconds, QWidget* parent = nullptr);

    TickSource* Timer1 = nullptr;
    int SecondsLeft() const { return m_left; }

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override {}

private:
    int m_seconds;
    int m_left;

    // The window's widgets by their names (tests find them by these object names).
    QLabel* Label1 = nullptr;
};

// One observation bed as the list shows it.
struct ObservationBed {
    QString department;  // the name of the bed's department, a blank when it has none
    QString bed;         // CH0000
    QString state;       // "空床" or "占用"
};
// The observation beds in state "0" (empty) and "1" (occupied), by department and bed
// number; filter 0 "空床" only the empty ones, 1 "占用" only the occupied ones, 2 "全部"
// both. Database errors reach the caller.
QList<ObservationBed> ObservationBeds(DbSession& db, int filter);

// "留观床位情况": the observation beds, empty, occupied or all (the radio group 状态),
// read again at every change of the choice.
class TFrmYS_LGCWQK : public QDialog {
    Q_OBJECT
public:
    explicit TFrmYS_LGCWQK(DbSession& db, QWidget* parent = nullptr);

    // Creates the window, shows it modally and frees it (TfrmYS_CFLR.N33Click).
    static void Open(DbSession& db, QWidget* parent);

    QButtonGroup* RadioGroup1 = nullptr;

    void RadioGroup1Click();

private:
    DbSession& m_db;

    // The window's widgets by their names (tests find them by these object names).
    QTableWidget* DBGridEh1 = nullptr;
};

// The prompt before the health network's records open: "该病人近三个月有可互认诊疗信息，请调阅
// 并按规定认可。" with 调阅 (OK) and 取消 (Cancel); with WsParams.YS_JKXXWTSFS "YYY" only 调阅,
// so the doctor has to view them. No close button.
class TfrmYS_JKWTS0 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYS_JKWTS0(QWidget* parent = nullptr);

protected:
    void reject() override;

private:
    // The window's widgets by their names (tests find them by these object names).
    QLabel* Label1 = nullptr;
    QPushButton* btnQR = nullptr;  // 调阅
    QPushButton* btnQX = nullptr;  // 取消
};
