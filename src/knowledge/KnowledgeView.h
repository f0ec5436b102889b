#pragma once
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

// The view that shows a knowledge-base document (".mht" web archives): the program
// installs a web view at start (webview/); without one, a plain view names the document.
// Tests install a view of their own that records what it is asked to show.
class IKnowledgeView {
public:
    virtual ~IKnowledgeView() = default;
    virtual QWidget* widget() = 0;
    // "about:blank" or a local file.
    virtual void navigate(const QUrl& url) = 0;
    // Whether it has been asked to show anything yet.
    virtual bool hasDocument() const = 0;
};

using KnowledgeViewFactory = std::function<std::unique_ptr<IKnowledgeView>(QWidget* parent)>;
// Installs the factory (an empty one restores the plain view); returns the one before.
KnowledgeViewFactory SetKnowledgeViewFactory(KnowledgeViewFactory factory);
std::unique_ptr<IKnowledgeView> CreateKnowledgeView(QWidget* parent);
