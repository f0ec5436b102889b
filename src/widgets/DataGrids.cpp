#include "widgets/DataGrids.h"
#include "widgets/DbResultModel.h"
#include "widgets/SourceValuesProxy.h"

#include <algorithm>

#include <QAbstractItemModel>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTextOption>

// The footer row: one cell under every shown column, in the columns' places as the
// header lays them out (moved, resized, scrolled).
class TDBGridEh::FooterBar : public QWidget {
public:
    explicit FooterBar(TDBGridEh* grid) : QWidget(grid), m_grid(grid) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const QHeaderView* h = m_grid->horizontalHeader();
        const int offset = m_grid->viewport()->geometry().x() - x();
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (h->isSectionHidden(c))
                continue;
            const QRect cell(h->sectionViewportPosition(c) + offset, 0, h->sectionSize(c), height());
            if (cell.right() < 0 || cell.left() > width())
                continue;
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(cell.right(), 0, cell.right(), height());
            const ColumnFooter f = m_grid->columnFooter(c);
            if (f.valueType == fvtNon)
                continue;
            p.setPen(palette().color(QPalette::WindowText));
            const int align = (f.valueType == fvtStaticText ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
            p.drawText(cell.adjusted(FooterInset, 0, -FooterInset, 0), align, m_grid->FooterText(c));
        }
    }

private:
    TDBGridEh* m_grid;
};

