#include "widgets/InputEditBDE.h"
#include "widgets/LookupFields.h"

#include "db/DataModule.h"
#include "db/DbSession.h"
#include "db/SqlRoutines.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QDebug>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QPainter>
#include <QStandardItemModel>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QScrollBar>
#include <QToolButton>
#include <optional>

namespace {

// State shared by the whole family of lookup edits: only one edit is served at a time.
bool s_hintOpened = false;              // the current keystroke opened the hint window (or the
                                        // Enter lookup already chose): the edit must not search again
bool s_enterNotUnique = false;          // the last Enter lookup found none or several rows
QChar s_lastChar;                       // the character of the keystroke being released
int s_shortcutKey = 0;                  // the key of an Alt or Ctrl shortcut pressed in the edit: its
                                        // release, after the modifier or not, is no typing
std::optional<bool> s_boldFirstColumn;  // XT_SRFSLXSCT, read once per program run

const QStringList kFieldCaptions = {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("拼音"),
                                    QStringLiteral("五笔"), QStringLiteral("所有")};
const QStringList kFieldItems = {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("拼音码"),
                                 QStringLiteral("五笔码"), QStringLiteral("所有")};
const QStringList kModeCaptions = {QStringLiteral("向后"), QStringLiteral("前后"), QStringLiteral("完全")};
const QStringList kModeItems = {QStringLiteral("向后模糊匹配"), QStringLiteral("前后模糊匹配"),
                                QStringLiteral("完全模糊匹配")};

// Stored colours are $00BBGGRR (blue in the high byte), as the shared settings keep them.
QColor colourFromStored(qint64 n)
{
    return QColor(int(n & 0xff), int((n >> 8) & 0xff), int((n >> 16) & 0xff));
}

// The cells of the hint list. At each keystroke the list measures the cells of its new
// rows (fitColumnsToRows) and paints them; each measure and each paint of a text lays it
// out anew (shaping its characters, several times over for a paint that also checks
// whether the text must be elided). Here a cell's text is laid out once, kept as a
// static text, and both measured and painted from it. Only a plain cell takes this way:
// one line of text, left-aligned, no icon, check box or focus frame, and a text that fits
// its cell; every other cell is measured and painted as the styled delegate does it.
class HintCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (!plain(opt))
            return QStyledItemDelegate::sizeHint(option, index);
        const QSizeF text = laidOut(opt.text, opt.font).size();
        return QSize(qCeil(text.width()) + 2 * textMargin(opt), qCeil(text.height()));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (!plain(opt) || (opt.state & QStyle::State_HasFocus)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QStaticText& text = laidOut(opt.text, opt.font);
        const QSizeF size = text.size();
        const int margin = textMargin(opt);
        const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        if (qCeil(size.width()) > textRect.width()) {
            // Too narrow for it: elided as the styled delegate elides.
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        painter->save();
        painter->setClipRect(opt.rect);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
        QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                      : QPalette::Text));
        painter->setFont(opt.font);
        const QRect at = QStyle::alignedRect(opt.direction, opt.displayAlignment,
                                             QSize(textRect.width(), qCeil(size.height())), textRect);
        painter->drawStaticText(at.topLeft(), text);
        painter->restore();
    }

