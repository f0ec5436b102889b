/*
 * Builds a picker dialog from a PickerShape and passes its events on to virtual methods that the
 * concrete picker overrides. The constructor lays out the optional tree, the widget beside it, the
 * text and the buttons. Later showTree fills the tree and the list of codes together, and codeOf
 * finds a node's code by its position in the tree. Only confirm has no default behaviour.
 */
#include "templates/TemplatePicker.h"

#include "db/DbResult.h"
#include "widgets/CodeTree.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

TemplatePicker::TemplatePicker(const PickerShape& shape, QWidget* beside, int besideStretch, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QLatin1String(shape.objectName));
    setWindowTitle(QString::fromUtf8(shape.title));
    resize(shape.size);
    auto* layout = new QVBoxLayout(this);
    if (shape.treeName) {
        auto* split = new QSplitter(this);
        // A QSplitter takes in widgets created with it as parent, so the result needs no adding.
        // The tree must be made first: it gets index 0 and the widget beside it index 1, which the
        // stretch factor below counts on.
        buildTree(shape, split);
        if (beside)
            split->addWidget(beside);
        if (shape.textName && shape.textBeside)
            buildText(shape, split);
        if (beside)
            split->setStretchFactor(1, besideStretch);
        layout->addWidget(split, 1);
    }
    if (shape.textName && !shape.textBeside) {
        if (shape.textLabel)
            layout->addWidget(new QLabel(QString::fromUtf8(shape.textLabel), this));
        // Below a tree the text takes no share of the extra height; alone it takes all of it.
        layout->addWidget(buildText(shape, this), shape.treeName ? 0 : 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ui.BtnConfirm = new QPushButton(QString::fromUtf8(shape.confirmCaption), this);
    m_ui.BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    m_ui.BtnConfirm->setDefault(shape.confirmDefault);
    buttons->addWidget(m_ui.BtnConfirm);
    if (shape.exitCaption) {
        m_ui.BtnExit = new QPushButton(QString::fromUtf8(shape.exitCaption), this);
        m_ui.BtnExit->setObjectName(QStringLiteral("BtnExit"));
        buttons->addWidget(m_ui.BtnExit);
        connect(m_ui.BtnExit, &QPushButton::clicked, this, [this] { exit(); });
    }
    layout->addLayout(buttons);
    // The lambdas call the virtual methods when the signal arrives, after construction, so the
    // derived picker's versions run.
    connect(m_ui.BtnConfirm, &QPushButton::clicked, this, [this] { confirm(); });
    // A shape without a tree leaves the pointer null, so there is nothing to connect.
    if (m_ui.tree) {
        m_ui.tree->installEventFilter(this);
        connect(m_ui.tree, &QTreeWidget::currentItemChanged, this, [this] { nodeChanged(); });
        connect(m_ui.tree, &QTreeWidget::itemDoubleClicked, this,
                [this](QTreeWidgetItem* node) { nodeDoubleClicked(node); });
    }
}

// With a caption, label and tree share a panel and the panel is returned; otherwise the tree
// itself is returned.
QWidget* TemplatePicker::buildTree(const PickerShape& shape, QWidget* parent)
{
    QWidget* host = parent;
    QVBoxLayout* panel = nullptr;
    if (shape.treeLabel) {
        host = new QWidget(parent);
        panel = new QVBoxLayout(host);
        panel->setContentsMargins(2, 2, 2, 2);
        panel->addWidget(new QLabel(QString::fromUtf8(shape.treeLabel), host));
    }
    m_ui.tree = new QTreeWidget(host);
    m_ui.tree->setObjectName(QLatin1String(shape.treeName));
    if (shape.treeHeading)
        m_ui.tree->setHeaderLabel(QString::fromUtf8(shape.treeHeading));
    else
        m_ui.tree->setHeaderHidden(true);
    m_ui.tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (panel)
        panel->addWidget(m_ui.tree, 1);
    return panel ? host : m_ui.tree;
}

QTextEdit* TemplatePicker::buildText(const PickerShape& shape, QWidget* parent)
{
    m_ui.text = new QTextEdit(parent);
    m_ui.text->setObjectName(QLatin1String(shape.textName));
    m_ui.text->setAcceptRichText(shape.textRich);
    if (shape.textReadOnly)
        m_ui.text->setReadOnly(true);
    // Zero keeps Qt's own maximum height.
    if (shape.textMaxHeight > 0)
        m_ui.text->setMaximumHeight(shape.textMaxHeight);
    return m_ui.text;
}

void TemplatePicker::showTree(const DbResult& rows, const QString& nameColumn, const QString& codeColumn, bool quiet)
{
    // A blocker on null does nothing, so signals are held back only when quiet is set, and they
    // resume when the function returns.
    const QSignalBlocker block(quiet ? m_ui.tree : nullptr);
    CreateTreeView(rows, nameColumn, false, false, m_codes, m_ui.tree, {}, {}, codeColumn);
}

QString TemplatePicker::codeOf(const QTreeWidgetItem* node) const
{
    // The codes stand in the tree's absolute order, so index 2 reads the third code. The rows must
    // therefore not be moved or removed after showTree. An index outside the list gives an empty
    // code.
    const int i = TreeAbsoluteIndex(node);
    return i >= 0 && i < m_codes.size() ? m_codes.at(i) : QString();
}

QString TemplatePicker::currentCode() const
{
    return codeOf(m_ui.tree ? m_ui.tree->currentItem() : nullptr);
}

bool TemplatePicker::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_ui.tree && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Enter is swallowed only when the picker reports it handled; otherwise it goes on to the
        // tree as usual.
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && nodeEntered(m_ui.tree->currentItem()))
            return true;
    }
    return QDialog::eventFilter(watched, e);
}
