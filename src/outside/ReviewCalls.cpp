#include "outside/ReviewCalls.h"
#include "outside/OutsideLibrary.h"

#include "login/MessageBoxes.h"
#include "core/TickSource.h"

#include <QDir>
#include <QEventLoop>
#include <QHash>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// What one call and the save waiting for it share. The waiting side clears loop before
// its loop goes; the call's thread only posts to it while holding the mutex.
struct ReviewCallState {
    std::mutex m;
    QEventLoop* loop = nullptr;
    bool done = false;
    bool failed = false;
    QString error;
};

// The calls running, by service.
std::mutex g_runningMutex;
std::condition_variable g_runningChanged;
QHash<QString, int>& RunningCalls()
{
    static QHash<QString, int> running;
    return running;
}

}  // namespace

bool ReviewServiceBusy(const QString& service)
{
    std::lock_guard<std::mutex> lock(g_runningMutex);
    return RunningCalls().value(service) > 0;
}

ReviewWait RunReviewCall(const QString& service, std::function<void()> call, int seconds)
{
    auto state = std::make_shared<ReviewCallState>();
    {
        std::lock_guard<std::mutex> lock(g_runningMutex);
        if (RunningCalls().value(service) > 0)
            return ReviewWait::NoAnswer;
        ++RunningCalls()[service];
    }
    std::thread([state, service, call = std::move(call)]() mutable {
        try {
            call();
        } catch (const OutsideLibraryError& e) {
            state->failed = true;
            state->error = e.text();
        } catch (const std::exception& e) {
            state->failed = true;
            state->error = QString::fromUtf8(e.what());
        } catch (...) {
            state->failed = true;
        }
        // What the call holds (its library among it) goes before the service is free, and
        // the service is free before the save hears the answer.
        call = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_runningMutex);
            if (--RunningCalls()[service] <= 0)
                RunningCalls().remove(service);
            g_runningChanged.notify_all();
        }
        std::lock_guard<std::mutex> lock(state->m);
        state->done = true;
        if (state->loop)
            QMetaObject::invokeMethod(state->loop, "quit", Qt::QueuedConnection);
    }).detach();

    QEventLoop loop;
    std::unique_ptr<TickSource> clock(NewTickSource(nullptr));
    int ticks = 0;
    QObject::connect(clock.get(), &TickSource::tick, &loop, [&] {
        if (++ticks >= seconds)
            loop.quit();
    });
    {
        std::lock_guard<std::mutex> lock(state->m);
        state->loop = &loop;
    }
    bool done = false;
    {
        std::lock_guard<std::mutex> lock(state->m);
        done = state->done;
    }
    if (!done) {
        clock->start(1000);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        clock->stop();
    }
    std::lock_guard<std::mutex> lock(state->m);
    state->loop = nullptr;
    if (!state->done)
        return ReviewWait::NoAnswer;
    if (state->failed)
        throw OutsideCallError(state->error.isEmpty() ? service : state->error);
    return ReviewWait::Answered;
}

bool WaitForReviewCalls(int milliseconds)
{
    std::unique_lock<std::mutex> lock(g_runningMutex);
    return g_runningChanged.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                     [] { return RunningCalls().isEmpty(); });
}

QString ReviewExchangeFolder()
{
    // QTemporaryDir makes the folder with mode 0700 under a random name; it goes with the
    // program.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/mzys-review-XXXXXX"));
    return folder.isValid() ? folder.path() : QString();
}

bool AskSaveWithoutReview(const QString& serviceText, const QString& caption, int seconds)
{
    const QString text =
        serviceText + QStringLiteral("在") + QString::number(seconds) + QStringLiteral("秒内没有应答,是否继续保存?");
    return MessageBoxes().question(text, caption, false, IMessageBoxes::No) == IMessageBoxes::Yes;
}