// The grid's own cell painter. While a column is fitted to its contents it lays out as few
// texts as it can: laying out (shaping) a text is most of a fitting's time, and a
// statistics grid fits some thirty columns of a hundred rows and more on every query.
// A cell whose look depends on its text alone is only collected while the rows are
// walked; afterwards each distinct text's width is estimated from its characters' own
// widths, and only the texts that may be the widest are laid out. Texts that differ only
// in their digits (or in which Chinese characters they hold), with the same estimate,
// are laid out once: such characters are all as wide as each other.
class TDBGridEh::FittingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void beginFit()
    {
        m_texts.clear();
        m_hasOption = false;
        m_fitting = true;
    }
    void endFit()
    {
        m_fitting = false;
        m_texts.clear();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!m_fitting)
            return QStyledItemDelegate::sizeHint(option, index);
        QModelRoleData roles[] = {QModelRoleData(Qt::DisplayRole), QModelRoleData(Qt::FontRole),
                                  QModelRoleData(Qt::DecorationRole), QModelRoleData(Qt::CheckStateRole),
                                  QModelRoleData(Qt::SizeHintRole)};
        index.multiData(roles);
        for (size_t i = 1; i < std::size(roles); ++i)
            if (roles[i].data().isValid())
                return QStyledItemDelegate::sizeHint(option, index);
        const QString text = roles[0].data().isValid() ? displayText(roles[0].data(), option.locale) : QString();
        // Tabs and line breaks are laid out by rules of their own, and a character beyond
        // the first 65,536 (a rare Chinese character in a name) has no width of its own
        // half to estimate by: such texts are laid out at once.
        for (const QChar c : text)
            if (c.unicode() < 0x20 || c.isSurrogate())
                return QStyledItemDelegate::sizeHint(option, index);
        if (!m_hasOption) {
            m_option = option;
            m_hasOption = true;
        }
        if (!m_texts.contains(text))
            m_texts.insert(text, index);
        return QSize(0, 0);
    }

    // A cell of plain text on one line is painted as the style paints it, with its text laid
    // out once: the style's painter lays a cell's text out five times (thrice for where it
    // goes, once to elide it, once to draw it), most of a statistics grid's first paint.
    // Cells with a check box, an icon, a line break, an open editor or a look of a style
    // sheet, a text to wrap that is wider than its cell (the style breaks it between
    // words), and every cell under a style other than Fusion (whose item painter is the
    // common one) go to the style.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        constexpr auto plain = QStyleOptionViewItem::ViewItemFeatures(
            QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::Alternate | QStyleOptionViewItem::WrapText);
        const auto toStyle = [&] { style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget); };
        if ((opt.features & ~plain) || style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0 ||
            style->inherits("QStyleSheetStyle") || (opt.state & QStyle::State_Editing) || !singleLine(opt.text))
            return toStyle();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect r = opt.rect.adjusted(margin, 0, -margin, 0);
        // Laid out and placed as the style places it: on one line at the cell's width, the
        // line's height rounded and aligned in whole pixels.
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
        QTextLayout layout(opt.text, opt.font);
        const auto layOut = [&layout, &textOption, &r] {
            layout.setTextOption(textOption);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            if (line.isValid()) {
                line.setLineWidth(r.width());
                line.setPosition(QPointF(0, 0));
            }
            layout.endLayout();
            return line;
        };
        const QTextLine line = layOut();
        const bool fits = !line.isValid() || line.naturalTextWidth() <= r.width();
        if (!fits && (opt.features & QStyleOptionViewItem::WrapText))
            return toStyle();
        painter->save();
        painter->setClipRect(opt.rect);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
        QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        if (!opt.text.isEmpty()) {
            const QSize size = layout.boundingRect().size().toSize();
            const int top = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment, size, r).top();
            if (!fits) {
                layout.setText(QFontMetricsF(opt.font).elidedText(opt.text, opt.textElideMode, r.width()));
                layOut();
            }
            painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                        : QPalette::Text));
            layout.draw(painter, QPointF(r.x(), top));
        }
        if (opt.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(opt);
            focus.rect = opt.rect;
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.backgroundColor =
                opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
        painter->restore();
    }

    // The width of the widest text collected, as the plain cell painter measures it; 0
    // when none was.
    int widestText() const
    {
        if (m_texts.isEmpty())
            return 0;
        const QString fontKey = m_option.font.key();
        if (fontKey != m_advancesFont) {
            m_advances.clear();
            m_advancesFont = fontKey;
        }
        const QFontMetricsF metrics(m_option.font);
        struct Estimate {
            qreal width;
            QString text;
            QString shape;
            QModelIndex index;
        };
        std::vector<Estimate> estimates;
        estimates.reserve(size_t(m_texts.size()));
        for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
            Estimate e{0, it.key(), it.key(), it.value()};
            for (QChar& c : e.shape) {
                auto adv = m_advances.constFind(c.unicode());
                if (adv == m_advances.cend())
                    adv = m_advances.insert(c.unicode(), metrics.horizontalAdvance(c));
                e.width += *adv;
                if (c.isDigit())
                    c = QLatin1Char('0');
                else if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
                    c = QChar(0x4E00);
            }
            estimates.push_back(std::move(e));
        }
        // Laid out from the widest estimate down. Kerning and joined letters make a text
        // narrower than its characters added up, never wider but by a pixel or two (a
        // fallback font, rounding): once an estimate with that allowance and the cell's
        // margins falls short of the widest laid out, no text left can be wider.
        std::sort(estimates.begin(), estimates.end(),
                  [](const Estimate& l, const Estimate& r) { return l.width > r.width; });
        QSet<QString> laidOut;
        int width = 0;
        qreal margins = -1;
        for (const Estimate& e : estimates) {
            if (margins >= 0 && e.width + margins + 2 + e.width / 50 < width)
                break;
            const QString shape = e.shape + QChar(0) + QString::number(e.width);
            if (laidOut.contains(shape))
                continue;
            laidOut.insert(shape);
            const int cell = QStyledItemDelegate::sizeHint(m_option, e.index).width();
            // The cell's width less its text's (rounded up in the cell, so at least the
            // true margins).
            if (margins < 0)
                margins = qMax<qreal>(0, cell - metrics.horizontalAdvance(e.text));
            width = qMax(width, cell);
        }
        return width;
    }

private:
    // Laid out on one line as it stands: no control character (a tab, a line break) and no
    // line or paragraph separator.
    static bool singleLine(const QString& text)
    {
        for (const QChar c : text)
            if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                return false;
        return true;
    }

    bool m_fitting = false;
    mutable bool m_hasOption = false;
    mutable QStyleOptionViewItem m_option;
    // Each distinct text of the rows walked, with the first cell that holds it.
    mutable QHash<QString, QModelIndex> m_texts;
    // The characters' own widths in the font they were measured in.
    mutable QString m_advancesFont;
    mutable QHash<char16_t, qreal> m_advances;
};

