#pragma once
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

// The browser inside the web-page window (TFrmYS_OSZJYY): the program installs a web view
// at start (webview/); without one, a plain view names the address it was asked to show.
// Tests install a view of their own that records the address and can report a failed load,
// so no test fetches a page.
class IWebPageView {
public:
    virtual ~IWebPageView() = default;
    virtual QWidget* widget() = 0;
    virtual void navigate(const QUrl& url) = 0;
    // Set by the window: called with the error's text when a page cannot be shown.
    std::function<void(const QString& error)> onLoadError;
};

using WebPageViewFactory = std::function<std::unique_ptr<IWebPageView>(QWidget* parent)>;
// Installs the factory (an empty one restores the plain view); returns the one before.
WebPageViewFactory SetWebPageViewFactory(WebPageViewFactory factory);
std::unique_ptr<IWebPageView> CreateWebPageView(QWidget* parent);

// The address a page is opened with: the text as typed by the service (its values may carry
// blanks, "&" inside a value already encoded, or Chinese text), with what a URL cannot hold
// percent-encoded; an empty text is the blank page. Invalid: the error's text in error.
QUrl WebPageAddress(const QString& text, QString* error = nullptr);
