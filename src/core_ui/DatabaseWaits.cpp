#include "core_ui/DatabaseWaits.h"

#include "db/DbSession.h"
#include "core_ui/MainFrame.h"

#include <QGuiApplication>
#include <QStatusBar>
#include <QThread>
#include <QWidget>
#include <memory>

QString DatabaseWaitText()
{
    return QStringLiteral("正在等待数据库服务器答复，请稍候……");
}

void ShowDatabaseWaits()
{
    // The hint the wait covered, given back when it is over.
    auto before = std::make_shared<QString>();
    DbSession::setWaitWatcher([before](bool waiting) {
        // Only the windows' own thread may touch the cursor and the bar.
        if (!qApp || QThread::currentThread() != qApp->thread())
            return;
        if (waiting) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            *before = MainStatusPanel(MainPanel::Hint);
            SetMainStatusPanel(MainPanel::Hint, DatabaseWaitText());
            // The event loop waits with the statement: the bar is painted now, not later.
            if (QWidget* frame = MainFrame() ? MainFrame()->FrameWidget() : nullptr)
                for (QStatusBar* bar : frame->findChildren<QStatusBar*>())
                    bar->repaint();
            return;
        }
        QGuiApplication::restoreOverrideCursor();
        if (MainStatusPanel(MainPanel::Hint) == DatabaseWaitText())
            SetMainStatusPanel(MainPanel::Hint, *before);
    });
}
