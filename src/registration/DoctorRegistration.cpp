/*
 * Registers the patient whose card is read at the doctor's desk, and provides the large-type
 * prompt that reports or asks along the way. FormShow fills the categories and finds a running
 * session; after that each click on the button runs one chain: read the card, show the patient,
 * compute the fee, ask about registrations already held, check the limit, register. A step that
 * fails ends the chain. The database rules sit in DoctorRegistrationRules, while the window
 * carries the patient, session and fee from step to step in its members. After a success a timer
 * refreshes the balances once and then clears the patient.
 */
#include "registration/DoctorRegistration.h"
#include "registration/RegistrationDeskStore.h"

#include "common/Checks.h"
#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core/TickSource.h"
#include "core_ui/ModalDialogs.h"
#include "outside/CardReading.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Only the patient id is passed on; the card number, employee number and face number that the
// reader also fills are dropped. The window holds this function in m_readCard.
bool brghclReadCard(QString& patientId)
{
    QString cardNo, faceNo;
    int empNo = 0;
    return ReadICCard(QStringLiteral("1"), cardNo, empNo, patientId, faceNo);
}

// Counts as a double-byte character set would: one for ASCII, two for anything else. A character
// outside the basic plane arrives as two QChars and so counts four.
int promptBytes(QChar c)
{
    return c.unicode() < 0x80 ? 1 : 2;
}

// Amounts in general decimal form without trailing zeros.
QString brghclAmount(Money m)
{
    // Fifteen significant digits are what a double reliably keeps, so 12.50 shows as 12.5 and
    // 10.00 as 10.
    return QString::number(m.toDb().toDouble(), 'g', 15);
}

QLineEdit* brghclField(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}
}  // namespace

// Cuts the readable reason out of a database error. From "ORA-20010:限号已满ORA-06512: ..." it returns
// "限号已满": the text after the ten characters of the marker, up to the next "ORA". Without the
// marker the first nine characters are dropped instead, the length of a code such as "ORA-20010".
// If no further "ORA" follows, or nothing but blanks lies before it, the fallback sentence is
// returned.
QString RegistrationLimitText(const QString& error)
{
    const QString fallback = QStringLiteral("具体原因请点击 详细情况 进行查看！");
    const int at = int(error.indexOf(QLatin1String("ORA-20010:")));
    const QString rest = error.mid(at >= 0 ? at + 10 : 9);
    const int end = int(rest.indexOf(QLatin1String("ORA")));
    if (end < 0)
        return fallback;
    const QString piece = rest.left(end);
    return piece.trimmed().isEmpty() ? fallback : piece;
}

// Fills the first line up to 20 bytes and the second until 120 are used in total; the rest is
// dropped. Thirty Chinese characters make 60 bytes: ten go to the first line and twenty to the
// second. A double-byte character that would straddle byte 20 moves whole to the second line, and
// as the count is then past 20, nothing later can slip back into the first.
std::pair<QString, QString> SplitPromptBytes(const QString& text)
{
    QString first, second;
    int bytes = 0;
    for (QChar c : text) {
        const int n = promptBytes(c);
        if (bytes + n <= 20)
            first += c;
        else if (bytes + n <= 120)
            second += c;
        else
            break;
        bytes += n;
    }
    return {first, second};
}

// ---- the large prompt --------------------------------------------------------------------

