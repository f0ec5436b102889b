#include "app/TFrmUserMessage.h"
#include "app/MainWindow.h"
#include "db/DbSession.h"
#include "db/DbError.h"
#include "login/Session.h"
#include "core/TickSource.h"
#include "widgets/RtfCodec.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QPointer<TFrmUserMessage> g_instance;
}  // namespace

TFrmUserMessage* TFrmUserMessage::Instance(DbSession& journal)
{
    if (!g_instance)
        g_instance = new TFrmUserMessage(frmMain);
    g_instance->m_journal = &journal;
    return g_instance;
}

TFrmUserMessage* TFrmUserMessage::Existing()
{
    return g_instance;
}

TFrmUserMessage::TFrmUserMessage(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmUserMessage"));
    setWindowTitle(QStringLiteral("系统消息"));
    resize(320, 220);

    LblTitle = new QLabel(this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    LblSender = new QLabel(this);
    LblSender->setObjectName(QStringLiteral("LblSender"));
    redtMSG = new QTextEdit(this);
    redtMSG->setObjectName(QStringLiteral("redtMSG"));
    redtMSG->setReadOnly(true);
    ImgClose = new QToolButton(this);
    ImgClose->setObjectName(QStringLiteral("ImgClose"));
    ImgClose->setText(QStringLiteral("×"));
    ImgClose->setToolTip(QStringLiteral("关闭"));
    ImgNext = new QToolButton(this);
    ImgNext->setObjectName(QStringLiteral("ImgNext"));
    ImgNext->setText(QStringLiteral("下一条"));
    ImgNextDisable = new QToolButton(this);
    ImgNextDisable->setObjectName(QStringLiteral("ImgNextDisable"));
    ImgNextDisable->setText(QStringLiteral("下一条"));
    ImgNextDisable->setEnabled(false);
    ImgNextDisable->hide();

    auto* head = new QHBoxLayout;
    head->addWidget(LblTitle, 1);
    head->addWidget(ImgClose);
    auto* foot = new QHBoxLayout;
    foot->addWidget(LblSender, 1);
    foot->addWidget(ImgNext);
    foot->addWidget(ImgNextDisable);
    auto* box = new QVBoxLayout(this);
    box->addLayout(head);
    box->addWidget(redtMSG, 1);
    box->addLayout(foot);

    connect(ImgClose, &QToolButton::clicked, this, &TFrmUserMessage::CloseClick);
    connect(ImgNext, &QToolButton::clicked, this, &TFrmUserMessage::ShowOneMessage);

    // The indicator in the main window: a doctor without a system tray sees it too.
    TrayIcon = new QToolButton(mainWindow ? mainWindow : this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setText(QStringLiteral("系统消息"));
    TrayIcon->setToolTip(QStringLiteral("系统消息"));
    TrayIcon->setAutoRaise(true);
    TrayIcon->hide();
    if (mainWindow)
        if (auto* bar = mainWindow->findChild<QStatusBar*>(QStringLiteral("SBar")))
            bar->addPermanentWidget(TrayIcon);
    connect(TrayIcon, &QToolButton::clicked, this, &TFrmUserMessage::TrayIconDblClick);

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation), this);
        m_tray->setToolTip(QStringLiteral("系统消息"));
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::DoubleClick)
                TrayIconDblClick();
        });
    }
    TrayAnimation = NewTickSource(this);
    TrayAnimation->setObjectName(QStringLiteral("TrayAnimation"));
    connect(TrayAnimation, &TickSource::tick, this, &TFrmUserMessage::animate);
}

bool TFrmUserMessage::TrayAnimating() const
{
    return TrayAnimation->isActive();
}

void TFrmUserMessage::setActive(bool on)
{
    m_active = on;
    TrayIcon->setVisible(on);
    if (m_tray)
        m_tray->setVisible(on);
    if (on) {
        if (!TrayAnimation->isActive())
            TrayAnimation->start(400);
    } else {
        stopAnimation();
    }
}

void TFrmUserMessage::stopAnimation()
{
    TrayAnimation->stop();
    m_blink = false;
    TrayIcon->setStyleSheet(QString());
}

void TFrmUserMessage::animate()
{
    m_blink = !m_blink;
    TrayIcon->setStyleSheet(m_blink ? QStringLiteral("color: red; font-weight: bold") : QString());
}

void TFrmUserMessage::SetMessages(const QList<UserMessage>& rows)
{
    m_rows = rows;
    m_next = 0;
    // A poll while the window is open starts its count again with the new rows, so that
    // "next" walks them (the count of the earlier rows would stop it, or run past them).
    if (isVisible()) {
        m_left = int(rows.size());
        ImgNext->setVisible(m_left > 0);
        ImgNextDisable->setVisible(m_left <= 0);
    }
    setActive(!rows.isEmpty());
}

void TFrmUserMessage::TrayIconDblClick()
{
    adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        // The corner above the task bar: the available area leaves the task bar out.
        const QRect area = s->availableGeometry();
        move(area.right() - width() + 1, area.bottom() - height() + 1);
    }
    LblTitle->setText(Login().CurEmpName + QStringLiteral("（") + Login().CurCardNo + QStringLiteral("），您好"));
    show();
    raise();
    m_left = int(m_rows.size()) - m_next;
    ShowOneMessage();
    stopAnimation();
}

void TFrmUserMessage::ShowOneMessage()
{
    if (m_left <= 0 || m_next >= m_rows.size()) {
        ImgNext->hide();
        ImgNextDisable->show();
        stopAnimation();
        return;
    }
    if (m_left > 1) {
        ImgNext->show();
        ImgNextDisable->hide();
    } else {
        ImgNext->hide();
        ImgNextDisable->show();
        stopAnimation();
    }
    const UserMessage& m = m_rows.at(m_next);
    LblSender->setText(m.CZYKSM + QStringLiteral("    ") + m.CZRQ00);
    try {
        if (!m_journal || !m_journal->isOpen())
            throw DbError(QStringLiteral("没有日志连接"));
        // Read is read once it is journalled: a message that cannot be journalled is
        // not shown, so it comes again at the next poll.
        WriteMessageRead(*m_journal, m, Login().CurDeptNo, Login().CurEmpNo);
    } catch (const DbError& e) {
        qWarning().noquote() << "message read journal:" << e.text();
        redtMSG->clear();
        return;
    }
    redtMSG->setReadOnly(false);
    redtMSG->clear();
    QTextCursor c(redtMSG->document());
    QTextCharFormat nine;
    nine.setFontPointSize(9);
    c.insertText(m.XXNR00, nine);
    if (!m.XXNR01.isEmpty()) {
        QTextDocument body;
        RtfToDocument(m.XXNR01, body);
        c.insertBlock();
        c.insertFragment(QTextDocumentFragment(&body));
    }
    redtMSG->moveCursor(QTextCursor::Start);
    redtMSG->setReadOnly(true);
    ++m_next;
    --m_left;
}

void TFrmUserMessage::CloseClick()
{
    m_rows.clear();
    m_next = 0;
    hide();
}
