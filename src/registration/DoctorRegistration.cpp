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

bool brghclReadCard(QString& patientId)
{
    QString cardNo, faceNo;
    int empNo = 0;
    return ReadICCard(QStringLiteral("1"), cardNo, empNo, patientId, faceNo);
}

int promptBytes(QChar c)
{
    return c.unicode() < 0x80 ? 1 : 2;
}

// Amounts in general decimal form without trailing zeros.
QString brghclAmount(Money m)
{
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
    Label_tsxx1 = new QLabel(line1, this);
    Label_tsxx1->setObjectName(QStringLiteral("Label_tsxx1"));
    Label_tsxx2 = new QLabel(line2, this);
    Label_tsxx2->setObjectName(QStringLiteral("Label_tsxx2"));
    Label_ask = new QLabel(this);
    Label_ask->setObjectName(QStringLiteral("Label_ask"));
    for (QLabel* l : {Label_tsxx1, Label_tsxx2, Label_ask})
        l->setFont(big);
    btn_OK = new QPushButton(QStringLiteral("确定"), this);
    btn_OK->setObjectName(QStringLiteral("btn_OK"));
    btn_cancel = new QPushButton(QStringLiteral("否"), this);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    DBG_GHXX = new QTableWidget(0, 5, this);
    DBG_GHXX->setObjectName(QStringLiteral("DBG_GHXX"));
    DBG_GHXX->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_GHXX->setHorizontalHeaderLabels({QStringLiteral("挂号号"), QStringLiteral("挂号类别"), QStringLiteral("挂号日期"),
                                         QStringLiteral("挂号操作"), QStringLiteral("接诊日期")});
    const bool ask = m_mode == QLatin1String("ASK");
    Label_ask->setVisible(ask);
    btn_cancel->setVisible(ask);
    if (ask) {
        Label_ask->setText(QStringLiteral("是否重新挂号?"));
        btn_OK->setText(QStringLiteral("是"));
    }
    DBG_GHXX->setVisible(showList);
    if (showList) {
        for (const QStringList& row : ValidRegistrationRows(db, patient)) {
            const int r = DBG_GHXX->rowCount();
            DBG_GHXX->insertRow(r);
            for (int c = 0; c < 5; ++c)
                DBG_GHXX->setItem(r, c, new QTableWidgetItem(row.value(c)));
        }
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_OK);
    buttons->addWidget(btn_cancel);
    buttons->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Label_tsxx1);
    main->addWidget(Label_tsxx2);
    main->addWidget(Label_ask);
    main->addWidget(DBG_GHXX);
    main->addLayout(buttons);
    resize(520, showList ? 400 : (ask ? 289 : 241));
    connect(btn_OK, &QPushButton::clicked, this, [this] {
        m_result = QStringLiteral("Y");
        close();
    });
    connect(btn_cancel, &QPushButton::clicked, this, [this] {
        m_result = QStringLiteral("N");
        close();
    });
    m_timer = NewTickSource(this);
    connect(m_timer, &TickSource::tick, this, &TFrm_BRGHCL_DZTTS::Tick);
    if (m_mode == QLatin1String("TIME"))
        m_timer->start(1000);
    btn_OK->setFocus();
}

void TFrm_BRGHCL_DZTTS::Tick()
{
    m_timer->stop();
    --m_countDown;
    btn_OK->setText(QStringLiteral("确定(") + QString::number(m_countDown) + u')');
    if (m_countDown <= 0) {
        btn_OK->click();
        return;
    }
    m_timer->start(1000);
}