// The grid's headers: the column titles and the row numbers beside the rows. The size a
// section needs is asked for every time the grid's geometry is worked out (a new query's
// columns, hidden and shown columns, each fitted column), for every title and for a
// hundred row numbers at either end, and each was laid out anew every time: a third of a
// statistics query's own time in a grid of forty columns. A section's size depends on its
// text, its font and whether a sort arrow is shown; it is kept per those until the
// style or font changes.
class TDBGridEh::Header : public QHeaderView {
public:
    Header(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent)
    {
        // As the table view sets up its own header.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        const QAbstractItemModel* m = model();
        if (!m || m->headerData(logicalIndex, orientation(), Qt::SizeHintRole).isValid() ||
            m->headerData(logicalIndex, orientation(), Qt::DecorationRole).isValid())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        const QVariant font = m->headerData(logicalIndex, orientation(), Qt::FontRole);
        const QString key = m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() + QChar(0) +
                            (font.canConvert<QFont>() ? qvariant_cast<QFont>(font).key() : QString()) + QChar(0) +
                            (isSortIndicatorShown() ? QLatin1Char('1') : QLatin1Char('0'));
        if (const auto it = m_sizes.constFind(key); it != m_sizes.cend())
            return *it;
        const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
        if (m_sizes.size() > 2000)
            m_sizes.clear();
        m_sizes.insert(key, size);
        return size;
    }

    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            m_sizes.clear();
        QHeaderView::changeEvent(e);
    }

private:
    mutable QHash<QString, QSize> m_sizes;
};

TDBGridEh::TDBGridEh(QWidget* parent) : QTableView(parent)
{
    setHorizontalHeader(new Header(Qt::Horizontal, this));
    setVerticalHeader(new Header(Qt::Vertical, this));
    setItemDelegate(new FittingDelegate(this));
    // Fitting a column to its contents measures the rows in view and up to this many more,
    // not every row of a year's statistics.
    horizontalHeader()->setResizeContentsPrecision(100);
}

void TDBGridEh::setColumnFooter(int column, const ColumnFooter& footer)
{
    if (column < 0)
        return;
    if (size_t(column) >= m_footers.size())
        m_footers.resize(size_t(column) + 1);
    m_footers[size_t(column)] = footer;
    m_sums.remove(column);
    if (footer.valueType != fvtNon)
        ensureFooterBar();
    if (m_footerBar)
        m_footerBar->update();
}

void TDBGridEh::ensureFooterBar()
{
    if (m_footerBar)
        return;
    m_footerBar = new FooterBar(this);
    m_footerBar->setObjectName(QStringLiteral("FooterBar"));
    auto repaint = [this] { m_footerBar->update(); };
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_footerBar, repaint);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, m_footerBar, repaint);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footerBar, repaint);
    watchModel();
    updateGeometries();
    m_footerBar->show();
}

void TDBGridEh::watchModel()
{
    for (auto& c : m_modelWatch)
        disconnect(c);
    m_sums.clear();
    QAbstractItemModel* m = model();
    if (!m || !m_footerBar)
        return;
    auto repaint = [this] {
        m_sums.clear();
        m_footerBar->update();
    };
    m_modelWatch[0] = connect(m, &QAbstractItemModel::modelReset, m_footerBar, repaint);
    m_modelWatch[1] = connect(m, &QAbstractItemModel::rowsInserted, m_footerBar, repaint);
    m_modelWatch[2] = connect(m, &QAbstractItemModel::rowsRemoved, m_footerBar, repaint);
    m_modelWatch[3] = connect(m, &QAbstractItemModel::dataChanged, m_footerBar, repaint);
    m_modelWatch[4] = connect(m, &QAbstractItemModel::layoutChanged, m_footerBar, repaint);
}

void TDBGridEh::HoldGeometries()
{
    ++m_geometryHolds;
}

void TDBGridEh::ReleaseGeometries()
{
    if (m_geometryHolds == 0 || --m_geometryHolds > 0 || !m_geometriesDue)
        return;
    m_geometriesDue = false;
    updateGeometries();
}

int TDBGridEh::sizeHintForColumn(int column) const
{
    // A column fitted to its rows is fitted to its footer too: a total is often wider
    // than every value it sums, and a footer cut at the column's edge shows a wrong
    // figure ("4.37" of "114.37").
    return qMax(rowsWidth(column), footerWidth(column));
}

int TDBGridEh::rowsWidth(int column) const
{
    // A window that draws its cells itself keeps its own measure.
    auto* fitting = dynamic_cast<FittingDelegate*>(itemDelegate());
    if (!fitting)
        return QTableView::sizeHintForColumn(column);
    fitting->beginFit();
    const auto done = qScopeGuard([fitting] { fitting->endFit(); });
    // The walk measures the cells with a look of their own and collects the plain texts;
    // the widest of those is then added as the walk would have: with the grid line.
    const int walked = QTableView::sizeHintForColumn(column);
    const int widest = fitting->widestText();
    return widest > 0 ? qMax(walked, widest + (showGrid() ? 1 : 0)) : walked;
}