private:
    static bool plain(const QStyleOptionViewItem& opt)
    {
        if (opt.features & (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator))
            return false;
        if (!(opt.features & QStyleOptionViewItem::HasDisplay) || opt.text.isEmpty())
            return false;
        if (opt.direction != Qt::LeftToRight || (opt.displayAlignment & Qt::AlignHorizontal_Mask) != Qt::AlignLeft)
            return false;
        // One line of plain characters: a tab, a line break or another control character
        // is laid out by the styled delegate's rules.
        for (const QChar c : opt.text)
            if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                return false;
        return true;
    }

    static int textMargin(const QStyleOptionViewItem& opt)
    {
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        return style->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, widget) + 1;
    }

    // The text laid out in the font, kept while the list shows texts in that font (the
    // list's own and its bold first column); a list that has laid out many texts starts
    // over.
    const QStaticText& laidOut(const QString& text, const QFont& font) const
    {
        Fonts* fonts = nullptr;
        for (Fonts& f : m_fonts)
            if (f.font == font) {
                fonts = &f;
                break;
            }
        if (!fonts) {
            if (m_fonts.size() >= 4)
                m_fonts.clear();
            m_fonts.append(Fonts{font, {}});
            fonts = &m_fonts.last();
        }
        if (fonts->texts.size() >= 2000)
            fonts->texts.clear();
        auto it = fonts->texts.find(text);
        if (it == fonts->texts.end()) {
            QStaticText laid(text);
            laid.setTextFormat(Qt::PlainText);
            laid.setTextWidth(-1);
            laid.prepare(QTransform(), font);
            it = fonts->texts.insert(text, laid);
        }
        return *it;
    }

    struct Fonts {
        QFont font;
        QHash<QString, QStaticText> texts;
    };
    mutable QList<Fonts> m_fonts;
};

bool boldFirstColumn(DbSession* s)
{
    if (s_boldFirstColumn)
        return *s_boldFirstColumn;
    if (!s || !s->isOpen())
        return false;
    try {
        const QVariant v = s->scalar({QStringLiteral("select substr(value0,1,1) from xt_xtcs00 where name00=?"),
                                      {QStringLiteral("XT_SRFSLXSCT")}});
        s_boldFirstColumn = v.toString().startsWith(u'Y');
    } catch (const DbError&) {
        s_boldFirstColumn = false;
    }
    return *s_boldFirstColumn;
}

QString displayName(const QString& field)
{
    const int dot = field.indexOf(u'.');
    return dot >= 0 ? field.mid(dot + 1) : field;
}

}  // namespace

// ---------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------

