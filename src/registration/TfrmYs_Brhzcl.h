#pragma once
#include "registration/QueueDesk.h"
#include "registration/QueueViews.h"

#include <QDialog>
#include <memory>

class MessagePoll;
class QButtonGroup;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QToolButton;
class TickSource;
class TInputEditBDE;

// "候诊病人处理": the doctor's waiting queue of the day, shown modally by the encounter
// window. TfrmYs_Brhzcl is the doctor's own queue; TfrmYs_Brhzcl_NEW, below, the queue
// of a department that works with consulting rooms. Both have this layout and these
// handlers; the department window has no appointment panel, delay, wait, popup or radio
// group. The window ends with Accepted only through "应诊(&A)" (or "续诊(&G)" on a patient
// put aside); ChosenGhh() is then the registration to open. The rules are QueueDesk's.
class TfrmYs_Brhzcl : public QDialog {
    Q_OBJECT
public:
    // autoCallNextPatient: opened by the end of an encounter for the next patient (see
    // QueueDesk).
    explicit TfrmYs_Brhzcl(const RegistrationSessions& sessions, QWidget* parent = nullptr,
                           bool autoCallNextPatient = false);
    ~TfrmYs_Brhzcl() override;

    QueueDesk& Desk() { return *m_desk; }
    bool AutoCallNextPatient() const;
    // The registration number of the accepted patient.
    QString ChosenGhh() const { return m_desk->chosenGhh; }

    // ---- handlers by their published names ----------------------------------------------
    void FormShow();
    void PageControl1Change();
    void RadioGroup1Click();
    void BtnJzClick();
    void BtnYzClick();
    void BtnCzClick();
    void BtnZJClick();
    void BtnXzClick();
    void BtnDDClick();
    void BtnYHClick();
    void BtnRefreshClick();
    void BtnExitClick();
    void BtnQueryClick() {}
    void Timer1Timer();
    void Timer2Timer();
    void TrayIconClick();
    void BitBtn1Click();
    void IptEdtCZBRKeyDown();
    void IptEdtCZBRExit();
    void EdtKhKeyPress();
    void TBtnReadICKClick();
    void BtnAddClick();
    void BtnDkFindClick();
    void LstVwTsbrDblClick();
    void MyLisBgClick();
    void MyPacsBgClick();
    void MyYydjClick();

    bool TrayIconActive() const { return m_trayActive; }

protected:
    TfrmYs_Brhzcl(const RegistrationSessions& sessions, QueueWindowKind kind, QWidget* parent,
                  bool autoCallNextPatient);
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormCreate();
    void buildLists();
    void buildLayout();
    QWidget* buildQueuePages(bool personal);
    QWidget* buildSidePanels();
    QHBoxLayout* buildButtons(bool personal);
    void buildStatusBar();
    void buildSeenListMenu();
    void wireEvents();
    void configureLookup();
    void syncViews();
    void applyButtonStates();
    // Closes with Accepted after an accept.
    void finishIf(QueueDesk::Result r);
    void setTrayActive(bool on);
    void focusList();
    QString pickedLookup() const;
    void selectRow(QTableView* view, int row);

    RegistrationSessions m_sessions;
    std::unique_ptr<QueueDesk> m_desk;
    // The patient the message window names in its ready-made question (the last one
    // BitBtn1 handed over).
    QString m_messagePatientName;
    std::unique_ptr<QAbstractTableModel> m_waitingModel, m_seenModel, m_categoryModel, m_specialModel,
        m_appointmentModel;
    int m_version = -1;
    bool m_syncing = false;
    bool m_shown = false;
    bool m_trayActive = false;

    // The widgets, by the object names tests find them by.
    struct Ui {
        QTabWidget* PageControl1 = nullptr;
        QWidget* TabSheet1 = nullptr;        // "当日候诊病人"
        QWidget* TabSheet2 = nullptr;        // "已诊病人"
        QueueListView* LstvwHzdl = nullptr;  // the waiting list
        QueueListView* DBGridEh1 = nullptr;  // the seen list
        QGroupBox* RadioGroup1 = nullptr;    // "诊结" / "等待"
        QRadioButton* RadioFinished = nullptr;
        QRadioButton* RadioAside = nullptr;
        QLabel* LabelCZBR = nullptr;  // "辅助查找:"
        TInputEditBDE* IptEdtCZBR = nullptr;
        QPushButton* BtnDkFind = nullptr;  // "读卡(&R)" under the list
        QWidget* Panel2 = nullptr;
        QLabel* Label3 = nullptr;       // "已预约未取号0人"
        QGroupBox* PanelAdd = nullptr;  // "添加候诊病人"
        QLabel* LabelKh = nullptr;      // "卡号："
        QLineEdit* EdtKh = nullptr;
        QPushButton* TBtnReadICK = nullptr;
        QPushButton* BtnAdd = nullptr;
        QGroupBox* PanelSpecial = nullptr;  // "特殊候诊病人类别" and "特殊候诊病人列表"
        QueueListView* DBGridEhTsBrlb = nullptr;
        QueueListView* LstVwTsbr = nullptr;
        QWidget* PanelAppointments = nullptr;
        QueueListView* dbgrdhYYBRXX = nullptr;
        QLabel* LabelAppointmentCount = nullptr;
        QPushButton* BtnJz = nullptr;       // "叫诊(&C)"
        QPushButton* BtnYz = nullptr;       // "应诊(&A)"
        QPushButton* BtnCz = nullptr;       // "过诊(&F)"
        QPushButton* BtnRefresh = nullptr;  // "刷新(&R)"
        QPushButton* BtnExit = nullptr;     // "退出(&X)"
        QPushButton* BtnZJ = nullptr;       // "诊结(&E)"
        QPushButton* BtnXz = nullptr;       // "续诊(&G)"
        QPushButton* BitBtn1 = nullptr;     // "消息(&M)"
        QPushButton* BtnYH = nullptr;       // "延后(&Y)"
        QPushButton* BtnDD = nullptr;       // "等待(&K)"
        QPushButton* BtnQuery = nullptr;    // "查询(&Q)", hidden
        QStatusBar* StatusBar1 = nullptr;
        QLabel* PanelLimit = nullptr;  // the value after "限制挂号数" (stays empty)
        QLabel* PanelWaitingCount = nullptr;
        QLabel* PanelSeenCount = nullptr;
        QLabel* PanelLegend = nullptr;
        // The in-window indicator of unread desk messages ("有消息"): shown while active,
        // blinking with the poll.
        QToolButton* TrayIcon = nullptr;
        QMenu* PMenuYj = nullptr;
        QAction* MyLisBg = nullptr;
        QAction* MyPacsBg = nullptr;
        QAction* MyYydj = nullptr;
        MessagePoll* Timer1 = nullptr;  // the message poll, 5 s
        TickSource* Timer2 = nullptr;   // the refresh, 60 s (tmrRefreshBr in the department window)
    } ui;
};

// The department queue: the entries of the department the doctor may take, called by the
// consulting room this login holds.
class TfrmYs_Brhzcl_NEW : public TfrmYs_Brhzcl {
    Q_OBJECT
public:
    explicit TfrmYs_Brhzcl_NEW(const RegistrationSessions& sessions, QWidget* parent = nullptr,
                               bool autoCallNextPatient = false);
};