int TDBGridEh::footerWidth(int column) const
{
    if (!m_footerBar || columnFooter(column).valueType == fvtNon)
        return 0;
    const QString text = FooterText(column);
    if (text.isEmpty())
        return 0;
    // As the footer row draws it: the text inset by FooterInset on either side, then
    // the cell's line.
    return m_footerBar->fontMetrics().horizontalAdvance(text) + 2 * FooterInset + 1;
}

void TDBGridEh::updateGeometries()
{
    if (m_geometryHolds > 0) {
        // Each moved column asks for the whole geometry again, header text measured
        // anew: the last state is the one that counts.
        m_geometriesDue = true;
        return;
    }
    QTableView::updateGeometries();
    if (!m_footerBar || m_laying)
        return;
    m_laying = true;
    // The table view sets the margins of its headers here; the footer takes its own row
    // under the rows.
    const int footerHeight = verticalHeader()->defaultSectionSize();
    const QMargins margins = viewportMargins();
    if (margins.bottom() != footerHeight)
        setViewportMargins(margins.left(), margins.top(), margins.right(), footerHeight);
    const QRect vp = viewport()->geometry();
    m_footerBar->setGeometry(frameWidth(), vp.bottom() + 1, vp.right() + 1 - frameWidth(), footerHeight);
    m_laying = false;
}

void TDBGridEh::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    watchModel();
}

QString TDBGridEh::FooterText(int column) const
{
    const ColumnFooter f = columnFooter(column);
    if (f.valueType == fvtStaticText)
        return f.value;
    const QVariant v = SumListValue(column);
    if (!v.isValid())
        return {};
    if (f.valueType == fvtCount)
        return QString::number(v.toInt());
    if (f.decimals >= 0)
        return QString::number(v.toDouble(), 'f', f.decimals);
    return QString::number(v.toDouble(), 'g', 15);
}

TDBGridEh::ColumnFooter TDBGridEh::columnFooter(int column) const
{
    if (column < 0 || size_t(column) >= m_footers.size())
        return {};
    return m_footers[size_t(column)];
}

QVariant TDBGridEh::SumListValue(int column) const
{
    const ColumnFooter f = columnFooter(column);
    const QAbstractItemModel* m = model();
    if (!m || f.valueType == fvtNon || f.valueType == fvtStaticText)
        return {};
    // A count is of the rows alone: no cell of a year's list need be read for it.
    if (f.valueType == fvtCount)
        return m->rowCount();
    // Without the footer bar nothing tells the grid of changed rows: no keeping then.
    if (!m_footerBar)
        return sumsOf({column}).value(0);
    auto it = m_sums.constFind(column);
    if (it != m_sums.constEnd())
        return *it;
    // Every footer that sums is worked out in the same pass over the rows: a row's cells
    // lie together, and a year's rows read once instead of once per column.
    QList<int> due;
    for (int c = 0; c < int(m_footers.size()); ++c) {
        const FooterValueType t = m_footers[size_t(c)].valueType;
        // A hidden column's footer is not drawn: it is worked out only when asked for.
        if ((t == fvtSum || t == fvtAvg) && !m_sums.contains(c) && (c == column || !isColumnHidden(c)))
            due << c;
    }
    const QList<QVariant> sums = sumsOf(due);
    for (qsizetype i = 0; i < due.size(); ++i)
        m_sums.insert(due[i], sums[i]);
    return m_sums.value(column);
}

namespace {

// A cell's edit value as a number: a number read as one (a null of the column's type is no
// number), a text by what it reads as once trimmed.
bool cellNumber(const QVariant& cell, double* v)
{
    switch (cell.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        *v = cell.toDouble();
        return !cell.isNull();
    default: {
        bool ok = false;
        *v = cell.toString().trimmed().toDouble(&ok);
        return ok;
    }
    }
}

// The result at the source of a grid's rows, where every proxy between passes its source's
// values unchanged and no cell was set since the read; null otherwise.
const DbResultModel* sourceResult(const QAbstractItemModel* m, QList<const QAbstractProxyModel*>& chain)
{
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(m)) {
        if (!dynamic_cast<const SourceValuesProxy*>(proxy))
            return nullptr;
        chain << proxy;
        m = proxy->sourceModel();
    }
    const auto* result = qobject_cast<const DbResultModel*>(m);
    return result && result->holdsResultValues() ? result : nullptr;
}

}  // namespace