TfrmdisplayinputBDE::TfrmdisplayinputBDE(TInputEditBDE* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), m_owner(owner), m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("frmdisplayinputBDE"));
    setWindowTitle(QStringLiteral("辅助输入法提示"));
    resize(420, 300);

    EditInput = new QLineEdit(this);
    EditInput->setObjectName(QStringLiteral("EditInput"));
    QPalette p = EditInput->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 225));
    p.setColor(QPalette::Text, QColor(0, 0, 128));
    EditInput->setPalette(p);
    StTxtResult = new QLabel(this);
    StTxtResult->setObjectName(QStringLiteral("StTxtResult"));
    // The current row's name changes with every key and every move in the list: its width
    // stays the one the layout gave it, so that a new name repaints the label alone, not
    // the whole window laid out anew around it.
    StTxtResult->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    auto* fieldGroup = new QActionGroup(this);
    for (int i = 0; i < kFieldItems.size(); ++i) {
        QAction* a = PopupMenu2->addAction(kFieldItems[i]);
        a->setCheckable(true);
        fieldGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { setInputField(TSRMValue(i)); });
        m_fieldItems << a;
    }
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto* modeGroup = new QActionGroup(this);
    for (int i = 0; i < kModeItems.size(); ++i) {
        QAction* a = PopupMenu1->addAction(kModeItems[i]);
        a->setCheckable(true);
        modeGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { setMatchMode(TPPFXValue(i)); });
        m_modeItems << a;
    }
    TlBtnInputField = new QToolButton(this);
    TlBtnInputField->setObjectName(QStringLiteral("TlBtnInputField"));
    TlBtnInputField->setToolTip(QStringLiteral("切换输入码(CTRL+M)"));
    TlBtnInputField->setMenu(PopupMenu2);
    TlBtnInputField->setPopupMode(QToolButton::MenuButtonPopup);
    TlBtnPPFX = new QToolButton(this);
    TlBtnPPFX->setObjectName(QStringLiteral("TlBtnPPFX"));
    TlBtnPPFX->setToolTip(QStringLiteral("切换匹配方向(CTRL+P)"));
    TlBtnPPFX->setMenu(PopupMenu1);
    TlBtnPPFX->setPopupMode(QToolButton::MenuButtonPopup);

    // The keys themselves are handled by the key filter below (a popup's shortcuts are
    // not dependable); the actions carry them for the buttons and their hints.
    ActionInputField = new QAction(this);
    ActionInputField->setObjectName(QStringLiteral("ActionInputField"));
    ActionInputField->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(ActionInputField, &QAction::triggered, this, &TfrmdisplayinputBDE::nextInputField);
    connect(TlBtnInputField, &QToolButton::clicked, this, &TfrmdisplayinputBDE::nextInputField);
    ActionPPFX = new QAction(this);
    ActionPPFX->setObjectName(QStringLiteral("ActionPPFX"));
    ActionPPFX->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(ActionPPFX, &QAction::triggered, this, &TfrmdisplayinputBDE::nextMatchMode);
    connect(TlBtnPPFX, &QToolButton::clicked, this, &TfrmdisplayinputBDE::nextMatchMode);

    DbGridEhInputHint = new QTableView(this);
    DbGridEhInputHint->setObjectName(QStringLiteral("DbGridEhInputHint"));
    DbGridEhInputHint->setModel(m_model);
    DbGridEhInputHint->setItemDelegate(new HintCellDelegate(DbGridEhInputHint));
    DbGridEhInputHint->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DbGridEhInputHint->setSelectionBehavior(QAbstractItemView::SelectRows);
    DbGridEhInputHint->setSelectionMode(QAbstractItemView::SingleSelection);
    DbGridEhInputHint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DbGridEhInputHint->verticalHeader()->hide();
    DbGridEhInputHint->verticalHeader()->setDefaultSectionSize(20);
    DbGridEhInputHint->setFocusPolicy(Qt::ClickFocus);
    connect(DbGridEhInputHint, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { chooseRow(i.row()); });
    connect(DbGridEhInputHint, &QTableView::clicked, this, [this](const QModelIndex& i) { m_clickedRow = i.row(); });
    connect(DbGridEhInputHint->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { updateMemo(); });

    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setReadOnly(true);
    DBMemo1->setMaximumHeight(60);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(EditInput, 1);
    top->addWidget(StTxtResult, 1);
    top->addWidget(TlBtnInputField);
    top->addWidget(TlBtnPPFX);
    auto* numbers = new QVBoxLayout;
    numbers->setContentsMargins(0, 22, 0, 0);
    numbers->setSpacing(0);
    for (int i = 0; i <= 12; ++i) {
        auto* l = new QLabel(QString::number(i), this);
        l->setFixedHeight(20);
        numbers->addWidget(l);
        m_rowLabels << l;
    }
    numbers->addStretch();
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addLayout(numbers);
    middle->addWidget(DbGridEhInputHint, 1);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(1, 1, 1, 1);
    all->setSpacing(1);
    all->addLayout(top);
    all->addLayout(middle, 1);
    all->addWidget(DBMemo1);

    EditInput->installEventFilter(this);
    DbGridEhInputHint->installEventFilter(this);
    connect(EditInput, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_quiet && !t.contains(u' '))
            runHintQuery();
    });
}

int TfrmdisplayinputBDE::rowCount() const
{
    return m_model->rowCount();
}

int TfrmdisplayinputBDE::currentRow() const
{
    return DbGridEhInputHint->currentIndex().row();
}

QString TfrmdisplayinputBDE::cellText(int row, int column) const
{
    const QStandardItem* it = m_model->item(row, column);
    return it ? it->text() : QString();
}

void TfrmdisplayinputBDE::setInputText(const QString& text)
{
    m_quiet = true;
    EditInput->setText(text);
    m_quiet = false;
}

