#include "app/TFrmXT_Message.h"
#include "login/ProgramSettings.h"
#include "common/WsParams.h"
#include "app/AppShared.h"
#include "db/DbSession.h"
#include "db/DbError.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/RtfCodec.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

}  // namespace

TFrmXT_Message::TFrmXT_Message(DbSession& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmXT_Message"));
    setWindowTitle(QStringLiteral("系统消息提示"));
    resize(720, 520);

    ComKS = new TExpandComboBox(this);
    ComKS->setObjectName(QStringLiteral("ComKS"));
    cdSfgq = new QCheckBox(QStringLiteral("过期消息"), this);
    cdSfgq->setObjectName(QStringLiteral("cdSfgq"));
    ckbQYFBRQ = new QCheckBox(QStringLiteral("分布日期"), this);
    ckbQYFBRQ->setObjectName(QStringLiteral("ckbQYFBRQ"));
    StartDate = new QDateEdit(this);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    StartDate->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    StartDate->setCalendarPopup(true);
    EndDate = new QDateEdit(this);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    EndDate->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    EndDate->setCalendarPopup(true);
    cbbXXLX = new TExpandComboBox(this);
    cbbXXLX->setObjectName(QStringLiteral("cbbXXLX"));
    cbbXXLX->addItems({QStringLiteral("全部"), QStringLiteral("通知"), QStringLiteral("消息")});
    cbbXXLX->Values = {QStringLiteral("-1"), QStringLiteral("1"), QStringLiteral("0")};
    cbbXXLX->setVisible(false);
    BtnExit = new QPushButton(QStringLiteral("关闭(&C)"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    BtnExit->setAutoDefault(false);
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("发布科室"), this));
    top->addWidget(ComKS);
    top->addWidget(cdSfgq);
    top->addWidget(ckbQYFBRQ);
    top->addWidget(StartDate);
    top->addWidget(EndDate);
    top->addWidget(cbbXXLX);
    top->addStretch();
    top->addWidget(BtnExit);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(RichEdit1);

    connect(BtnExit, &QPushButton::clicked, this, &QDialog::accept);
    connect(ComKS, &QComboBox::currentIndexChanged, this, &TFrmXT_Message::reload);
    connect(StartDate, &QDateEdit::dateChanged, this, &TFrmXT_Message::reload);
    connect(EndDate, &QDateEdit::dateChanged, this, &TFrmXT_Message::reload);
    connect(cdSfgq, &QCheckBox::clicked, this, &TFrmXT_Message::reload);
    connect(ckbQYFBRQ, &QCheckBox::clicked, this, [this](bool on) {
        StartDate->setEnabled(on);
        EndDate->setEnabled(on);
        reload();
    });
    connect(cbbXXLX, &QComboBox::currentIndexChanged, this, &TFrmXT_Message::kindChanged);
}

MessageKinds TFrmXT_Message::kinds() const
{
    const QString v = cbbXXLX->currentValue();
    if (v == QLatin1String("-1"))
        return MessageKinds::All;
    if (v == QLatin1String("0"))
        return MessageKinds::Messages;
    return MessageKinds::Notices;
}

void TFrmXT_Message::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_shown || e->spontaneous())
        return;
    m_shown = true;
    m_loading = true;
    const QDate today = ServerNow().date();
    m_today = today.toString(QStringLiteral("yyyyMMdd"));
    cdSfgq->setChecked(false);
    ckbQYFBRQ->setChecked(false);
    StartDate->setDate(today.addDays(-7));
    EndDate->setDate(today);
    StartDate->setEnabled(false);
    EndDate->setEnabled(false);
    cbbXXLX->selectValue(QStringLiteral("1"));
    if (WsParams.PlatformMessagesShown) {
        cbbXXLX->setVisible(true);
        cbbXXLX->selectValue(QStringLiteral("-1"));
    }
    m_formattedBodies = WsParams.FormattedMessageBodies;

    ComKS->clear();
    ComKS->Values.clear();
    ComKS->addItem(QStringLiteral("--全部--"));
    ComKS->Values << QStringLiteral("0");
    QFont font(QStringLiteral("宋体"), 11);
    QColor colour(Qt::black);
    try {
        for (const PublishingDept& d : LoadPublishingDepts(m_db, Program().SystemCode, Login().CurDeptNo, kinds())) {
            ComKS->addItem(d.name);
            ComKS->Values << d.code;
        }
        const MessageFontSetting setting = LoadMessageFontSetting(m_db);
        colour = ColorByName(setting.colorName);
        font = ApplyFontSetting(font, setting.fontSpec);
        m_newestFirst = MessagesNewestFirst(m_db);
    } catch (const DbError& err) {
        qWarning().noquote() << "message list:" << err.text();
    }
    ComKS->setCurrentIndex(0);
    RichEdit1->setFont(font);
    QPalette p = RichEdit1->palette();
    p.setColor(QPalette::Text, colour);
    RichEdit1->setPalette(p);
    m_loading = false;
    LoadMessages(false);
}

void TFrmXT_Message::reload()
{
    if (!m_loading)
        LoadMessages(cdSfgq->isChecked());
}

void TFrmXT_Message::kindChanged()
{
    // A change of the kind lists the current messages, whatever "过期消息" shows.
    if (!m_loading)
        LoadMessages(false);
}

void TFrmXT_Message::LoadMessages(bool expired)
{
    RichEdit1->clear();
    MessageFilter filter;
    filter.expired = expired;
    filter.kinds = kinds();
    filter.publisher = ComKS->currentValue();
    filter.byDate = ckbQYFBRQ->isChecked();
    filter.from = StartDate->date();
    filter.to = EndDate->date();
    filter.newestFirst = m_newestFirst;
    QList<SystemMessage> rows;
    try {
        rows = ::LoadMessages(m_db, Program().SystemCode, Login().CurDeptNo, m_today, filter);
    } catch (const DbError& err) {
        qWarning().noquote() << "message list:" << err.text();
    }
    RichEdit1->setReadOnly(false);
    QTextCursor c(RichEdit1->document());
    const QFont paneFont = RichEdit1->font();
    QTextCharFormat plain;
    plain.setFont(paneFont);
    QTextCharFormat title = plain;
    title.setForeground(QColor(Qt::blue));
    title.setFontPointSize(paneFont.pointSizeF() + 1);
    bool first = true;
    auto line = [&](const QString& text, const QTextCharFormat& f) {
        if (!first)
            c.insertBlock(QTextBlockFormat(), f);
        first = false;
        c.insertText(text, f);
    };
    for (const SystemMessage& m : rows) {
        line(m.TITLE0, title);
        line(QStringLiteral("发布科室:") + m.CZYBM0, plain);
        line(m.XXNR00, plain);
        if (!m.XXNR01.isEmpty()) {
            if (m_formattedBodies) {
                QTextDocument body;
                RtfToDocument(m.XXNR01, body);
                c.insertBlock(QTextBlockFormat(), plain);
                c.insertFragment(QTextDocumentFragment(&body));
            } else {
                for (const QString& l : RtfToPlainText(m.XXNR01).split(u'\n'))
                    line(l, plain);
            }
        }
        line(m.FOOTER, plain);
        line(QString(73, u'-'), plain);
    }
    RichEdit1->moveCursor(QTextCursor::Start);
    RichEdit1->setReadOnly(true);
}

QString TFrmXT_Message::PaneText() const
{
    return RichEdit1->toPlainText();
}
