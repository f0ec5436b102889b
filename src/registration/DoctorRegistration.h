#pragma once
#include "core/Money.h"
#include "registration/DoctorRegistrationRules.h"
#include "registration/RegistrationSessions.h"

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class TickSource;

// The text the registration-limit check shows for a refusal of sf_ys_ghxz00: the piece
// after "ORA-20010:" (from the tenth character when it does not occur) up to the next
// "ORA"; "具体原因请点击 详细情况 进行查看！" when that piece is empty or no "ORA" follows.
QString RegistrationLimitText(const QString& error);
// The two lines of the procedure's message as the large prompt shows them: the first 20
// bytes and bytes 21 to 120 (a Chinese character two bytes, never cut in half).
std::pair<QString, QString> SplitPromptBytes(const QString& text);

// "大字体提示": two lines in large type; "MSG" (and "ABORT") a message, "ASK" the question
// "是否重新挂号?" with 是/否, "TIME" a notice that confirms itself after five seconds;
// optionally the patient's valid registrations under it.
class TFrm_BRGHCL_DZTTS : public QDialog {
    Q_OBJECT
public:
    TFrm_BRGHCL_DZTTS(DbSession& db, const QString& line1, const QString& line2, const QString& mode, bool showList,
                      qint64 patient, QWidget* parent = nullptr);

    // One step of the count-down ("TIME").
    void Tick();
    QString Result() const { return m_result; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    // The widgets, by the object names tests find them by.
    struct Ui {
        QLabel* Label_tsxx1 = nullptr;
        QLabel* Label_tsxx2 = nullptr;
        QLabel* Label_ask = nullptr;
        QPushButton* btn_OK = nullptr;
        QPushButton* btn_cancel = nullptr;
        QTableWidget* DBG_GHXX = nullptr;
    } ui;
    QString m_mode;
    QString m_result = QStringLiteral("N");
    int m_countDown = 5;
    TickSource* m_timer = nullptr;
};

// "病人挂号处理": the doctor registers a further visit for a card patient who holds a valid
// registration in the login department, in the doctor's current session when there is
// one; the new registration's queue entry is closed at once, and on request the next
// waiting patient is called.
class TFrmYs_BRGHCL : public QDialog {
    Q_OBJECT
public:
    // Reads a patient card: true with the patient id text (ReadICCard("1", …)).
    using CardReader = std::function<bool(QString& patientId)>;
    explicit TFrmYs_BRGHCL(const RegistrationSessions& sessions, QWidget* parent = nullptr);
    void SetCardReader(CardReader reader) { m_readCard = std::move(reader); }

    void FormShow();
    void btn_GHCLClick();
    void CmbGHLBChange();
    void ClearPatient();
    // One step of the balance timer.
    void BalanceTick();
    // True when the prompt was confirmed.
    bool ShowLargePrompt(const QString& text1, const QString& text2, const QString& mode, bool showList);
    bool CheckRegistrationLimit(qint64 patient);

    qint64 SessionId() const { return m_session; }
    qint64 PatientId() const { return m_patient; }
    Money Fee() const { return m_fee; }
    QString LastRegistration() const { return m_lastNumber; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The widgets, by the object names tests find them by, and the balance timer.
    struct Ui {
        QComboBox* CmbGHLB = nullptr;
        QComboBox* CmbYxjb = nullptr;
        QLineEdit* Edtxm = nullptr;
        QLineEdit* Edtxb = nullptr;
        QLineEdit* UMEdtCsrq = nullptr;
        QLineEdit* EdtFb = nullptr;
        QLineEdit* EdtZYE = nullptr;
        QLineEdit* EdtKYJE = nullptr;
        QCheckBox* ChkBoxLnyd = nullptr;
        QLabel* L_GHJE = nullptr;
        QPushButton* btn_GHCL = nullptr;
        TickSource* T_Clear_Brxx = nullptr;
    } ui;
    DoctorRegistrationRules rules() const;
    bool computeFee(qint64 patient, bool elderly, qint64 session, int doctor);
    void showFee();
    // The steps of the registration: the card patient shown (false after a refusal), the
    // held registrations asked about, the registration with its outcome shown.
    bool showCardPatient(qint64 patient);
    bool confirmHeldRegistrations(qint64 patient);
    void registerPatient(qint64 patient, bool elderlyForFee);
    void callNextPatient();

    DbSession& m_db;
    TStoredProc& m_registration;  // SP_SF_BRGHXX
    CardReader m_readCard;
    qint64 m_patient = 0;
    qint64 m_previewPatient = 0;
    qint64 m_session = 0;
    Money m_fee, m_cash;
    bool m_feeOk = false;
    int m_ticks = 0;
    bool m_proceed = false;
    bool m_shown = false;
    QString m_recordNo, m_birth, m_lastNumber;
};