TFrm_BRGHCL_DZTTS::TFrm_BRGHCL_DZTTS(DbSession& db, const QString& line1, const QString& line2, const QString& mode,
                                     bool showList, qint64 patient, QWidget* parent)
    : QDialog(parent), m_mode(mode.toUpper())
{
    setObjectName(QStringLiteral("Frm_BRGHCL_DZTTS"));
    setWindowTitle(QStringLiteral("大字体提示"));
    QFont big = font();
    big.setPointSize(20);
    ui.Label_tsxx1 = new QLabel(line1, this);
    ui.Label_tsxx1->setObjectName(QStringLiteral("Label_tsxx1"));
    ui.Label_tsxx2 = new QLabel(line2, this);
    ui.Label_tsxx2->setObjectName(QStringLiteral("Label_tsxx2"));
    ui.Label_ask = new QLabel(this);
    ui.Label_ask->setObjectName(QStringLiteral("Label_ask"));
    for (QLabel* l : {ui.Label_tsxx1, ui.Label_tsxx2, ui.Label_ask})
        l->setFont(big);
    ui.btn_OK = new QPushButton(QStringLiteral("确定"), this);
    ui.btn_OK->setObjectName(QStringLiteral("btn_OK"));
    ui.btn_cancel = new QPushButton(QStringLiteral("否"), this);
    ui.btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    ui.DBG_GHXX = new QTableWidget(0, 5, this);
    ui.DBG_GHXX->setObjectName(QStringLiteral("DBG_GHXX"));
    ui.DBG_GHXX->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.DBG_GHXX->setHorizontalHeaderLabels({QStringLiteral("挂号号"), QStringLiteral("挂号类别"),
                                            QStringLiteral("挂号日期"), QStringLiteral("挂号操作"),
                                            QStringLiteral("接诊日期")});
    // m_mode was put in upper case, so callers may pass the mode in any case. Only "ASK" offers a
    // second button; in the other modes the prompt can merely be acknowledged.
    const bool ask = m_mode == QLatin1String("ASK");
    ui.Label_ask->setVisible(ask);
    ui.btn_cancel->setVisible(ask);
    if (ask) {
        ui.Label_ask->setText(QStringLiteral("是否重新挂号?"));
        ui.btn_OK->setText(QStringLiteral("是"));
    }
    ui.DBG_GHXX->setVisible(showList);
    if (showList) {
        // The read happens while the dialog is being built, so a database error leaves the
        // constructor and reaches whoever opened the prompt.
        for (const QStringList& row : ValidRegistrationRows(db, patient)) {
            const int r = ui.DBG_GHXX->rowCount();
            ui.DBG_GHXX->insertRow(r);
            for (int c = 0; c < 5; ++c)
                ui.DBG_GHXX->setItem(r, c, new QTableWidgetItem(row.value(c)));
        }
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ui.btn_OK);
    buttons->addWidget(ui.btn_cancel);
    buttons->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(ui.Label_tsxx1);
    main->addWidget(ui.Label_tsxx2);
    main->addWidget(ui.Label_ask);
    main->addWidget(ui.DBG_GHXX);
    main->addLayout(buttons);
    resize(520, showList ? 400 : (ask ? 289 : 241));
    // The buttons only note the answer and close; closeEvent turns the note into the dialog's
    // result.
    connect(ui.btn_OK, &QPushButton::clicked, this, [this] {
        m_result = QStringLiteral("Y");
        close();
    });
    connect(ui.btn_cancel, &QPushButton::clicked, this, [this] {
        m_result = QStringLiteral("N");
        close();
    });
    m_timer = NewTickSource(this);
    connect(m_timer, &TickSource::tick, this, &TFrm_BRGHCL_DZTTS::Tick);
    if (m_mode == QLatin1String("TIME"))
        m_timer->start(1000);
    ui.btn_OK->setFocus();
}

// Works as a single shot that starts itself again, so no tick can arrive while one is being
// handled. At zero it clicks the button, which makes a timeout take the same path as a user's
// confirmation.
void TFrm_BRGHCL_DZTTS::Tick()
{
    m_timer->stop();
    --m_countDown;
    ui.btn_OK->setText(QStringLiteral("确定(") + QString::number(m_countDown) + u')');
    if (m_countDown <= 0) {
        ui.btn_OK->click();
        return;
    }
    m_timer->start(1000);
}

void TFrm_BRGHCL_DZTTS::closeEvent(QCloseEvent* e)
{
    // Closing an "ASK" dialog by its close box answers no; closing any other answers yes.
    const bool no = m_result == QLatin1String("N") && m_mode == QLatin1String("ASK");
    setResult(no ? QDialog::Rejected : QDialog::Accepted);
    // The base class is named on purpose: this class's own done only calls close, which would lead
    // straight back here.
    QDialog::done(result());
    e->accept();
}

// Accept, reject and the Escape key all arrive here. The code they pass is ignored, so the result
// is decided in closeEvent alone, and Escape on a plain message still counts as accepted.
void TFrm_BRGHCL_DZTTS::done(int)
{
    close();
}

// ---- the window --------------------------------------------------------------------------

