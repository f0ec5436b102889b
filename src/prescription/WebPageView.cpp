#include "prescription/WebPageView.h"

#include <QLabel>

namespace {

WebPageViewFactory& WpvFactory()
{
    static WebPageViewFactory f;
    return f;
}

// Without a web view the page cannot be rendered: its address is shown instead.
class PlainWebPageView : public IWebPageView {
public:
    explicit PlainWebPageView(QWidget* parent) : m_label(new QLabel(parent))
    {
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setWordWrap(true);
        m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    QWidget* widget() override { return m_label; }
    void navigate(const QUrl& url) override { m_label->setText(url.toDisplayString()); }

private:
    QLabel* m_label;
};

}  // namespace

WebPageViewFactory SetWebPageViewFactory(WebPageViewFactory f)
{
    std::swap(WpvFactory(), f);
    return f;
}

std::unique_ptr<IWebPageView> CreateWebPageView(QWidget* parent)
{
    if (WpvFactory())
        return WpvFactory()(parent);
    return std::make_unique<PlainWebPageView>(parent);
}

QUrl WebPageAddress(const QString& text, QString* error)
{
    const QString address = text.trimmed();
    if (address.isEmpty())
        return QUrl(QStringLiteral("about:blank"));
    if (address.startsWith(u'/'))
        return QUrl::fromLocalFile(address);
    // Tolerant parsing keeps the "%xx" the service wrote and encodes blanks, non-ASCII and
    // the other characters a URL cannot carry as they are.
    QUrl url(address, QUrl::TolerantMode);
    if (url.isValid() && url.scheme().isEmpty())
        url = QUrl(QStringLiteral("http://") + address, QUrl::TolerantMode);
    if (!url.isValid()) {
        if (error)
            *error = url.errorString();
        return {};
    }
    return url;
}
