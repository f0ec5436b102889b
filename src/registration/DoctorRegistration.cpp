#include "registration/DoctorRegistration.h"
#include "registration/ColumnText.h"

#include "common/Checks.h"
#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core/TickSource.h"
#include "db/UnitOfWork.h"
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
using registration::text;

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
        auto q = db.exec(
            QStringLiteral("select G.GHH000,L.LBMC00,G.GHRQ00||' '||SUBSTR(G.GHSJ00,1,5) GHRQSJ,G.GHYXM0,G.JZRQ00 "
                           "from VW_YS_YXGH00 g,BM_GHLBB0 L where BRID00=? AND G.GHLB00=L.LBBH00 order by G.GHH000"),
            {patient});
        while (q.next()) {
            const int r = DBG_GHXX->rowCount();
            DBG_GHXX->insertRow(r);
            for (int c = 0; c < 5; ++c)
                DBG_GHXX->setItem(r, c, new QTableWidgetItem(text(q.value(c))));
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

QString TFrmYs_BRGHCL::systemParameter(const char* name, const char* fallback)
{
    const QVariant v = m_db.scalar(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00=?"),
                                           {QString::fromLatin1(name)});
    return v.isNull() ? QString::fromLatin1(fallback) : v.toString().trimmed();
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
    DbSession& db = m_db;
    const QStringList allowed = db.scalar(QStringLiteral("select sf_ys_ghxz00(?,?,0)"),
                                          {Login().CurDeptNo, Login().CurEmpNo})
                                    .toString()
                                    .split(u',', Qt::SkipEmptyParts);
    {
        const QSignalBlocker block(CmbGHLB);
        CmbGHLB->clear();
        auto rows = db.exec(QStringLiteral("select LBBH00,LBMC00 from VW_BM_GHLBB0 "
                                           "where LBBH00 = any(cast(? as numeric[])) order by LBBH00"),
                            {SqlArrayValue(allowed)});
        while (rows.next())
            CmbGHLB->addItem(text(rows.value(1)), text(rows.value(0)));
        CmbYxjb->clear();
        auto kinds = db.exec(QStringLiteral("select HZLBMC,HZLB00 from BM_HZLB00 order by HZLB00"));
        while (kinds.next())
            CmbYxjb->addItem(text(kinds.value(0)), text(kinds.value(1)));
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
    for (const char* kind : {"0", "1"}) {
        const bool doctor = kind[0] == '0';
        QString sql = QStringLiteral("select GHHBID,GHLBBH from sf_ysghhb where GHKSBH=? and PBLX00=? ");
        QVariantList values{Login().CurDeptNo, QString::fromLatin1(kind)};
        if (doctor) {
            sql += QStringLiteral(" and GHYSBH=? ");
            values << Login().CurEmpNo;
        }
        if (ownCategory) {
            sql += QStringLiteral(" and GHLBBH=? ");
            values << NumberOrNull(CmbGHLB->currentData().toString());
        }
        sql += QStringLiteral(" and GHMZSJ=to_char(localtimestamp,'YYYYMMDD')::bpchar "
                              "and GHJSSJ>=to_char(localtimestamp,'HH24:MI:SS')::bpchar order by GHJSSJ");
        auto q = db.exec(sql, values);
        if (q.next()) {
            m_session = q.value(0).toLongLong();
            const QSignalBlocker block(CmbGHLB);
            CmbGHLB->setCurrentIndex(CmbGHLB->findData(text(q.value(1))));
            break;
        }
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
        m_db.scalar(QStringLiteral("select sf_ys_ghxz00(?,?,?)"),
                            {Login().CurDeptNo, Login().CurEmpNo, patient});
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
    const QString noCard1 = QStringLiteral("此卡记录不存在"), noCard2 = QStringLiteral("是否把卡插反或非本院卡！");
    if (patient <= 0) {
        ShowLargePrompt(noCard1, noCard2, QStringLiteral("MSG"), false);
        return;
    }
    DbSession& db = m_db;
    try {
        auto p = db.exec(QStringLiteral("select * from vw_ys_brxxb0 where BRID00=?"), {patient});
        if (!p.next()) {
            ClearPatient();
            ShowLargePrompt(noCard1, noCard2, QStringLiteral("MSG"), false);
            return;
        }
        if (text(p.value(QStringLiteral("ZYZT00"))) == QLatin1String("1") &&
            systemParameter("YS_ZYBRSFXZMZJZ", "Y") == QLatin1String("Y")) {
            ClearPatient();
            ShowLargePrompt(QStringLiteral("该病人为住院病人,"), QStringLiteral("不能在门诊就诊！"), QStringLiteral("MSG"),
                            false);
            return;
        }
        m_patient = patient;
        ChkBoxLnyd->setChecked(p.indexOf(QStringLiteral("SFYD00")) >= 0 &&
                               text(p.value(QStringLiteral("SFYD00"))) == QLatin1String("1"));
        Edtxm->setText(text(p.value(QStringLiteral("BRXM00"))));
        Edtxb->setText(text(p.value(QStringLiteral("BRXB00"))));
        UMEdtCsrq->setText(text(p.value(QStringLiteral("BRCSRQ"))));
        EdtFb->setText(text(p.value(QStringLiteral("FBMC00"))));
        EdtZYE->setText(text(p.value(QStringLiteral("ZYE000"))));
        EdtKYJE->setText(text(p.value(QStringLiteral("KYJE00"))));
        m_recordNo = text(p.value(QStringLiteral("BRBLH0")));
        m_birth = text(p.value(QStringLiteral("BRCSRQ")));
        if (m_previewPatient == 0 && text(p.value(QStringLiteral("FBBH00"))) == QLatin1String("1"))
            m_previewPatient = patient;
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    const bool inSession = m_session > 0;
    computeFee(patient, elderlyForFee, inSession ? m_session : 0, inSession ? Login().CurEmpNo : 0);
    showFee();
    if (!m_feeOk) {
        ShowLargePrompt(QStringLiteral("获取挂号金额有误,"), QStringLiteral("请重新选挂号类别！"), QStringLiteral("MSG"), false);
        return;
    }
    const bool ownHospital = !WsParams.YS_SFYXSYKYGHH;
    try {
        QString pre = QStringLiteral("select a.GHH000 from VW_YS_YXGH00_YS a,SF_BRXXB0 b where a.BRID00=? and a.GHKS00=? "
                                     "and ((a.JZYS00=?) or (a.JZYS00=0)) and a.GHID00=b.GHID00 "
                                     "and (b.GHHBID=? or ?=0)");
        QVariantList values{patient, Login().CurDeptNo, Login().CurEmpNo, m_session, m_session};
        if (ownHospital) {
            pre += QStringLiteral(" and exists (select 1 from bm_bmbm00 where yyid00=a.ghyyid and bmbh00=?)");
            values << Login().CurDeptNo;
        }
        if (db.exec(pre + QStringLiteral(" order by a.ghh000 desc"), values).isEmpty()) {
            ShowLargePrompt(QStringLiteral("不能挂号"), QStringLiteral("在本科室没有预挂号过！"), QStringLiteral("MSG"), false);
            return;
        }
        const QString shared = WsParams.YS_BRJZSYXSYGXGHDKS;
        QString existing = QStringLiteral("select * from VW_YS_YXGH00_YS a where (BRID00=?) and ghlb00<>-99999 "
                                          "and ((?='N') or ((a.JZYS00=?) or (a.JZYS00=0)) or "
                                          "(a.GHKS00=? and strpos(';'||?||';',';'||a.GHKS00::text||';')>0))");
        QVariantList ev{patient, shared, Login().CurEmpNo, Login().CurDeptNo, shared};
        if (WsParams.YS_BRXXB0_QYJZHZ) {
            existing += QStringLiteral(" and GHKS00=? and ((JZYS00=?) or (JZYS00=0))");
            ev << Login().CurDeptNo << Login().CurEmpNo;
        }
        if (ownHospital) {
            existing += QStringLiteral(" and exists (select 1 from bm_bmbm00 where yyid00=a.ghyyid and bmbh00=?)");
            ev << Login().CurDeptNo;
        }
        auto rows = db.exec(existing + QStringLiteral(" order by ghh000 desc"), ev);
        if (!rows.isEmpty()) {
            QString deptName, list;
            int paid = 0;
            while (rows.next()) {
                if (deptName.isEmpty() || text(rows.value(QStringLiteral("GHKS00"))) == QString::number(Login().CurDeptNo))
                    deptName = text(rows.value(QStringLiteral("GHKSMC")));
                if (rows.money(QStringLiteral("GHJE00")) > Money())
                    ++paid;
            }
            if (rows.size() == 1) {
                rows.first();
                list = text(rows.value(QStringLiteral("GHRQ00"))) + text(rows.value(QStringLiteral("GHKSMC")));
            } else {
                QStringList pairs;
                auto d = db.exec(QStringLiteral("select distinct GHRQ00,GHKSMC from (") + existing +
                                     QStringLiteral(") t order by GHRQ00"),
                                 ev);
                while (d.next())
                    pairs << text(d.value(0)) + text(d.value(1));
                list = pairs.join(QStringLiteral("、"));
            }
            const QString mode = WsParams.YS_GHSFTSYXGH;
            const QString who = QStringLiteral("病人 ") + Edtxm->text().trimmed();
            if (mode == QLatin1String("M")) {
                if (paid == 0 && !ShowLargePrompt(who + QStringLiteral(" 已挂免费号:"), deptName, QStringLiteral("ASK"), true))
                    return;
            } else if (mode == QLatin1String("Y")) {
                if (!ShowLargePrompt(who + QStringLiteral(" 已有挂号:"), list, QStringLiteral("ASK"), true))
                    return;
            } else if (mode != QLatin1String("N")) {
                return;
            }
        }
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (!CheckRegistrationLimit(patient))
        return;

    TStoredProc& sp = m_registration;
    QString userMsg, systemMsg, number;
    bool failed = false;
    try {
        UnitOfWork work(db);
        sp.setParam(QStringLiteral("AS_BRBLH0"), m_recordNo);
        sp.setParam(QStringLiteral("AS_YBGHH0"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AS_GHLBMC"), CmbGHLB->currentText());
        sp.setParam(QStringLiteral("AD_BRID00"), patient);
        sp.setParam(QStringLiteral("AS_SFCZ00"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AS_XM0000"), Edtxm->text());
        sp.setParam(QStringLiteral("AS_XB0000"), Edtxb->text());
        sp.setParam(QStringLiteral("AS_CSRQ00"), m_birth);
        sp.setParam(QStringLiteral("AS_FBMC00"), EdtFb->text());
        sp.setParam(QStringLiteral("AS_GFZH00"), QStringLiteral(" "));
        sp.setParam(QStringLiteral("AS_BRDH00"), QVariant());
        sp.setParam(QStringLiteral("AS_BRHYZK"), QVariant());
        sp.setParam(QStringLiteral("AD_GHY000"), Login().CurEmpNo);
        sp.setParam(QStringLiteral("AS_GHYXM0"), Login().CurEmpName);
        sp.setParam(QStringLiteral("AD_CZYKS0"), Login().CurDeptNo);
        sp.setParam(QStringLiteral("AD_GHKS00"), Login().CurDeptNo);
        sp.setParam(QStringLiteral("AD_JZYS00"), Login().CurEmpNo);
        sp.setParam(QStringLiteral("AS_JZYSXM"), Login().CurEmpName);
        sp.setParam(QStringLiteral("AD_GHHBID"), m_session);
        sp.setParam(QStringLiteral("AS_YJJXH0"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AS_FPXH00"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AD_GHF000"), m_fee.toDb());
        sp.setParam(QStringLiteral("AD_GRZHZF"), 0);
        sp.setParam(QStringLiteral("AD_TCJJZF"), 0);
        sp.setParam(QStringLiteral("AD_ZFJE00"), m_cash.toDb());
        sp.setParam(QStringLiteral("AS_ZPZH00"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AS_YBID00"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AS_YBKH00"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AS_GHRQ00"), QString());
        sp.setParam(QStringLiteral("AS_SFYYGH"), QStringLiteral("N"));
        sp.setParam(QStringLiteral("AS_CZBZ00"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AS_SFSBLF"), QStringLiteral("N"));
        sp.setParam(QStringLiteral("AS_BRZY00"), QString());
        sp.setParam(QStringLiteral("AS_BRMZ00"), QString());
        sp.setParam(QStringLiteral("AS_BRZJLX"), QStringLiteral("身份证"));
        sp.setParam(QStringLiteral("AS_BRZJBH"), QVariant());
        sp.setParam(QStringLiteral("AS_TYDWMC"), QVariant());
        sp.setParam(QStringLiteral("AS_SFNLYD"), ChkBoxLnyd->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
        sp.setParam(QStringLiteral("AS_HZLB00"), CmbYxjb->currentText().trimmed());
        sp.setParam(QStringLiteral("AS_ICKH00"), QVariant());
        sp.setParam(QStringLiteral("AS_BRJTDZ"), QString());
        sp.setParam(QStringLiteral("AS_GHH000"), QString());
        sp.setParam(QStringLiteral("AS_JZSJ00"), QVariant());
        sp.setParam(QStringLiteral("AS_ZSQGFF"), QStringLiteral("N"));
        sp.setParam(QStringLiteral("as_SFZJDK"), QStringLiteral("N"));
        sp.setParam(QStringLiteral("as_SFZZ00"), QString());
        sp.ExecProc(db);
        userMsg = sp.ParamByName(QStringLiteral("AS_YHMSG0")).asString();
        systemMsg = sp.ParamByName(QStringLiteral("AS_SYSMSG")).asString();
        if (!userMsg.isEmpty() || !systemMsg.isEmpty()) {
            failed = true;
        } else {
            number = sp.ParamByName(QStringLiteral("AS_GHH000")).asString().trimmed();
            // The new visit counts as seen: its queue entry is closed with it.
            db.exec(QStringLiteral("update SF_HZBR00 set HZZT00='3',YZRQ00=to_char(localtimestamp,'YYYYMMDD'),"
                                   "YZSJ00=to_char(localtimestamp,'HH24:MI:SS') where GHH000=?"),
                    {number});
            work.commit();
        }
    } catch (const DbError&) {
        failed = true;
        userMsg.clear();
    }
    if (failed) {
        const auto [line1, line2] = SplitPromptBytes(userMsg);
        ShowLargePrompt(QStringLiteral("错误:") + line1, line2, QStringLiteral("MSG"), false);
        return;
    }
    m_lastNumber = number;
    computeFee(patient, elderlyForFee, 0, 0);
    showFee();
    ShowLargePrompt(QStringLiteral("挂号成功!挂号号为:") + number,
                    QStringLiteral("挂号金额: ") + brghclAmount(m_fee) + QStringLiteral(" 元 !"), QStringLiteral("TIME"),
                    false);
    m_ticks = 1;
    T_Clear_Brxx->start(1000);
    BalanceTick();
    if (systemParameter("YS_BRGHCLGHHSFZJJH", "N") == QLatin1String("Y"))
        callNextPatient();
}

void TFrmYs_BRGHCL::BalanceTick()
{
    const int before = m_ticks++;
    if (before == 1 && m_patient > 0) {
        try {
            auto p = m_db.exec(QStringLiteral("select ZYE000,KYJE00 from vw_ys_brxxb0 where BRID00=?"), {m_patient});
            if (p.next()) {
                EdtZYE->setText(text(p.value(0)));
                EdtKYJE->setText(text(p.value(1)));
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
    DbSession& db = m_db;
    try {
        QString sql;
        const QVariantList values{Login().CurDeptNo, Login().CurEmpNo};
        // Patients of 80 years or more first, the oldest first, when so configured.
        const QString age = QStringLiteral("(case when b.BRCSRQ ~ '^[0-9]{8}$' then extract(year from "
                                           "age(current_date,to_date(b.BRCSRQ,'YYYYMMDD'))) else 0 end)");
        if (systemParameter("HS_NLBSYXCL", "N") == QLatin1String("Y"))
            sql = QStringLiteral("select h.ID0000 from vw_ys_hzbr00 h left join BM_BRXXB0 b on b.BRID00=h.BRID00 "
                                 "where h.jzks00=? and h.jzys00=? and h.dlxh00>0 and h.HZZT00='0' order by case when ") +
                  age + QStringLiteral(">=80 then 0 else 1 end,case when ") + age +
                  QStringLiteral(">=80 then b.BRCSRQ end,h.dlxh00");
        else
            sql = QStringLiteral("select ID0000 from vw_ys_hzbr00 where jzks00=? and jzys00=? and dlxh00>0 "
                                 "and HZZT00='0' order by dlxh00");
        auto q = db.exec(sql, values);
        if (!q.next())
            return;
        UnitOfWork work(db);
        db.exec(QStringLiteral("select SP_YS_CZJZCL(?,?,?,?,?,?,?)"),
                {q.value(0), Login().CurEmpNo, Login().CurDeptNo, 4, Login().CurEmpNo, QStringLiteral("N"), 0});
        work.commit();
    } catch (const DbError& e) {
        RollbackQuietly(db);
        ShowDBError(windowTitle(), e);
    }
}
