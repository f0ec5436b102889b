#include "webview/WebKnowledgeView.h"
#include "knowledge/KnowledgeView.h"

#include <QCoreApplication>
#include <QWebEngineView>

#include <unistd.h>

namespace {

class WebKnowledgeView : public IKnowledgeView {
public:
    explicit WebKnowledgeView(QWidget* parent) : m_view(new QWebEngineView(parent))
    {
        m_view->setObjectName(QStringLiteral("wbZskVer"));
    }
    QWidget* widget() override { return m_view; }
    void navigate(const QUrl& url) override
    {
        m_shown = true;
        m_view->load(url);
    }
    bool hasDocument() const override { return m_shown; }

private:
    QWebEngineView* m_view;
    bool m_shown = false;
};

}  // namespace

void PrepareWebEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void InstallWebKnowledgeView()
{
    SetKnowledgeViewFactory([](QWidget* parent) { return std::make_unique<WebKnowledgeView>(parent); });
}