void TfrmdisplayinputBDE::applyOptions()
{
    const TQueryOption& o = m_owner->QueryOption();
    const QStringList cols = LookupSelectColumns(o);
    m_model->clear();
    m_model->setColumnCount(cols.size());
    const QStringList names = o.fieldNames();
    QFont bold = DbGridEhInputHint->font();
    bold.setBold(true);
    const bool boldFirst = boldFirstColumn(m_owner->session());
    m_boldFirstColumn = boldFirst;
    for (int c = 0; c < cols.size(); ++c) {
        const bool listed = c < names.size();
        const QString caption = listed ? o.FieldList.value(c * 4 + 1) : displayName(cols[c]);
        m_model->setHeaderData(c, Qt::Horizontal, caption);
        m_model->setHeaderData(c, Qt::Horizontal, displayName(cols[c]), Qt::UserRole);
        if (c == 0 && boldFirst)
            m_model->setHeaderData(c, Qt::Horizontal, bold, Qt::FontRole);
        const bool visible = listed && o.FieldList.value(c * 4 + 3).trimmed() == QStringLiteral("是");
        DbGridEhInputHint->setColumnHidden(c, !visible);
        if (listed) {
            bool ok = false;
            const int w = o.FieldList.value(c * 4 + 2).trimmed().toInt(&ok);
            if (ok && w > 0)
                DbGridEhInputHint->setColumnWidth(c, w);
        }
    }
    m_memoColumn = (o.DisplayMemo && !o.MemoFieldName.trimmed().isEmpty()) ? names.size() : -1;
    DBMemo1->setVisible(m_memoColumn >= 0);
    DbGridEhInputHint->horizontalHeader()->setSectionResizeMode(
        m_owner->DispWinAutoFitColWidth ? QHeaderView::Stretch : QHeaderView::Interactive);
    updateCaptions();
}

void TfrmdisplayinputBDE::updateCaptions()
{
    const int f = int(m_owner->InputFieldIndex);
    const int m = int(m_owner->PPFX);
    TlBtnInputField->setText(kFieldCaptions.value(f));
    TlBtnPPFX->setText(kModeCaptions.value(m));
    if (f < m_fieldItems.size())
        m_fieldItems[f]->setChecked(true);
    if (m < m_modeItems.size())
        m_modeItems[m]->setChecked(true);
    // Chinese is typed only when searching by name.
    EditInput->setAttribute(Qt::WA_InputMethodEnabled, m_owner->InputFieldIndex == svMC);
}

void TfrmdisplayinputBDE::updateMemo()
{
    const int row = currentRow();
    StTxtResult->setText(row >= 0 ? cellText(row, 0) : QString());
    if (m_memoColumn >= 0)
        DBMemo1->setPlainText(row >= 0 ? cellText(row, m_memoColumn) : QString());
}

