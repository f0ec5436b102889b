/*
 * Shows a small non-modal window with a text and closes it after a countdown.
 * ShowTimedPromptWindow creates it and calls start, which fills, places and shows it before
 * starting the one-second tick; each tick updates the title until the count is used up. Closing
 * hides the window, and hideEvent then stops the tick.
 */
#include "core_ui/TimedPrompt.h"
#include "core/TickSource.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("友情提示 ");
}

TFrmMsgBox::TFrmMsgBox(QWidget* mainForm) : QDialog(mainForm), mmo1(new QTextEdit(this)), tmr1(NewTickSource(this))
{
    setObjectName(QStringLiteral("FrmMsgBox"));
    setWindowTitle(QStringLiteral("友情提示"));
    // A tool window stays above the main window without asking for the focus.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setModal(false);
    resize(300, 150);

    mmo1->setObjectName(QStringLiteral("mmo1"));
    mmo1->setReadOnly(true);
    mmo1->setFrameShape(QFrame::NoFrame);
    mmo1->setFocusPolicy(Qt::NoFocus);
    QPalette pal = mmo1->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Inactive, QPalette::Window));
    mmo1->setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mmo1);

    connect(tmr1, &TickSource::tick, this, &TFrmMsgBox::tmr1Timer);
}

void TFrmMsgBox::start(const QString& text, const QString& position, int seconds)
{
    mmo1->setPlainText(text);
    // setAlignment acts on the selected paragraphs, so all text is selected to centre each line,
    // and the selection is then cleared.
    mmo1->selectAll();
    mmo1->setAlignment(Qt::AlignCenter);
    QTextCursor c = mmo1->textCursor();
    c.clearSelection();
    mmo1->setTextCursor(c);
    place(position);
    show();
    // The frame is known only once the window is shown; the corner is the frame's.
    place(position);
    // Zero or negative seconds count as 1.
    FCountdown = qMax(seconds, 1);
    tmr1->start(1000);
}

void TFrmMsgBox::place(const QString& position)
{
    QWidget* main = parentWidget();
    QRect area;
    if (main)
        area = QRect(main->mapToGlobal(QPoint(0, 0)), main->size());
    else if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    else
        return;
    const QSize frame = frameGeometry().size();
    // QRect::right() is left + width - 1, hence the + 1: an area from 0 with width 1000 and a
    // frame of 300 gives x = 999 + 1 - 300 = 700.
    if (position == QStringLiteral("1") && main)
        move(area.right() + 1 - frame.width(), area.bottom() + 1 - frame.height());
    else
        move(area.left() + (area.width() - frame.width()) / 2, area.top() + (area.height() - frame.height()) / 2);
}

void TFrmMsgBox::showEvent(QShowEvent* e)
{
    setWindowTitle(kCaption);
    QDialog::showEvent(e);
}

void TFrmMsgBox::hideEvent(QHideEvent* e)
{
    // A window-system hide (the main window minimised) is no close: the countdown goes on.
    if (!e->spontaneous())
        tmr1->stop();
    QDialog::hideEvent(e);
}

void TFrmMsgBox::tmr1Timer()
{
    // The count is shown before it drops: 2 seconds give the titles 2, 1 and 0 on three ticks, and
    // the third closes the window.
    setWindowTitle(kCaption + QString::number(FCountdown) + QStringLiteral(" 秒"));
    if (FCountdown > 0) {
        --FCountdown;
        return;
    }
    close();
}

TFrmMsgBox* ShowTimedPromptWindow(QWidget* mainForm, const QString& text, const QString& position, int seconds)
{
    if (text.isEmpty())
        return nullptr;
    auto* prompt = new TFrmMsgBox(mainForm);
    // Without a parent nothing else would delete the window; with one, it stays a hidden child
    // after closing until the parent is destroyed.
    if (!mainForm)
        prompt->setAttribute(Qt::WA_DeleteOnClose);
    prompt->start(text, position, seconds);
    return prompt;
}