void TFrm_BRGHCL_DZTTS::closeEvent(QCloseEvent* e)
{
    // Closing an "ASK" dialog by its close box answers no; closing any other answers yes.
    const bool no = m_result == QLatin1String("N") && m_mode == QLatin1String("ASK");
    setResult(no ? QDialog::Rejected : QDialog::Accepted);
    QDialog::done(result());
    e->accept();
}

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
    CmbGHLB = new QComboBox(this);
    CmbGHLB->setObjectName(QStringLiteral("CmbGHLB"));
    CmbGHLB->installEventFilter(this);
    CmbYxjb = new QComboBox(this);
    CmbYxjb->setObjectName(QStringLiteral("CmbYxjb"));
    CmbYxjb->setVisible(false);
    Edtxm = brghclField(this, "Edtxm");
    Edtxb = brghclField(this, "Edtxb");
    UMEdtCsrq = brghclField(this, "UMEdtCsrq");
    EdtFb = brghclField(this, "EdtFb");
    EdtZYE = brghclField(this, "EdtZYE");
    EdtKYJE = brghclField(this, "EdtKYJE");
    ChkBoxLnyd = new QCheckBox(QStringLiteral("老年优待"), this);
    ChkBoxLnyd->setObjectName(QStringLiteral("ChkBoxLnyd"));
    ChkBoxLnyd->setVisible(false);
    L_GHJE = new QLabel(this);
    L_GHJE->setObjectName(QStringLiteral("L_GHJE"));
    L_GHJE->setVisible(false);
    btn_GHCL = new QPushButton(QStringLiteral("挂号"), this);
    btn_GHCL->setObjectName(QStringLiteral("btn_GHCL"));
    T_Clear_Brxx = NewTickSource(this);
    connect(T_Clear_Brxx, &TickSource::tick, this, &TFrmYs_BRGHCL::BalanceTick);

    auto* form = new QGridLayout;
    auto add = [&](int row, int col, const char* caption, QWidget* w) {
        form->addWidget(new QLabel(QString::fromUtf8(caption), this), row, col * 2);
        form->addWidget(w, row, col * 2 + 1);
    };
    add(0, 0, "挂号类别", CmbGHLB);
    add(1, 0, "姓名", Edtxm);
    add(1, 1, "性别", Edtxb);
    add(2, 0, "出生日期", UMEdtCsrq);
    add(2, 1, "费别", EdtFb);
    add(3, 0, "总余额", EdtZYE);
    add(3, 1, "可用余额", EdtKYJE);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(L_GHJE);
    main->addWidget(btn_GHCL);
    connect(btn_GHCL, &QPushButton::clicked, this, &TFrmYs_BRGHCL::btn_GHCLClick);
    connect(CmbGHLB, &QComboBox::currentIndexChanged, this, [this] { CmbGHLBChange(); });
}

void TFrmYs_BRGHCL::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

bool TFrmYs_BRGHCL::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == CmbGHLB && e->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space)
            CmbGHLB->showPopup();
        // Typed characters never pick an entry.
        return !static_cast<QKeyEvent*>(e)->text().isEmpty();
    }
    return QDialog::eventFilter(watched, e);
}

DoctorRegistrationRules TFrmYs_BRGHCL::rules() const
{
    return DoctorRegistrationRules(m_db, m_registration, {Login().CurDeptNo, Login().CurEmpNo, Login().CurEmpName});
}