void TfrmdisplayinputBDE::runHintQuery()
{
    updateCaptions();
    const LookupStatement st = BuildHintStatement(m_owner->request(), EditInput->text());
    DbSession* s = m_owner->session();
    if (!st.valid || !s || !s->isOpen())
        return;
    QList<QList<QStandardItem*>> rows;
    QFont boldCells = DbGridEhInputHint->font();
    boldCells.setBold(true);
    try {
        const LookupRows found = RunLookupStatement(*s, st);
        const int n = found.columns;
        const int colourColumn = m_owner->QueryOption().ColorFieldName.trimmed().isEmpty() ? -1 : n - 1;
        for (const QVariantList& row : found.rows) {
            QList<QStandardItem*> items;
            for (int c = 0; c < n; ++c) {
                auto* it = new QStandardItem(row.at(c).toString());
                it->setEditable(false);
                if (c == 0 && m_boldFirstColumn)
                    it->setFont(boldCells);
                items << it;
            }
            if (colourColumn >= 0) {
                const QString v = row.at(colourColumn).toString().trimmed();
                bool ok = false;
                const qint64 colour = v.toLongLong(&ok);
                if (!v.isEmpty() && v != QStringLiteral("0") && ok)
                    for (QStandardItem* it : items)
                        it->setForeground(colourFromStored(colour));
            }
            rows << items;
        }
    } catch (const DbError& e) {
        // The list stays as it was; the log says why, else an empty list reads as
        // "no such drug" with nothing left to tell a failed lookup from a true miss.
        qWarning().noquote() << "hint list lookup failed:" << e.sqlState() << e.text();
        return;
    }
    m_model->removeRows(0, m_model->rowCount());
    for (auto& r : rows)
        m_model->appendRow(r);
    m_clickedRow = -1;
    const TQueryOption& o = m_owner->QueryOption();
    if (o.ShowAllFields) {
        const QStringList names = o.fieldNames();
        const QString current =
            m_owner->InputFieldIndex == svALL ? QString() : LookupSearchField(o, m_owner->InputFieldIndex);
        for (int c = 0; c < names.size(); ++c) {
            const QString& f = names[c];
            const bool searchColumn = f.compare(o.InputFieldBM, Qt::CaseInsensitive) == 0 ||
                                      f.compare(o.InputFieldPYM, Qt::CaseInsensitive) == 0 ||
                                      f.compare(o.InputFieldWBM, Qt::CaseInsensitive) == 0;
            if (searchColumn)
                DbGridEhInputHint->setColumnHidden(c, f.compare(current, Qt::CaseInsensitive) != 0);
        }
    }
    fitColumnsToRows();
    if (m_model->rowCount() > 0)
        DbGridEhInputHint->setCurrentIndex(m_model->index(0, 0));
    updateMemo();
}

void TfrmdisplayinputBDE::fitColumnsToRows()
{
    // A drug's name or a caption like "单价" is read whole: a column is never narrower than
    // its caption and the rows it lists, and the list widens for them as far as the
    // screen allows (a wider list keeps its width; the last column takes what is left).
    if (!m_owner->DispWinAutoFitColWidth)
        return;
    QHeaderView* header = DbGridEhInputHint->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    // The last column shown is stretched over what the others leave: it needs only its own
    // fit, and the list no scroll bar (it has none). Counted as it was stretched, and with
    // a scroll bar, the list would find itself too narrow at every key and grow with each.
    int last = -1;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!DbGridEhInputHint->isColumnHidden(c))
            last = c;
    int needed = DbGridEhInputHint->verticalHeader()->isVisible() ? DbGridEhInputHint->verticalHeader()->width() : 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (DbGridEhInputHint->isColumnHidden(c))
            continue;
        const int fit = std::max(static_cast<QAbstractItemView*>(DbGridEhInputHint)->sizeHintForColumn(c),
                                 header->sectionSizeHint(c)) +
                        8;
        // The last one at its fit, which the stretch widens over the rest of the list.
        if (DbGridEhInputHint->columnWidth(c) < fit || c == last)
            DbGridEhInputHint->setColumnWidth(c, fit);
        needed += DbGridEhInputHint->columnWidth(c);
    }
    needed += 2 * DbGridEhInputHint->frameWidth() +
              (DbGridEhInputHint->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                   ? 0
                   : DbGridEhInputHint->verticalScrollBar()->sizeHint().width()) +
              (width() - DbGridEhInputHint->width());
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    if (needed > width()) {
        resize(std::min(needed, screen.width()), height());
        if (x() + width() > screen.right())
            move(std::max(screen.left(), screen.right() - width()), y());
    }
}

void TfrmdisplayinputBDE::showForEdit()
{
    if (!m_owner || !m_owner->isVisible())
        return;
    applyOptions();
    if (m_owner->DispWinWidth > 0)
        resize(m_owner->DispWinWidth, height());
    const QRect screen = m_owner->screen() ? m_owner->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const QPoint bottomLeft = m_owner->mapToGlobal(QPoint(0, m_owner->height()));
    const QPoint topLeft = m_owner->mapToGlobal(QPoint(0, 0));
    int left = bottomLeft.x() - 1;
    if (left + width() > screen.right())
        left = screen.right() - width();
    if (left < 0)
        left = 1;
    int top = bottomLeft.y() - 2;
    if (top + height() > screen.bottom())
        top = topLeft.y() - height();
    move(left, top);
    show();
    runHintQuery();
    EditInput->setFocus(Qt::PopupFocusReason);
    EditInput->setCursorPosition(EditInput->text().size());
}