QList<QVariant> TDBGridEh::sumsOf(const QList<int>& columns) const
{
    const QAbstractItemModel* m = model();
    const qsizetype n = columns.size();
    std::vector<double> sum(static_cast<size_t>(n), 0.0);
    std::vector<int> numbers(static_cast<size_t>(n), 0);
    const int rows = m->rowCount();
    auto add = [&](qsizetype i, bool ok, double v) {
        if (ok) {
            sum[size_t(i)] += v;
            ++numbers[size_t(i)];
        }
    };
    QList<const QAbstractProxyModel*> chain;
    const DbResultModel* source = n > 0 && rows > 0 ? sourceResult(m, chain) : nullptr;
    if (source) {
        // A year's rows read where they lie: each row found once through the proxies, a
        // cell of a number column read without a value made for it.
        auto toSource = [&chain](QModelIndex idx) {
            for (const QAbstractProxyModel* p : chain)
                idx = p->mapToSource(idx);
            return idx;
        };
        const DbResult& result = source->result();
        std::vector<int> sourceColumn(static_cast<size_t>(n));
        std::vector<char> number(static_cast<size_t>(n));
        for (qsizetype i = 0; i < n; ++i) {
            sourceColumn[size_t(i)] = toSource(m->index(0, columns[i])).column();
            number[size_t(i)] = result.isNumberColumn(sourceColumn[size_t(i)]);
        }
        // With as many rows as the result, the proxies only order them (none chose some):
        // a sum does not depend on the order, so the rows are read in the result's own.
        const bool allRows = rows == source->rowCount();
        for (int r = 0; r < rows; ++r) {
            const int row = allRows ? r : toSource(m->index(r, 0)).row();
            for (qsizetype i = 0; i < n; ++i) {
                double v = 0;
                const int c = sourceColumn[size_t(i)];
                const bool ok =
                    number[size_t(i)] ? result.numberAt(row, c, &v) : cellNumber(result.valueAt(row, c), &v);
                add(i, ok, v);
            }
        }
    } else {
        for (int r = 0; r < rows; ++r)
            for (qsizetype i = 0; i < n; ++i) {
                double v = 0;
                const bool ok = cellNumber(m->data(m->index(r, columns[i]), Qt::EditRole), &v);
                add(i, ok, v);
            }
    }
    QList<QVariant> out;
    for (qsizetype i = 0; i < n; ++i) {
        if (columnFooter(columns[i]).valueType == fvtAvg)
            out << (numbers[size_t(i)] > 0 ? QVariant(sum[size_t(i)] / numbers[size_t(i)]) : QVariant(0.0));
        else
            out << QVariant(sum[size_t(i)]);
    }
    return out;
}

TDecisionGrid::TDecisionGrid(QWidget* parent) : QTableView(parent)
{
    LabelFont = font();
}

int TDecisionGrid::RowCount() const
{
    return model() ? model()->rowCount() : 0;
}

int TDecisionGrid::ColCount() const
{
    return model() ? model()->columnCount() : 0;
}

QString TDecisionGrid::Cell(int row, int col) const
{
    const QAbstractItemModel* m = model();
    if (!m)
        return {};
    return m->data(m->index(row, col), Qt::DisplayRole).toString();
}

namespace {
class GridWheelRows : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || !watched->isWidgetType())
            return false;
        auto* view = qobject_cast<QAbstractItemView*>(watched->parent());
        if (!view || view->viewport() != watched || !IsWheelRowsGrid(view))
            return false;
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta == 0)
            return false;
        const Qt::Key key = delta < 0 ? Qt::Key_Down : Qt::Key_Up;
        QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
        return true;
    }
};
}  // namespace

bool IsWheelRowsGrid(const QObject* view)
{
    if (!view || view->property("ownWheel").toBool())
        return false;
    return qobject_cast<const TDBGridEh*>(view) ||
           (qobject_cast<const QAbstractItemView*>(view) &&
            view->objectName().startsWith(QLatin1String("DBGridEh"), Qt::CaseInsensitive));
}

void InstallGridWheelRows()
{
    static GridWheelRows* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new GridWheelRows(qApp);
    qApp->installEventFilter(filter);
}
