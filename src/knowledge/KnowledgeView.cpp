/*
 * Creates document views through one process-wide factory, falling back to a label that shows the
 * file's path while no factory is installed. A newly installed factory affects only views created
 * afterwards.
 */
#include "knowledge/KnowledgeView.h"

#include <QLabel>

namespace {

KnowledgeViewFactory& factory()
{
    // Built on first use, so a factory can be installed even during static initialisation.
    static KnowledgeViewFactory f;
    return f;
}

// Without a web view the document cannot be rendered: its file is named instead.
class PlainKnowledgeView : public IKnowledgeView {
public:
    explicit PlainKnowledgeView(QWidget* parent) : m_label(new QLabel(parent))
    {
        m_label->setObjectName(QStringLiteral("wbZskVer"));
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setWordWrap(true);
    }
    QWidget* widget() override { return m_label; }
    void navigate(const QUrl& url) override
    {
        // Set for a blank page too, not just for a file.
        m_shown = true;
        m_label->setText(url.isLocalFile() ? url.toLocalFile() : QString());
    }
    bool hasDocument() const override { return m_shown; }

private:
    QLabel* m_label;
    bool m_shown = false;
};

}  // namespace

KnowledgeViewFactory SetKnowledgeViewFactory(KnowledgeViewFactory f)
{
    // The swap leaves the previous factory in the by-value parameter, ready to return.
    std::swap(factory(), f);
    return f;
}

std::unique_ptr<IKnowledgeView> CreateKnowledgeView(QWidget* parent)
{
    if (factory())
        return factory()(parent);
    return std::make_unique<PlainKnowledgeView>(parent);
}