void TfrmdisplayinputBDE::moveCurrent(int delta, bool page)
{
    const int n = m_model->rowCount();
    if (n == 0)
        return;
    int row = currentRow();
    const int step = page ? qMax(1, DbGridEhInputHint->viewport()->height() / 20) : 1;
    row = qBound(0, (row < 0 ? 0 : row) + delta * step, n - 1);
    DbGridEhInputHint->setCurrentIndex(m_model->index(row, 0));
}

void TfrmdisplayinputBDE::chooseRow(int row)
{
    if (row < 0 || row >= m_model->rowCount() || !m_owner) {
        hide();
        return;
    }
    QStringList values;
    for (int c = 0; c < m_model->columnCount(); ++c)
        values << cellText(row, c);
    m_owner->SelectedValues = values;
    m_owner->setText(values.value(0));
    m_owner->setCursorPosition(m_owner->text().size());
    hide();
    EditInput->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The window learns of the choice from this Enter, as from a typed one.
    QCoreApplication::postEvent(m_owner,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
    m_owner->setFocus(Qt::OtherFocusReason);
}

void TfrmdisplayinputBDE::cancel()
{
    if (!m_owner)
        return;
    if (!m_owner->SelectedValues.isEmpty()) {
        m_owner->setText(m_owner->SelectedValues.first());
        m_owner->setCursorPosition(m_owner->text().size());
    }
    hide();
    QCoreApplication::postEvent(m_owner,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
    m_owner->setFocus(Qt::OtherFocusReason);
}

void TfrmdisplayinputBDE::setInputField(TSRMValue v)
{
    m_owner->InputFieldIndex = v;
    runHintQuery();
}

void TfrmdisplayinputBDE::setMatchMode(TPPFXValue v)
{
    m_owner->PPFX = v;
    runHintQuery();
}

void TfrmdisplayinputBDE::nextInputField()
{
    setInputField(TSRMValue((int(m_owner->InputFieldIndex) + 1) % 5));
}

void TfrmdisplayinputBDE::nextMatchMode()
{
    setMatchMode(TPPFXValue((int(m_owner->PPFX) + 1) % 3));
}

bool TfrmdisplayinputBDE::handleKey(QKeyEvent* e)
{
    const int k = e->key();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (ctrl && k == Qt::Key_M) {
        nextInputField();
        return true;
    }
    if (ctrl && k == Qt::Key_P) {
        nextMatchMode();
        return true;
    }
    if (ctrl && k >= Qt::Key_0 && k <= Qt::Key_9) {
        const int n = k - Qt::Key_0;
        if (n < rowCount()) {
            DbGridEhInputHint->setCurrentIndex(m_model->index(n, 0));
            chooseRow(n);
        }
        return true;
    }
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (isVisible())
            chooseRow(currentRow());
        return true;
    case Qt::Key_Space:
        if (ctrl)
            return false;
        if (isVisible())
            chooseRow(currentRow());
        return true;
    case Qt::Key_Escape:
        cancel();
        return true;
    default:
        return false;
    }
}

bool TfrmdisplayinputBDE::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* e = static_cast<QKeyEvent*>(event);
        if ((e->modifiers() & Qt::ControlModifier) &&
            (e->key() == Qt::Key_M || e->key() == Qt::Key_P || (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9))) {
            e->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        if (watched == EditInput) {
            switch (e->key()) {
            case Qt::Key_Up:
                moveCurrent(-1, false);
                return true;
            case Qt::Key_Down:
                moveCurrent(1, false);
                return true;
            case Qt::Key_PageUp:
                moveCurrent(-1, true);
                return true;
            case Qt::Key_PageDown:
                moveCurrent(1, true);
                return true;
            default:
                break;
            }
        }
        if (handleKey(e))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmdisplayinputBDE::hideEvent(QHideEvent* e)
{
    EditInput->setAttribute(Qt::WA_InputMethodEnabled, false);
    QWidget::hideEvent(e);
}

// ---------------------------------------------------------------------------------

TInputEditBDE::TInputEditBDE(QWidget* parent) : QLineEdit(parent)
{
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(14);
    setFont(f);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

TInputEditBDE::~TInputEditBDE() = default;

DbSession* TInputEditBDE::session() const
{
    if (m_session)
        return m_session;
    return frmDB ? &frmDB->DBHis : nullptr;
}

TfrmdisplayinputBDE* TInputEditBDE::hintWindow()
{
    if (!m_hint)
        m_hint = new TfrmdisplayinputBDE(this);
    return m_hint;
}

LookupRequest TInputEditBDE::request() const
{
    LookupRequest r;
    r.option = m_option;
    r.field = InputFieldIndex;
    r.mode = PPFX;
    r.dialect = DataBaseType;
    r.orderField = OrderField;
    r.orderField1 = OrderField1;
    if (DbSession* s = session()) {
        if (!m_taggedRead || m_taggedTable != m_option.TableName) {
            m_taggedFields = LookupTaggedFields(*s, m_option.TableName);
            m_taggedTable = m_option.TableName;
            m_taggedRead = true;
        }
        r.taggedFields = m_taggedFields;
    }
    return r;
}

void ResetLookupEditState()
{
    s_hintOpened = false;
    s_enterNotUnique = false;
    s_lastChar = QChar();
    s_boldFirstColumn.reset();
}

bool TInputEditBDE::showsChosenRow() const
{
    return !SelectedValues.isEmpty() && !text().trimmed().isEmpty() &&
           text().trimmed() == SelectedValues.first().trimmed();
}

bool TInputEditBDE::EnterLookup(const QString& text)
{
    const LookupStatement st = BuildEnterStatement(request(), text);
    DbSession* s = session();
    QList<QStringList> rows;
    if (st.valid && s && s->isOpen()) {
        try {
            for (const QVariantList& row : RunLookupStatement(*s, st).rows) {
                QStringList values;
                for (const QVariant& v : row)
                    values << v.toString().trimmed();
                rows << values;
            }
        } catch (const DbError&) {
            rows.clear();
        }
    }
    if (rows.size() == 1) {
        SelectedValues = rows.first();
        setText(SelectedValues.value(0));
        s_hintOpened = true;
        return true;
    }
    if (rows.isEmpty())
        SelectedValues.clear();
    return false;
}

namespace {

bool acceptedChar(QChar c)
{
    return c == u' ' || c == u'%' || c == u'.' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
           (c >= u'a' && c <= u'z');
}

bool isDigitOrLetterKey(int k)
{
    return (k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z);
}

// The key that types an accepted character (letters by their key, whatever the case).
int keyOfChar(QChar c)
{
    if (c >= u'a' && c <= u'z')
        return Qt::Key_A + (c.unicode() - u'a');
    return c.toUpper().unicode();  // Qt's keys of digits, "%", "." and blank are their codes
}

// The keys the window's own key handling may see; the rest are swallowed.
bool passingKey(QKeyEvent* e)
{
    const int k = e->key();
    if (e->modifiers() & Qt::KeypadModifier)
        return true;
    return k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space || k == Qt::Key_Left || k == Qt::Key_Down ||
           k == Qt::Key_Delete || isDigitOrLetterKey(k) || (k >= Qt::Key_F1 && k <= Qt::Key_F12);
}

}  // namespace

bool TInputEditBDE::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
            s_shortcutKey = k->key();
    }
    return QLineEdit::event(e);
}

void TInputEditBDE::keyPressEvent(QKeyEvent* e)
{
    if (!(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)))
        s_shortcutKey = 0;
    if (ActAsEdit) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const int k = e->key();
    const bool opened = s_hintOpened;
    s_hintOpened = false;
    if (k == Qt::Key_Backspace || k == Qt::Key_Delete) {
        clear();
        SelectedValues.clear();
        e->accept();
        return;
    }
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        s_enterNotUnique = false;
        s_lastChar = QChar();
        if (EnterBh && !text().trimmed().isEmpty() && !opened && !showsChosenRow()) {
            if (!EnterLookup(text().trimmed())) {
                s_enterNotUnique = true;
                e->accept();
                return;
            }
        }
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QString t = e->text();
    if (!t.isEmpty() && t.at(0).isPrint()) {
        if (acceptedChar(t.at(0)) && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            s_lastChar = t.at(0);
            QLineEdit::keyPressEvent(e);
        } else {
            e->accept();
        }
        return;
    }
    if (passingKey(e))
        QLineEdit::keyPressEvent(e);
    else
        e->accept();
}

