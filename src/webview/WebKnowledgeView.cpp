/*
 * Puts Qt WebEngine behind the two view interfaces, IKnowledgeView and IWebPageView, so that their
 * users need not know the engine. PrepareWebEngine has to run before the application object is
 * created; the two install functions register factories that build a view for a given parent.
 */
#include "webview/WebKnowledgeView.h"
#include "knowledge/KnowledgeView.h"
#include "prescription/WebPageView.h"

#include <QCoreApplication>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

namespace {

class WebKnowledgeView : public IKnowledgeView {
public:
    // The parent widget owns the web view; the wrapper only keeps a pointer and never deletes it.
    explicit WebKnowledgeView(QWidget* parent) : m_view(new QWebEngineView(parent))
    {
        m_view->setObjectName(QStringLiteral("wbZskVer"));
    }
    QWidget* widget() override { return m_view; }
    void navigate(const QUrl& url) override
    {
        // Set when a page is requested, not when it has loaded, so hasDocument() is true even if
        // the load fails later.
        m_shown = true;
        m_view->load(url);
    }
    bool hasDocument() const override { return m_shown; }

private:
    QWebEngineView* m_view;
    bool m_shown = false;
};

class WebPageView : public IWebPageView {
public:
    explicit WebPageView(QWidget* parent) : m_view(new QWebEngineView(parent))
    {
        // onLoadError is looked up at the moment of failure, so it may be set after construction
        // or left empty. With m_view as context the connection ends when the view is destroyed.
        QObject::connect(m_view->page(), &QWebEnginePage::loadingChanged, m_view,
                         [this](const QWebEngineLoadingInfo& info) {
                             if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && onLoadError)
                                 onLoadError(info.errorString());
                         });
    }
    QWidget* widget() override { return m_view; }
    void navigate(const QUrl& url) override { m_view->load(url); }

private:
    QWebEngineView* m_view;
};

}  // namespace

void PrepareWebEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A value already in the environment is left alone, whatever it is; only a root process
    // without one gets the default.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void InstallWebKnowledgeView()
{
    SetKnowledgeViewFactory([](QWidget* parent) { return std::make_unique<WebKnowledgeView>(parent); });
}

void InstallWebPageView()
{
    SetWebPageViewFactory([](QWidget* parent) { return std::make_unique<WebPageView>(parent); });
}
