#include "core_ui/LongRun.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {
// A run shorter than this shows no window.
constexpr int LongRunShowAfterMs = 300;
}  // namespace

LongRun::LongRun(QWidget* parent, const QString& caption, int steps)
    : m_dialog(std::make_unique<QProgressDialog>(caption, QStringLiteral("取消"), 0, std::max(1, steps), parent))
{
    m_dialog->setObjectName(QStringLiteral("LongRunProgress"));
    m_dialog->setWindowTitle(caption);
    // While it shows, nothing else of the program takes input: the run's windows stay as
    // the run needs them.
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(LongRunShowAfterMs);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
    m_clock.start();
}

LongRun::~LongRun()
{
    m_dialog->close();
}

bool LongRun::Next(const QString& text)
{
    if (m_cancelled)
        return false;
    if (!text.isEmpty())
        m_dialog->setLabelText(text);
    m_dialog->setValue(std::min(m_done, m_dialog->maximum()));
    if (!m_dialog->isVisible() && m_clock.elapsed() >= LongRunShowAfterMs)
        m_dialog->show();
    // Until the window shows, the user's input waits for the end of the run.
    QCoreApplication::processEvents(m_dialog->isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    m_cancelled = m_dialog->wasCanceled();
    if (!m_cancelled)
        ++m_done;
    return !m_cancelled;
}