void TInputEditBDE::keyReleaseEvent(QKeyEvent* e)
{
    QLineEdit::keyReleaseEvent(e);
    if (ActAsEdit || e->isAutoRepeat())
        return;
    int k = e->key();
    if (k == s_shortcutKey) {
        // The window's shortcut (保存 on Alt+S) took the key; the edit was not typed in.
        s_shortcutKey = 0;
        return;
    }
    // Releasing a modifier key reports that key as still held; once it is up, the key it
    // helped type ("%" is Shift+5) counts as released.
    Qt::KeyboardModifiers held = e->modifiers();
    const bool modifierKey = k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt || k == Qt::Key_Meta;
    if (k == Qt::Key_Shift)
        held &= ~Qt::ShiftModifier;
    else if (k == Qt::Key_Control)
        held &= ~Qt::ControlModifier;
    else if (k == Qt::Key_Alt)
        held &= ~Qt::AltModifier;
    if (held & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return;  // the character typed stays pending until the modifier is let go
    const QChar last = s_lastChar;
    s_lastChar = QChar();
    if (modifierKey) {
        if (last.isNull())
            return;
        k = keyOfChar(last);
    }
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    const bool keypadDigit = keypad && k >= Qt::Key_0 && k <= Qt::Key_9;
    if (EnterBh && (isDigitOrLetterKey(k) || keypadDigit || (keypad && k == Qt::Key_Period)))
        return;  // the user is typing a code
    const bool lastOpens = !last.isNull() && (last == u'%' || last == u'.' || (last >= u'0' && last <= u'9') ||
                                              (last >= u'A' && last <= u'Z') || (last >= u'a' && last <= u'z'));
    const bool enterOpens = (k == Qt::Key_Return || k == Qt::Key_Enter) && EnterBh && s_enterNotUnique;
    if (lastOpens || isDigitOrLetterKey(k) || keypadDigit || k == Qt::Key_Space || enterOpens) {
        s_enterNotUnique = false;
        openHint();
    }
}

void TInputEditBDE::OpenHintFor(const QString& text)
{
    setText(text);
    openHint();
}

void TInputEditBDE::openHint()
{
    if (text().isEmpty())
        SelectedValues.clear();
    TfrmdisplayinputBDE* h = hintWindow();
    h->setInputText(text().trimmed());
    clear();
    s_hintOpened = true;
    QMetaObject::invokeMethod(h, "showForEdit", Qt::QueuedConnection);
}

void TInputEditBDE::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (ActAsEdit || !EnterBh || s_hintOpened || e->reason() == Qt::PopupFocusReason)
        return;
    // The text of a chosen row is a name, not a code: looking it up would lose the row.
    if (showsChosenRow())
        return;
    EnterLookup(text().trimmed());
}

void TInputEditBDE::inputMethodEvent(QInputMethodEvent* e)
{
    // Composed text (Chinese) is not a code; only the plain keys are.
    if (ActAsEdit) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    e->accept();
}
