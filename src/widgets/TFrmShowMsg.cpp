/*
 * Shows a message in a tool window that stays on top and closes itself after Seconds ticks. The
 * opener sets the text, then start() zeroes the counter and arms the timer; tick() counts, shows
 * the count and either arms the timer again or closes.
 */
#include "widgets/TFrmShowMsg.h"
#include "core/TickSource.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFrmShowMsg::TFrmShowMsg(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmShowMsg"));
    setWindowTitle(QStringLiteral("提示"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing also deletes the window, so a pointer the opener keeps is dead once the countdown
    // ends.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("mmo1"));
    m_memo->setReadOnly(true);
    m_memo->setFrameShape(QFrame::NoFrame);
    m_memo->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_memo, 1);
    m_seconds = new QLabel(this);
    m_seconds->setObjectName(QStringLiteral("pnl1"));
    m_seconds->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_seconds);
    resize(300, 160);
    m_timer = NewTickSource(this);
    m_timer->setObjectName(QStringLiteral("tmr1"));
    connect(m_timer, &TickSource::tick, this, &TFrmShowMsg::tick);
}

void TFrmShowMsg::setText(const QString& text)
{
    m_memo->setPlainText(text);
}

QString TFrmShowMsg::text() const
{
    return m_memo->toPlainText();
}

void TFrmShowMsg::start()
{
    m_elapsed = 0;
    m_seconds->clear();
    m_timer->start(1000);
}

void TFrmShowMsg::tick()
{
    // Stopped first and restarted only below the limit: ticks 1 to 9 arm the next second, while
    // tick 10 closes with no timer left running.
    m_timer->stop();
    ++m_elapsed;
    m_seconds->setText(QString::number(m_elapsed) + QStringLiteral("秒"));
    if (m_elapsed >= Seconds)
        close();
    else
        m_timer->start(1000);
}

void TFrmShowMsg::closeEvent(QCloseEvent* e)
{
    m_timer->stop();
    QWidget::closeEvent(e);
}