bool TFrmYs_BRGHCL::ShowLargePrompt(const QString& text1, const QString& text2, const QString& mode, bool showList)
{
    auto* d = new TFrm_BRGHCL_DZTTS(m_db, text1, text2, mode, showList, m_patient, this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    m_proceed = RunModal(d) == QDialog::Accepted;
    return m_proceed;
}

void TFrmYs_BRGHCL::ClearPatient()
{
    m_patient = 0;
    for (QLineEdit* e : {Edtxm, Edtxb, UMEdtCsrq, EdtFb, EdtZYE, EdtKYJE})
        e->clear();
    ChkBoxLnyd->setChecked(false);
    m_recordNo.clear();
    m_birth.clear();
    T_Clear_Brxx->stop();
}

void TFrmYs_BRGHCL::FormShow()
{
    m_previewPatient = 0;
    m_session = 0;
    ClearPatient();
    DoctorRegistrationRules desk = rules();
    {
        const QSignalBlocker block(CmbGHLB);
        CmbGHLB->clear();
        for (const auto& [name, code] : desk.CategoryChoices())
            CmbGHLB->addItem(name, code);
        CmbYxjb->clear();
        for (const auto& [name, code] : ReadPriorities(m_db))
            CmbYxjb->addItem(name, code);
        CmbYxjb->setCurrentIndex(CmbYxjb->count() > 0 ? 0 : -1);
    }
    if (CmbGHLB->count() == 0) {
        ShowLargePrompt(QStringLiteral("医生挂号类别定义有误"), QStringLiteral("本界面不能进行操作,行将关闭！"),
                        QStringLiteral("MSG"), false);
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    {
        const QSignalBlocker block(CmbGHLB);
        const int preferred = CmbGHLB->findData(QString::number(WsParams.DefaultGhlbBh));
        CmbGHLB->setCurrentIndex(preferred >= 0 ? preferred : 0);
        if (CmbGHLB->currentIndex() == 0 && CmbGHLB->currentText().contains(u'急')) {
            const int emergency = CmbGHLB->findData(QString::number(WsParams.DefaultEmergencyGhlbBh));
            CmbGHLB->setCurrentIndex(emergency >= 0 ? emergency : 0);
        }
    }
    // Today's session still running: the doctor's own, else the department's.
    const bool ownCategory = !WsParams.YS_YSSFXZGHLB;
    const auto running =
        desk.FindRunningSession(ownCategory ? std::optional<QString>(CmbGHLB->currentData().toString()) : std::nullopt);
    if (running) {
        m_session = running->id;
        const QSignalBlocker block(CmbGHLB);
        CmbGHLB->setCurrentIndex(CmbGHLB->findData(running->category));
    }
    CmbGHLB->setEnabled(!(m_session > 0 && CmbGHLB->currentIndex() >= 0 && ownCategory));
}

bool TFrmYs_BRGHCL::computeFee(qint64 patient, bool elderly, qint64 session, int doctor)
{
    m_fee = Money();
    m_cash = Money();
    m_feeOk = CalcRegFee(CmbGHLB->currentData().toString(), QStringLiteral("0"),
                         elderly ? QStringLiteral("Y") : QStringLiteral("N"), QStringLiteral("N"), Login().CurDeptNo,
                         DbId(patient), m_fee, m_cash, doctor, DbId(session));
    return m_feeOk;
}

void TFrmYs_BRGHCL::showFee()
{
    L_GHJE->setVisible(true);
    L_GHJE->setText(QStringLiteral("挂号费用:") + brghclAmount(m_fee) + QStringLiteral("元"));
}

void TFrmYs_BRGHCL::CmbGHLBChange()
{
    if (CmbGHLB->count() == 0 || m_previewPatient <= 0 || CmbGHLB->currentIndex() < 0)
        return;
    computeFee(m_previewPatient, ChkBoxLnyd->isChecked(), m_session > 0 ? m_session : 0,
               m_session > 0 ? Login().CurEmpNo : 0);
    showFee();
}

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

void TFrmYs_BRGHCL::btn_GHCLClick()
{
    ClearPatient();
    m_feeOk = false;
    // A registration needs a category; the list may hold none chosen after opening.
    if (CmbGHLB->currentIndex() < 0) {
        ShowLargePrompt(QStringLiteral("请选择挂号类别"), QString(), QStringLiteral("MSG"), false);
        return;
    }
    const bool elderlyForFee = ChkBoxLnyd->isChecked();
    QString patientText;
    if (!m_readCard || !m_readCard(patientText))
        return;
    const qint64 patient = patientText.trimmed().toLongLong();
    if (!showCardPatient(patient))
        return;
    const bool inSession = m_session > 0;
    computeFee(patient, elderlyForFee, inSession ? m_session : 0, inSession ? Login().CurEmpNo : 0);
    showFee();
    if (!m_feeOk) {
        ShowLargePrompt(QStringLiteral("获取挂号金额有误,"), QStringLiteral("请重新选挂号类别！"), QStringLiteral("MSG"), false);
        return;
    }
    if (!confirmHeldRegistrations(patient))
        return;
    if (!CheckRegistrationLimit(patient))
        return;
    registerPatient(patient, elderlyForFee);
}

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
        if (p->inpatient && desk.SystemParameter("YS_ZYBRSFXZMZJZ", "Y") == QLatin1String("Y")) {
            ClearPatient();
            ShowLargePrompt(QStringLiteral("该病人为住院病人,"), QStringLiteral("不能在门诊就诊！"), QStringLiteral("MSG"),
                            false);
            return false;
        }
        m_patient = patient;
        ChkBoxLnyd->setChecked(p->elderly);
        Edtxm->setText(p->name);
        Edtxb->setText(p->sex);
        UMEdtCsrq->setText(p->birth);
        EdtFb->setText(p->feeClass);
        EdtZYE->setText(p->balance);
        EdtKYJE->setText(p->available);
        m_recordNo = p->recordNo;
        m_birth = p->birth;
        if (m_previewPatient == 0 && p->ownFeeClass)
            m_previewPatient = patient;
        return true;
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return false;
    }
}

