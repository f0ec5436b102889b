#pragma once
#include "core_ui/BaseWindows.h"
#include "registration/AppointmentDesk.h"

#include <functional>
#include <vector>

class DbSession;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class TDbGridEhFilter;
class TInputEditBDE;

// "预约挂号管理": the doctor books patients into numbered slots of his own coming
// schedules of the login department. The card (or, when configured, a name picked in the
// booking dialog) gives the patient; the booking dialog TfrmYs_yybrgh takes the slot.
class TFrmYYGH : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TFrmYYGH(DbSession& db, QWidget* parent = nullptr);

    // How the desk reads a card: true with the card number, the patient and the card's
    // face number. The program reads it with ReadICCard("1", …).
    using CardReader = std::function<bool(QString& cardNo, QString& patientId, QString& faceNo)>;
    void SetCardReader(CardReader reader) { m_readCard = std::move(reader); }

    // False when the window cannot work (WsParams.YY_YYSFXMID 0): the warning is shown
    // and the window closes.
    bool FormShow();
    void LoadSchedules();
    bool RICKSpBtnClick();
    void DJSpbtnClick();
    void BDKDJSpbtnClick();
    void WLDJSpbtnClick();
    // The doctor's introduction (Success false) or "登记成功" (Success true).
    void ShowInfoPanel(bool Success);

    const std::vector<DeskSchedule>& Schedules() const { return m_rows; }
    const DeskAppointment& Appointment() const { return m_appointment; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildFilters();
    void buildGrid();
    void buildMessagePanel();
    void layOut();
    void wireEvents();
    DbSession& m_db;
    const DeskSchedule* currentRow() const;
    void rowChosen();
    void book(const QString& cardMode);
    void updateWebButton();

    DeskAppointment m_appointment;
    std::vector<DeskSchedule> m_rows;
    CardReader m_readCard;
    TDbGridEhFilter* m_filter = nullptr;
    QString m_webAddress;
    QString m_browser;
    QString m_ssid;
    bool m_shown = false;

    // The widgets, by the object names tests find them by.
    struct Ui {
        QPushButton* RICKSpBtn = nullptr;
        QPushButton* DJSpbtn = nullptr;
        QPushButton* BDKDJSpbtn = nullptr;
        QPushButton* WLDJSpbtn = nullptr;
        QPushButton* Delspbtn = nullptr;
        QPushButton* CancleSpBtn = nullptr;
        QPushButton* BGSpbtn = nullptr;
        QPushButton* ExitSpBtn = nullptr;
        QDateEdit* bsSkinDateEdit1 = nullptr;
        QDateEdit* bsSkinDateEdit2 = nullptr;
        QLineEdit* edtYYKS = nullptr;
        QLineEdit* edtYYYS = nullptr;
        TInputEditBDE* InpGHLB = nullptr;
        QTableWidget* DBGrid1 = nullptr;
        QLabel* lblCount = nullptr;
        QFrame* Panel5 = nullptr;
        QLabel* LblTitle = nullptr;
        QLabel* LblMessage = nullptr;
        QToolButton* ImgClose = nullptr;
    } ui;
};