TFrmYs_BRGHCL::TFrmYs_BRGHCL(const RegistrationSessions& sessions, QWidget* parent)
    : QDialog(parent), m_db(sessions.db), m_registration(sessions.registration), m_readCard(brghclReadCard)
{
    setObjectName(QStringLiteral("FrmYs_BRGHCL"));
    setWindowTitle(QStringLiteral("病人挂号处理"));
    ui.CmbGHLB = new QComboBox(this);
    ui.CmbGHLB->setObjectName(QStringLiteral("CmbGHLB"));
    ui.CmbGHLB->installEventFilter(this);
    ui.CmbYxjb = new QComboBox(this);
    ui.CmbYxjb->setObjectName(QStringLiteral("CmbYxjb"));
    // Never shown, yet in use: FormShow selects its first entry and registerPatient passes that
    // entry's text on as the priority.
    ui.CmbYxjb->setVisible(false);
    ui.Edtxm = brghclField(this, "Edtxm");
    ui.Edtxb = brghclField(this, "Edtxb");
    ui.UMEdtCsrq = brghclField(this, "UMEdtCsrq");
    ui.EdtFb = brghclField(this, "EdtFb");
    ui.EdtZYE = brghclField(this, "EdtZYE");
    ui.EdtKYJE = brghclField(this, "EdtKYJE");
    ui.ChkBoxLnyd = new QCheckBox(QStringLiteral("老年优待"), this);
    ui.ChkBoxLnyd->setObjectName(QStringLiteral("ChkBoxLnyd"));
    ui.ChkBoxLnyd->setVisible(false);
    ui.L_GHJE = new QLabel(this);
    ui.L_GHJE->setObjectName(QStringLiteral("L_GHJE"));
    ui.L_GHJE->setVisible(false);
    ui.btn_GHCL = new QPushButton(QStringLiteral("挂号"), this);
    ui.btn_GHCL->setObjectName(QStringLiteral("btn_GHCL"));
    ui.T_Clear_Brxx = NewTickSource(this);
    connect(ui.T_Clear_Brxx, &TickSource::tick, this, &TFrmYs_BRGHCL::BalanceTick);

    auto* form = new QGridLayout;
    // Each logical column takes two grid columns, caption and field: add(1, 1, ...) puts the
    // caption in grid column 2 and the field in 3.
    auto add = [&](int row, int col, const char* caption, QWidget* w) {
        form->addWidget(new QLabel(QString::fromUtf8(caption), this), row, col * 2);
        form->addWidget(w, row, col * 2 + 1);
    };
    add(0, 0, "挂号类别", ui.CmbGHLB);
    add(1, 0, "姓名", ui.Edtxm);
    add(1, 1, "性别", ui.Edtxb);
    add(2, 0, "出生日期", ui.UMEdtCsrq);
    add(2, 1, "费别", ui.EdtFb);
    add(3, 0, "总余额", ui.EdtZYE);
    add(3, 1, "可用余额", ui.EdtKYJE);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(ui.L_GHJE);
    main->addWidget(ui.btn_GHCL);
    connect(ui.btn_GHCL, &QPushButton::clicked, this, &TFrmYs_BRGHCL::btn_GHCLClick);
    // This also fires when code changes the selection, which is why FormShow blocks the signals
    // while it fills and positions the list.
    connect(ui.CmbGHLB, &QComboBox::currentIndexChanged, this, [this] { CmbGHLBChange(); });
}

void TFrmYs_BRGHCL::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only the first show initialises the window; hiding and showing it again keeps the session
    // and the category.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

bool TFrmYs_BRGHCL::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui.CmbGHLB && e->type() == QEvent::KeyPress) {
        // Space opens the list and is then swallowed like other keys that carry text. Arrow keys
        // carry none, so they still move the selection.
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space)
            ui.CmbGHLB->showPopup();
        // Typed characters never pick an entry.
        return !static_cast<QKeyEvent*>(e)->text().isEmpty();
    }
    return QDialog::eventFilter(watched, e);
}

// Built afresh on each call, so the department and employee are those of the login at that moment.
DoctorRegistrationRules TFrmYs_BRGHCL::rules() const
{
    return DoctorRegistrationRules(m_db, m_registration, {Login().CurDeptNo, Login().CurEmpNo, Login().CurEmpName});
}