bool TFrmYs_BRGHCL::confirmHeldRegistrations(qint64 patient)
{
    const bool ownHospital = WsParams.YS_SFYXSYKYGHH == QLatin1String("N");
    try {
        DoctorRegistrationRules desk = rules();
        if (!desk.HasPreRegistration(patient, m_session, ownHospital)) {
            ShowLargePrompt(QStringLiteral("不能挂号"), QStringLiteral("在本科室没有预挂号过！"), QStringLiteral("MSG"), false);
            return false;
        }
        const HeldQuestion question =
            QuestionForHeld(desk.ReadHeldRegistrations(patient, ownHospital), WsParams.YS_GHSFTSYXGH, Edtxm->text());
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
    DoctorRegistrationInput in;
    in.patient = patient;
    in.session = m_session;
    in.category = CmbGHLB->currentText();
    in.priority = CmbYxjb->currentText();
    in.elderly = ChkBoxLnyd->isChecked();
    in.recordNo = m_recordNo;
    in.name = Edtxm->text();
    in.sex = Edtxb->text();
    in.birth = m_birth;
    in.feeClass = EdtFb->text();
    in.fee = m_fee;
    in.cash = m_cash;
    DoctorRegistrationRules desk = rules();
    const DoctorRegistrationOutcome outcome = desk.Register(in);
    if (!outcome.done) {
        const auto [line1, line2] = SplitPromptBytes(outcome.userMessage);
        ShowLargePrompt(QStringLiteral("错误:") + line1, line2, QStringLiteral("MSG"), false);
        return;
    }
    m_lastNumber = outcome.number;
    computeFee(patient, elderlyForFee, 0, 0);
    showFee();
    ShowLargePrompt(QStringLiteral("挂号成功!挂号号为:") + outcome.number,
                    QStringLiteral("挂号金额: ") + brghclAmount(m_fee) + QStringLiteral(" 元 !"), QStringLiteral("TIME"),
                    false);
    m_ticks = 1;
    T_Clear_Brxx->start(1000);
    BalanceTick();
    if (desk.SystemParameter("YS_BRGHCLGHHSFZJJH", "N") == QLatin1String("Y"))
        callNextPatient();
}

void TFrmYs_BRGHCL::BalanceTick()
{
    const int before = m_ticks++;
    if (before == 1 && m_patient > 0) {
        try {
            if (const auto balances = rules().ReadBalances(m_patient)) {
                EdtZYE->setText(balances->first);
                EdtKYJE->setText(balances->second);
            }
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
    }
    if (m_ticks > 5)
        ClearPatient();
}

void TFrmYs_BRGHCL::callNextPatient()
{
    try {
        rules().CallNextPatient();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}