// Returns true unless an "ASK" prompt was answered with no. With showList the rows are those of
// m_patient, so the patient must have been set before. The dialog deletes itself on closing and
// must not be touched after RunModal.
bool TFrmYs_BRGHCL::ShowLargePrompt(const QString& text1, const QString& text2, const QString& mode, bool showList)
{
    auto* d = new TFrm_BRGHCL_DZTTS(m_db, text1, text2, mode, showList, m_patient, this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    m_proceed = RunModal(d) == QDialog::Accepted;
    return m_proceed;
}

// Stops the timer as well, so a clearing still due for the last patient cannot wipe the next one.
// The fee label, m_previewPatient and the session are left alone.
void TFrmYs_BRGHCL::ClearPatient()
{
    m_patient = 0;
    for (QLineEdit* e : {ui.Edtxm, ui.Edtxb, ui.UMEdtCsrq, ui.EdtFb, ui.EdtZYE, ui.EdtKYJE})
        e->clear();
    ui.ChkBoxLnyd->setChecked(false);
    m_recordNo.clear();
    m_birth.clear();
    ui.T_Clear_Brxx->stop();
}

void TFrmYs_BRGHCL::FormShow()
{
    m_previewPatient = 0;
    m_session = 0;
    ClearPatient();
    DoctorRegistrationRules desk = rules();
    {
        const QSignalBlocker block(ui.CmbGHLB);
        ui.CmbGHLB->clear();
        for (const auto& [name, code] : desk.CategoryChoices())
            ui.CmbGHLB->addItem(name, code);
        ui.CmbYxjb->clear();
        for (const auto& [name, code] : ReadPriorities(m_db))
            ui.CmbYxjb->addItem(name, code);
        ui.CmbYxjb->setCurrentIndex(ui.CmbYxjb->count() > 0 ? 0 : -1);
    }
    if (ui.CmbGHLB->count() == 0) {
        ShowLargePrompt(QStringLiteral("医生挂号类别定义有误"), QStringLiteral("本界面不能进行操作,行将关闭！"),
                        QStringLiteral("MSG"), false);
        // Queued, because this runs inside the show event: the window finishes opening first and
        // is then closed from the event loop.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    {
        const QSignalBlocker block(ui.CmbGHLB);
        // A default category missing from the list gives -1 and falls back to the first entry. If
        // the first entry ends up selected and its name contains 急, the emergency default is tried
        // next, again falling back to the first.
        const int preferred = ui.CmbGHLB->findData(QString::number(WsParams.DefaultGhlbBh));
        ui.CmbGHLB->setCurrentIndex(preferred >= 0 ? preferred : 0);
        if (ui.CmbGHLB->currentIndex() == 0 && ui.CmbGHLB->currentText().contains(u'急')) {
            const int emergency = ui.CmbGHLB->findData(QString::number(WsParams.DefaultEmergencyGhlbBh));
            ui.CmbGHLB->setCurrentIndex(emergency >= 0 ? emergency : 0);
        }
    }
    // Today's session still running: the doctor's own, else the department's.
    const bool ownCategory = !WsParams.YS_YSSFXZGHLB;
    // When the doctor is bound to a category, the search is limited to the one just selected;
    // otherwise no category is passed.
    const auto running = desk.FindRunningSession(
        ownCategory ? std::optional<QString>(ui.CmbGHLB->currentData().toString()) : std::nullopt);
    if (running) {
        m_session = running->id;
        const QSignalBlocker block(ui.CmbGHLB);
        // A session whose category is not in the list leaves nothing selected, which btn_GHCLClick
        // refuses until the user picks one.
        ui.CmbGHLB->setCurrentIndex(ui.CmbGHLB->findData(running->category));
    }
    // The category is locked only when a session is running, its category was found and
    // ownCategory holds. In the case of no selection the list must stay usable.
    ui.CmbGHLB->setEnabled(!(m_session > 0 && ui.CmbGHLB->currentIndex() >= 0 && ownCategory));
}

// Leaves its result in m_fee, m_cash and m_feeOk, which showFee and registerPatient read
// afterwards. The amounts are zeroed first so that those of an earlier patient cannot linger.
// Callers pass 0 for both session and doctor when the fee is to be computed without a session.
bool TFrmYs_BRGHCL::computeFee(qint64 patient, bool elderly, qint64 session, int doctor)
{
    m_fee = Money();
    m_cash = Money();
    m_feeOk = CalcRegFee(ui.CmbGHLB->currentData().toString(), QStringLiteral("0"),
                         elderly ? QStringLiteral("Y") : QStringLiteral("N"), QStringLiteral("N"), Login().CurDeptNo,
                         DbId(patient), m_fee, m_cash, doctor, DbId(session));
    return m_feeOk;
}

void TFrmYs_BRGHCL::showFee()
{
    ui.L_GHJE->setVisible(true);
    ui.L_GHJE->setText(QStringLiteral("挂号费用:") + brghclAmount(m_fee) + QStringLiteral("元"));
}

void TFrmYs_BRGHCL::CmbGHLBChange()
{
    // A preview needs a patient to price for, so nothing is shown until showCardPatient has
    // recorded one in m_previewPatient.
    if (ui.CmbGHLB->count() == 0 || m_previewPatient <= 0 || ui.CmbGHLB->currentIndex() < 0)
        return;
    computeFee(m_previewPatient, ui.ChkBoxLnyd->isChecked(), m_session > 0 ? m_session : 0,
               m_session > 0 ? Login().CurEmpNo : 0);
    showFee();
}

// The rule refuses by throwing, and this turns the exception into a plain no. The box shows the
// shortened reason and keeps the full error text as its detail.
bool TFrmYs_BRGHCL::CheckRegistrationLimit(qint64 patient)
{
    try {
        rules().CheckRegistrationLimit(patient);
        return true;
    } catch (const DbError& e) {
        // A plain read opens no unit of work: nothing to roll back, and another window's
        // open work must not be.
        ShowDetailMessage(QStringLiteral("提示信息"), RegistrationLimitText(e.text()), e.text());
        return false;
    }
}

// The order matters: the patient must be shown before the held registrations are asked about,
// since that question uses the name field and m_patient, and the fee must be computed before
// registerPatient copies it.
void TFrmYs_BRGHCL::btn_GHCLClick()
{
    ClearPatient();
    m_feeOk = false;
    // A registration needs a category; the list may hold none chosen after opening.
    if (ui.CmbGHLB->currentIndex() < 0) {
        ShowLargePrompt(QStringLiteral("请选择挂号类别"), QString(), QStringLiteral("MSG"), false);
        return;
    }
    const bool elderlyForFee = ui.ChkBoxLnyd->isChecked();
    QString patientText;
    if (!m_readCard || !m_readCard(patientText))
        return;
    // Text that is not a number converts to 0, which showCardPatient reports as an unknown card.
    const qint64 patient = patientText.trimmed().toLongLong();
    if (!showCardPatient(patient))
        return;
    const bool inSession = m_session > 0;
    computeFee(patient, elderlyForFee, inSession ? m_session : 0, inSession ? Login().CurEmpNo : 0);
    showFee();
    if (!m_feeOk) {
        ShowLargePrompt(QStringLiteral("获取挂号金额有误,"), QStringLiteral("请重新选挂号类别！"),
                        QStringLiteral("MSG"), false);
        return;
    }
    if (!confirmHeldRegistrations(patient))
        return;
    if (!CheckRegistrationLimit(patient))
        return;
    registerPatient(patient, elderlyForFee);
}

// Returns true only once the fields, m_patient, m_recordNo and m_birth are filled; on every other
// path a message has been shown and the caller must stop.
bool TFrmYs_BRGHCL::showCardPatient(qint64 patient)
{
    const QString noCard1 = QStringLiteral("此卡记录不存在"), noCard2 = QStringLiteral("是否把卡插反或非本院卡！");
    if (patient <= 0) {
        ShowLargePrompt(noCard1, noCard2, QStringLiteral("MSG"), false);
        return false;
    }
    try {
        DoctorRegistrationRules desk = rules();
        const std::optional<CardPatient> p = desk.ReadCardPatient(patient);
        if (!p) {
            ClearPatient();
            ShowLargePrompt(noCard1, noCard2, QStringLiteral("MSG"), false);
            return false;
        }
        // The setting is read only for an inpatient. Its value "Y", also passed as the default,
        // turns the patient away.
        if (p->inpatient && desk.SystemParameter("YS_ZYBRSFXZMZJZ", "Y") == QLatin1String("Y")) {
            ClearPatient();
            ShowLargePrompt(QStringLiteral("该病人为住院病人,"), QStringLiteral("不能在门诊就诊！"),
                            QStringLiteral("MSG"), false);
            return false;
        }
        m_patient = patient;
        ui.ChkBoxLnyd->setChecked(p->elderly);
        ui.Edtxm->setText(p->name);
        ui.Edtxb->setText(p->sex);
        ui.UMEdtCsrq->setText(p->birth);
        ui.EdtFb->setText(p->feeClass);
        ui.EdtZYE->setText(p->balance);
        ui.EdtKYJE->setText(p->available);
        m_recordNo = p->recordNo;
        m_birth = p->birth;
        // The first patient read with ownFeeClass set stays the preview patient for later category
        // changes; later cards do not replace it.
        if (m_previewPatient == 0 && p->ownFeeClass)
            m_previewPatient = patient;
        return true;
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return false;
    }
}

// Without a pre-registration the patient is refused. Otherwise QuestionForHeld decides between
// three outcomes: stop, go on without asking, or ask with the list of registrations and go on only
// after a yes.
bool TFrmYs_BRGHCL::confirmHeldRegistrations(qint64 patient)
{
    const bool ownHospital = !WsParams.YS_SFYXSYKYGHH;
    try {
        DoctorRegistrationRules desk = rules();
        if (!desk.HasPreRegistration(patient, m_session, ownHospital)) {
            ShowLargePrompt(QStringLiteral("不能挂号"), QStringLiteral("在本科室没有预挂号过！"), QStringLiteral("MSG"),
                            false);
            return false;
        }
        const HeldQuestion question =
            QuestionForHeld(desk.ReadHeldRegistrations(patient, ownHospital), WsParams.YS_GHSFTSYXGH, ui.Edtxm->text());
        if (question.stop)
            return false;
        // The prompt lists the registrations: its read fails as the checks' reads do.
        return !question.ask || ShowLargePrompt(question.line1, question.line2, QStringLiteral("ASK"), true);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return false;
    }
}

void TFrmYs_BRGHCL::registerPatient(qint64 patient, bool elderlyForFee)
{
    // Category and priority are passed as the texts shown, not as the codes stored with the
    // entries. The fee and cash are those of the last computeFee.
    DoctorRegistrationInput in;
    in.patient = patient;
    in.session = m_session;
    in.category = ui.CmbGHLB->currentText();
    in.priority = ui.CmbYxjb->currentText();
    in.elderly = ui.ChkBoxLnyd->isChecked();
    in.recordNo = m_recordNo;
    in.name = ui.Edtxm->text();
    in.sex = ui.Edtxb->text();
    in.birth = m_birth;
    in.feeClass = ui.EdtFb->text();
    in.fee = m_fee;
    in.cash = m_cash;
    DoctorRegistrationRules desk = rules();
    const DoctorRegistrationOutcome outcome = desk.Register(in);
    if (!outcome.done) {
        // The message is split before "错误:" is put in front, so the prefix comes on top of the
        // first line's 20 bytes.
        const auto [line1, line2] = SplitPromptBytes(outcome.userMessage);
        ShowLargePrompt(QStringLiteral("错误:") + line1, line2, QStringLiteral("MSG"), false);
        return;
    }
    m_lastNumber = outcome.number;
    // Must stay after Register: computeFee overwrites m_fee and m_cash. The amount in the success
    // prompt is the one computed here.
    computeFee(patient, elderlyForFee, 0, 0);
    showFee();
    ShowLargePrompt(QStringLiteral("挂号成功!挂号号为:") + outcome.number,
                    QStringLiteral("挂号金额: ") + brghclAmount(m_fee) + QStringLiteral(" 元 !"),
                    QStringLiteral("TIME"), false);
    // Starts only after the prompt has closed. The direct call sees 1, reads the balances at once
    // and leaves 2; the timer then counts 3, 4, 5 and 6, so the patient is cleared on the fourth
    // tick, about four seconds later.
    m_ticks = 1;
    ui.T_Clear_Brxx->start(1000);
    BalanceTick();
    if (desk.SystemParameter("YS_BRGHCLGHHSFZJJH", "N") == QLatin1String("Y"))
        callNextPatient();
}

void TFrmYs_BRGHCL::BalanceTick()
{
    // The counter moves on before the read, so the balances are fetched once per registration even
    // if that read fails.
    const int before = m_ticks++;
    if (before == 1 && m_patient > 0) {
        try {
            if (const auto balances = rules().ReadBalances(m_patient)) {
                ui.EdtZYE->setText(balances->first);
                ui.EdtKYJE->setText(balances->second);
            }
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
    }
    if (m_ticks > 5)
        ClearPatient();
}

// Runs after the registration has succeeded, so an error here is only shown and does not change
// that outcome.
void TFrmYs_BRGHCL::callNextPatient()
{
    try {
        rules().CallNextPatient();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}
