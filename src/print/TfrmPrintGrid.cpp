/*
 * Shows a grid's data as a spreadsheet-like sheet in a dialog, where the user can restyle cells,
 * zoom, open or save .xlsx files and print. The TF1Book behind F1Sheet holds content and formats;
 * a table model and a delegate read it while painting, so a format change needs just a repaint,
 * while new sizes, merges or dimensions need Refresh(). Toolbar and menu handlers take the
 * selected range, change the book and update the view. Showing the dialog fills the book, over an
 * .xlsx template when one exists. Printing renders the book into a hidden TPrintPreview, which
 * also supplies the printer.
 */
#include "print/TfrmPrintGrid.h"

#include "core/ProgramFolder.h"

#include "login/MessageBoxes.h"
#include "core_ui/ModalDialogs.h"
#include "print/GridReport.h"
#include "print/PageModel.h"
#include "print/TPrintPreview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------------
// The sheet

class F1Sheet::Model : public QAbstractTableModel {
public:
    // The book is held by reference, so another workbook has to be assigned into the same TF1Book
    // object, followed by reset().
    explicit Model(TF1Book& book, QObject* parent) : QAbstractTableModel(parent), m_book(book) {}
    void reset()
    {
        // The book changes underneath the model without row or column signals, so a full reset
        // makes the view ask for the counts again. The reset also clears the view's selection,
        // which is why Refresh() sets a current cell afterwards.
        beginResetModel();
        endResetModel();
    }
    void changed()
    {
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    // An empty book still gives one row, as columnCount() gives one column, so index (0, 0)
    // exists. A valid parent gets 0 because the cells of a table have no children.
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : std::max(1, m_book.lastRow()); }
    int columnCount(const QModelIndex& p = {}) const override
    {
        return p.isValid() ? 0 : std::max(1, m_book.lastCol());
    }
    QVariant data(const QModelIndex& ix, int role) const override
    {
        // The book counts rows and columns from 1, the model from 0: model index (0, 4) is row 1,
        // column 5 in the book.
        const int r = ix.row() + 1, c = ix.column() + 1;
        const TF1Book::Format f = m_book.format(r, c);
        switch (role) {
        case Qt::DisplayRole:
            return m_book.shownText(r, c);
        case Qt::FontRole: {
            QFont font;
            font.setFamilies({f.fontName, QStringLiteral("WenQuanYi Micro Hei")});
            // The zoom is applied here and not stored in the format: 9 points at 50 % are shown as
            // 4.5. At 10 % they would be 0.9, so the floor of 1 point takes over; QFont accepts no
            // size of 0 or less.
            font.setPointSizeF(std::max(1.0, f.fontSize * m_book.viewScale() / 100.0));
            font.setBold(f.bold);
            font.setItalic(f.italic);
            font.setUnderline(f.underline);
            font.setStrikeOut(f.strikeOut);
            return font;
        }
        case Qt::TextAlignmentRole: {
            // A cell with none of the three explicit alignments follows its content: numbers go
            // right, anything else left. Vertically, whatever is neither top nor centre goes to
            // the bottom.
            Qt::Alignment a = f.hAlign == TF1Book::HLeft     ? Qt::AlignLeft
                              : f.hAlign == TF1Book::HCenter ? Qt::AlignHCenter
                              : f.hAlign == TF1Book::HRight  ? Qt::AlignRight
                              : m_book.isNumber(r, c)        ? Qt::AlignRight
                                                             : Qt::AlignLeft;
            a |= f.vAlign == TF1Book::VTop      ? Qt::AlignTop
                 : f.vAlign == TF1Book::VCenter ? Qt::AlignVCenter
                                                : Qt::AlignBottom;
            return a.toInt();
        }
        case Qt::BackgroundRole:
            // An empty QVariant leaves the cell on the view's own background.
            return f.fill.isValid() ? QVariant(f.fill) : QVariant();
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (o == Qt::Vertical)
            return section + 1;
        // Column letters as a spreadsheet names them.
        QString name;
        // The letters have no zero digit, hence the n - 1 in both steps. Section 25 gives n = 26,
        // so "Z" and stop; section 26 gives n = 27, so "A", then n = 1 and another "A", which
        // makes "AA".
        for (int n = section + 1; n > 0; n = (n - 1) / 26)
            name.prepend(QChar(u'A' + (n - 1) % 26));
        return name;
    }

private:
    TF1Book& m_book;
};

// Adds what the model's roles cannot express: word wrap per cell, and cell borders drawn over the
// normally painted cell.
class F1Sheet::Delegate : public QStyledItemDelegate {
public:
    Delegate(TF1Book& book, QObject* parent) : QStyledItemDelegate(parent), m_book(book) {}
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& ix) const override
    {
        QStyledItemDelegate::initStyleOption(o, ix);
        const TF1Book::Format f = m_book.format(ix.row() + 1, ix.column() + 1);
        // The view has word wrap switched on for the whole table, so the flag arrives set and must
        // be cleared for cells whose format does not wrap.
        if (f.wordWrap)
            o->features |= QStyleOptionViewItem::WrapText;
        else
            o->features &= ~QStyleOptionViewItem::WrapText;
    }
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& ix) const override
    {
        QStyledItemDelegate::paint(p, opt, ix);
        const int r = ix.row() + 1, c = ix.column() + 1;
        // A merged area is painted once, for its top left cell, with opt.rect covering the whole
        // span. The right and bottom borders therefore come from the cells at the far edges: for
        // B2:D3 the right line is read from D2 and the bottom line from B3. QRect's right() and
        // bottom() are inclusive, so they are the last column and row themselves.
        const QRect m = m_book.mergeAt(r, c);
        const TF1Book::Format f = m_book.format(r, c);
        const TF1Book::Format right = m_book.format(r, m.right());
        const TF1Book::Format low = m_book.format(m.bottom(), c);
        const QRect box = opt.rect.adjusted(0, 0, -1, -1);
        // The view paints its cells with one shared painter, so the pen has to be put back for the
        // next cell.
        p->save();
        p->setPen(QPen(f.borderColor, 1));
        if (f.borderTop)
            p->drawLine(box.topLeft(), box.topRight());
        if (f.borderLeft)
            p->drawLine(box.topLeft(), box.bottomLeft());
        p->setPen(QPen(right.borderColor, 1));
        if (right.borderRight)
            p->drawLine(box.topRight(), box.bottomRight());
        p->setPen(QPen(low.borderColor, 1));
        if (low.borderBottom)
            p->drawLine(box.bottomLeft(), box.bottomRight());
        p->restore();
    }

private:
    TF1Book& m_book;
};

F1Sheet::F1Sheet(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("F1Book"));
    // The model and the delegate both refer to m_book and are children of the sheet. The parent
    // matters for the delegate, as a view does not take ownership of one.
    m_model = new Model(m_book, this);
    setModel(m_model);
    setItemDelegate(new Delegate(m_book, this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A contiguous selection stays one rectangle, the shape in which SelectionRange() hands it to
    // the book's range operations.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setShowGrid(true);
    setGridStyle(Qt::DotLine);
    setWordWrap(true);
}

// Rebuilds the view from the book: counts, column widths, row heights, spans and current cell.
// Needed whenever the book is replaced or its scale changes, since the view keeps its own copy of
// the sizes and spans. Old spans go first, so that none outlives the merge it came from.
void F1Sheet::Refresh()
{
    clearSpans();
    m_model->reset();
    const double s = m_book.viewScale() / 100.0;
    for (int c = 1; c <= m_model->columnCount(); ++c) {
        const int w = m_book.colWidth(c);
        // Set on each pass in both directions, so a column hidden by an earlier book shows again
        // when the new one gives it a width. Only a width of exactly 0 hides it.
        setColumnHidden(c - 1, w == 0);
        // Converts the book's width to pixels, rounded to nearest: 2560 gives 10 * 7 = 70 pixels
        // at 100 % and 35 at 50 %. The minimum of 1 keeps a narrow column from vanishing at a
        // small scale.
        if (w > 0)
            setColumnWidth(c - 1, std::max(1, int(w / 256.0 * 7 * s + 0.5)));
    }
    // A height of 300 gives 20 pixels at 100 %. Unlike columns, a row of height 0 is not hidden
    // but gets the minimum of 1 pixel.
    for (int r = 1; r <= m_model->rowCount(); ++r)
        setRowHeight(r - 1, std::max(1, int(m_book.rowHeight(r) / 15.0 * s + 0.5)));
    // A merge may reach below the last used row. One that starts there is skipped, and one that
    // crosses it is cut: rows 8 to 12 in a model of 10 rows span min(5, 10 - 8 + 1) = 3 rows.
    for (const QRect& m : m_book.merges())
        if (m.top() <= m_model->rowCount())
            setSpan(m.top() - 1, m.left() - 1, std::min(m.height(), m_model->rowCount() - m.top() + 1), m.width());
    // Only the top left cell of the stored range becomes current, so a larger selection shrinks to
    // that cell after a refresh.
    const QRect sel = m_book.selection();
    setCurrentIndex(m_model->index(sel.top() - 1, sel.left() - 1));
}

// The selection in the book's coordinates: 1-based, with columns as x and rows as y, widened to
// whole merged areas. Without a selection it falls back to the current cell, and without that to
// cell (1, 1), so callers can use the result without testing for an empty range.
QRect F1Sheet::SelectionRange() const
{
    const QModelIndexList ixs = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (ixs.isEmpty()) {
        const QModelIndex cur = currentIndex();
        if (!cur.isValid())
            return QRect(1, 1, 1, 1);
        return m_book.mergeAt(cur.row() + 1, cur.column() + 1);
    }
    QRect r;
    // The first united() starts from a null rectangle, which QRect ignores, so the result does not
    // get pulled towards (0, 0).
    for (const QModelIndex& ix : ixs)
        r = r.united(m_book.mergeAt(ix.row() + 1, ix.column() + 1));
    return r;
}

void F1Sheet::SetViewScale(int percent)
{
    // The limits match the smallest and largest entries of the scale box. The refresh is needed
    // because widths and heights are computed from the scale, not just the fonts.
    m_book.setViewScale(std::clamp(percent, 10, 400));
    Refresh();
}

// ---------------------------------------------------------------------------------
// The window

namespace {

// Makes an icon button; the hint is its tooltip. With a text given, that text is shown beside the
// icon, otherwise the hint also serves as the button's undisplayed text.
QToolButton* gridTool(QToolBar* bar, const char* name, const QString& hint, QStyle::StandardPixmap icon,
                      const QString& text = {})
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setText(text.isEmpty() ? hint : text);
    b->setIcon(bar->style()->standardIcon(icon));
    b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    bar->addWidget(b);
    return b;
}

QToolButton* gridTextTool(QToolBar* bar, const char* name, const QString& text)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

}  // namespace

// Builds the window without filling it: the workbook is loaded in showEvent(). The menu and
// toolbar must exist before the layout takes them in.
TfrmPrintGrid::TfrmPrintGrid(TGridData data, QWidget* parent) : QDialog(parent), m_data(std::move(data))
{
    setObjectName(QStringLiteral("TfrmPrintGrid"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

    QMenuBar* menu = buildMainMenu();
    buildControlBar();

    F1Book = new F1Sheet(this);
    // This preview stays hidden and outside the layout. It serves as the holder of the printer and
    // the page document, and it does the printing.
    m_pages = new TPrintPreview(this);
    m_pages->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menu);
    layout->addWidget(ControlBar);
    layout->addWidget(F1Book, 1);

    // Connected last on purpose: filling the scale box and selecting "100" change its index, and a
    // connected cmbScaleChange() would then run before F1Book exists.
    connectToolBar();
}

TfrmPrintGrid::~TfrmPrintGrid() = default;

// The alignment entries here change one axis and leave the other and the wrapping alone, unlike
// the toolbar's alignment buttons. File, font and number format entries share their handlers with
// the toolbar.
QMenuBar* TfrmPrintGrid::buildMainMenu()
{
    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = menu->addMenu(QStringLiteral("文件(&F)"));
    QAction* openFile = file->addAction(QStringLiteral("打开(&O)"));
    openFile->setObjectName(QStringLiteral("O1"));
    QAction* save = file->addAction(QStringLiteral("保存(&S)"));
    save->setObjectName(QStringLiteral("S1"));
    QAction* exitFile = file->addAction(QStringLiteral("退出(&X)"));
    exitFile->setObjectName(QStringLiteral("X1"));
    QMenu* edit = menu->addMenu(QStringLiteral("编辑(&E)"));
    QMenu* horizontal = edit->addMenu(QStringLiteral("水平对齐方式(&H)"));
    QAction* l1 = horizontal->addAction(QStringLiteral("左对齐(&L)"));
    QAction* m2 = horizontal->addAction(QStringLiteral("居中(&M)"));
    QAction* r3 = horizontal->addAction(QStringLiteral("右对齐(&R)"));
    QMenu* vertical = edit->addMenu(QStringLiteral("垂直对齐方式(&V)"));
    QAction* t2 = vertical->addAction(QStringLiteral("上对齐(&T)"));
    QAction* m3 = vertical->addAction(QStringLiteral("居中(&M)"));
    QAction* b1 = vertical->addAction(QStringLiteral("下对齐(&B)"));
    QMenu* format = menu->addMenu(QStringLiteral("格式(&O)"));
    QAction* font = format->addAction(QStringLiteral("字体(&F)..."));
    QAction* general = format->addAction(QStringLiteral("普通格式(G)"));
    QAction* currency = format->addAction(QStringLiteral("货币格式(&C)"));
    QAction* fixed = format->addAction(QStringLiteral("千位分隔符(&S)"));
    QAction* percent = format->addAction(QStringLiteral("百分数(&P)"));
    QAction* choose = format->addAction(QStringLiteral("选择(&Q)"));
    QAction* exitMenu = menu->addAction(QStringLiteral("退出(&X)"));
    exitMenu->setObjectName(QStringLiteral("X2"));
    // These actions take their caption as object name, so rewording a caption also changes the
    // name used to look the action up.
    for (QAction* a : {l1, m2, r3, t2, m3, b1, font, general, currency, fixed, percent, choose})
        a->setObjectName(a->text());
    connect(openFile, &QAction::triggered, this, &TfrmPrintGrid::ToolBtnOpenClick);
    connect(save, &QAction::triggered, this, &TfrmPrintGrid::ToolBtnSaveClick);
    connect(exitFile, &QAction::triggered, this, &TfrmPrintGrid::ToolBtnExitClick);
    connect(exitMenu, &QAction::triggered, this, &TfrmPrintGrid::ToolBtnExitClick);
    connect(font, &QAction::triggered, this, &TfrmPrintGrid::ToolBtnFontClick);
    connect(l1, &QAction::triggered, this, &TfrmPrintGrid::L1Click);
    connect(m2, &QAction::triggered, this, &TfrmPrintGrid::M2Click);
    connect(r3, &QAction::triggered, this, &TfrmPrintGrid::R3Click);
    connect(t2, &QAction::triggered, this, &TfrmPrintGrid::T2Click);
    connect(m3, &QAction::triggered, this, &TfrmPrintGrid::M3Click);
    connect(b1, &QAction::triggered, this, &TfrmPrintGrid::B1Click);
    connect(general, &QAction::triggered, this, &TfrmPrintGrid::ToolBtnGeneralClick);
    connect(currency, &QAction::triggered, this, &TfrmPrintGrid::ToolBtnCurrencyClick);
    connect(fixed, &QAction::triggered, this, &TfrmPrintGrid::ToolBtnFixedClick);
    connect(percent, &QAction::triggered, this, &TfrmPrintGrid::ToolBtnPercentClick);
    connect(choose, &QAction::triggered, this, &TfrmPrintGrid::NumberFormatChoiceClick);
    return menu;
}

void TfrmPrintGrid::buildControlBar()
{
    ControlBar = new QToolBar(this);
    ControlBar->setObjectName(QStringLiteral("ControlBar"));
    ToolBtnOpen = gridTool(ControlBar, "ToolBtnOpen", QStringLiteral("打开文件"), QStyle::SP_DialogOpenButton);
    ToolBtnSave = gridTool(ControlBar, "ToolBtnSave", QStringLiteral("保存文件"), QStyle::SP_DialogSaveButton,
                           QStringLiteral("保存(&S)..."));
    ToolBtnReply = gridTool(ControlBar, "ToolBtnReply", QStringLiteral("重新统计"), QStyle::SP_BrowserReload);
    ToolBtnSetPrinter =
        gridTool(ControlBar, "ToolBtnSetPrinter", QStringLiteral("打印设置"), QStyle::SP_FileDialogDetailedView);
    ToolBtnPrint = gridTool(ControlBar, "ToolBtnPrint", QStringLiteral("打印"), QStyle::SP_DialogApplyButton);
    ToolBtnExit = gridTool(ControlBar, "ToolBtnExit", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    ControlBar->addSeparator();
    ControlBar->addWidget(new QLabel(QStringLiteral("显示比例："), ControlBar));
    cmbScale = new QComboBox(ControlBar);
    cmbScale->setObjectName(QStringLiteral("cmbScale"));
    cmbScale->addItems({QStringLiteral("10"), QStringLiteral("25"), QStringLiteral("50"), QStringLiteral("75"),
                        QStringLiteral("100"), QStringLiteral("150"), QStringLiteral("200"), QStringLiteral("400")});
    cmbScale->setCurrentText(QStringLiteral("100"));
    ControlBar->addWidget(cmbScale);
    ControlBar->addWidget(new QLabel(QStringLiteral("%"), ControlBar));
    ControlBar->addSeparator();
    ToolBtnFont = gridTextTool(ControlBar, "ToolBtnFont", QStringLiteral("设置字体"));
    ToolBtnLeft = gridTextTool(ControlBar, "ToolBtnLeft", QStringLiteral("左对齐"));
    ToolBtnCenter = gridTextTool(ControlBar, "ToolBtnCenter", QStringLiteral("居中"));
    ToolBtnRight = gridTextTool(ControlBar, "ToolBtnRight", QStringLiteral("右对齐"));
    ControlBar->addSeparator();
    ToolBtnGeneral = gridTextTool(ControlBar, "ToolBtnGeneral", QStringLiteral("一般格式"));
    ToolBtnCurrency = gridTextTool(ControlBar, "ToolBtnCurrency", QStringLiteral("货币格式"));
    ToolBtnFixed = gridTextTool(ControlBar, "ToolBtnFixed", QStringLiteral("千位分隔符"));
    ToolBtnPercent = gridTextTool(ControlBar, "ToolBtnPercent", QStringLiteral("百分数"));
    ControlBar->addSeparator();
    ToolBtnNoBorder = gridTextTool(ControlBar, "ToolBtnNoBorder", QStringLiteral("清除边框"));
    ToolBtnFillBorder = gridTextTool(ControlBar, "ToolBtnFillBorder", QStringLiteral("生成内外边框"));
    ToolBtnBorder = gridTextTool(ControlBar, "ToolBtnBorder", QStringLiteral("生成外边框"));
    ToolBtnCenterBorder = gridTextTool(ControlBar, "ToolBtnCenterBorder", QStringLiteral("生成内边框"));
}

void TfrmPrintGrid::connectToolBar()
{
    connect(ToolBtnOpen, &QToolButton::clicked, this, &TfrmPrintGrid::ToolBtnOpenClick);
    connect(ToolBtnSave, &QToolButton::clicked, this, &TfrmPrintGrid::ToolBtnSaveClick);
    connect(ToolBtnReply, &QToolButton::clicked, this, &TfrmPrintGrid::ToolBtnReplyClick);
    connect(ToolBtnSetPrinter, &QToolButton::clicked, this, &TfrmPrintGrid::ToolBtnSetPrinterClick);
    connect(ToolBtnPrint, &QToolButton::clicked, this, &TfrmPrintGrid::ToolBtnPrintClick);
    connect(ToolBtnExit, &QToolButton::clicked, this, &TfrmPrintGrid::ToolBtnExitClick);
    connect(ToolBtnFont, &QToolButton::clicked, this, &TfrmPrintGrid::ToolBtnFontClick);
    connect(ToolBtnLeft, &QToolButton::clicked, this, &TfrmPrintGrid::ToolBtnLeftClick);
    connect(ToolBtnCenter, &QToolButton::clicked, this, &TfrmPrintGrid::ToolBtnCenterClick);
    connect(ToolBtnRight, &QToolButton::clicked, this, &TfrmPrintGrid::ToolBtnRightClick);
    connect(ToolBtnGeneral, &QToolButton::clicked, this, &TfrmPrintGrid::ToolBtnGeneralClick);
    connect(ToolBtnCurrency, &QToolButton::clicked, this, &TfrmPrintGrid::ToolBtnCurrencyClick);
    connect(ToolBtnFixed, &QToolButton::clicked, this, &TfrmPrintGrid::ToolBtnFixedClick);
    connect(ToolBtnPercent, &QToolButton::clicked, this, &TfrmPrintGrid::ToolBtnPercentClick);
    connect(ToolBtnNoBorder, &QToolButton::clicked, this, &TfrmPrintGrid::ToolBtnNoBorderClick);
    connect(ToolBtnFillBorder, &QToolButton::clicked, this, &TfrmPrintGrid::ToolBtnFillBorderClick);
    connect(ToolBtnBorder, &QToolButton::clicked, this, &TfrmPrintGrid::ToolBtnBorderClick);
    connect(ToolBtnCenterBorder, &QToolButton::clicked, this, &TfrmPrintGrid::ToolBtnCenterBorderClick);
    connect(cmbScale, &QComboBox::currentIndexChanged, this, &TfrmPrintGrid::cmbScaleChange);
}

int TfrmPrintGrid::Open()
{
    // Maximised and centred on the screen.
    if (QScreen* screen = this->screen())
        setGeometry(screen->availableGeometry());
    // The geometry set above remains the window's normal size, to which it returns when the user
    // leaves the maximised state.
    setWindowState(windowState() | Qt::WindowMaximized);
    return RunModal(this);
}

void TfrmPrintGrid::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Refilling then would replace the user's formatting, so only a show made by the
    // program fills the book.
    if (!e->spontaneous())
        FillBook();
}

void TfrmPrintGrid::FillBook()
{
    setWindowTitle(m_data.Title);
    if (!m_data.Grid)
        return;
    // The workbook template beside the program, read before every fill: the fill writes
    // its cells over the template's formats. An unreadable one ends the fill with the
    // workbook as it was.
    const QString layout = ProgramFile(QString::fromLatin1(F1BookTemplateName));
    if (QFileInfo::exists(layout)) {
        TF1Book read;
        QString error;
        if (!read.ReadXlsx(layout, &error)) {
            ShowDetailMessage(QStringLiteral("提示"), QStringLiteral("找不到模板！"), error);
            return;
        }
        // The template is read into a separate book and assigned after success, so a failed read
        // cannot leave a half-loaded sheet. The scale is carried over because the assignment
        // replaces the whole book.
        read.setViewScale(F1Book->Book().viewScale());
        F1Book->Book() = read;
        FillGridBook(F1Book->Book(), m_data, m_layout, false);
    } else {
        FillGridBook(F1Book->Book(), m_data, m_layout);
    }
    // The scale box has the last word, so the sheet matches the percentage displayed whatever the
    // fill did. It must come before Refresh(), which computes the sizes from it.
    F1Book->Book().setViewScale(cmbScale->currentText().toInt());
    F1Book->Refresh();
}

void TfrmPrintGrid::ToolBtnReplyClick()
{
    // Fills again from the data given to the constructor; it runs no query here. With a template
    // present the book is replaced, so formats the user set and a file opened meanwhile are gone.
    FillBook();
}

// The setup and print dialogs both work on this one printer object, so choices made in the first
// are still there in the second.
QPrinter& TfrmPrintGrid::Printer()
{
    return m_pages->Printer();
}

void TfrmPrintGrid::ToolBtnSetPrinterClick()
{
    // The result needs no check: an accepted dialog has already written its choices into the
    // printer, and nothing is printed here.
    QPrintDialog dialog(&Printer(), this);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    RunModal(&dialog);
}

void TfrmPrintGrid::ToolBtnPrintClick()
{
    QPrintDialog dialog(&Printer(), this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (RunModal(&dialog) != QDialog::Accepted)
        return;
    // Pages are rendered from the book as it stands now, with the user's changes. This has to
    // precede TotalPages(), which is read for the last page to print.
    F1Book->Book().RenderPages(m_pages->Document());
    // Override cursors are kept on a stack, so this call needs its matching restore; an early
    // return added in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_pages->PrintPages(1, m_pages->TotalPages());
    QApplication::restoreOverrideCursor();
    m_lastOutput = m_pages->LastOutput();
}

// The common path of the format commands. The range is stored in the book as well, so that a later
// Refresh() goes back to it. A repaint is enough here, as the model and delegate read the formats
// from the book while painting.
void TfrmPrintGrid::changeSelection(const std::function<void(TF1Book::Format&)>& change)
{
    const QRect sel = F1Book->SelectionRange();
    F1Book->Book().changeRange(sel, change);
    F1Book->Book().setSelection(sel);
    F1Book->viewport()->update();
}

void TfrmPrintGrid::ToolBtnFontClick()
{
    // The dialog starts from the font of the range's top left cell. On acceptance all six
    // properties go to the whole range, so a mixed selection becomes uniform even in properties
    // the user did not touch.
    const QRect sel = F1Book->SelectionRange();
    const TF1Book::Format f = F1Book->Book().format(sel.top(), sel.left());
    QFont start;
    start.setFamily(f.fontName);
    start.setPointSizeF(f.fontSize);
    start.setBold(f.bold);
    start.setItalic(f.italic);
    start.setUnderline(f.underline);
    start.setStrikeOut(f.strikeOut);
    QFontDialog dialog(start, this);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (RunModal(&dialog) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.currentFont();
    changeSelection([&](TF1Book::Format& x) {
        x.fontName = chosen.family();
        // QFont reports -1 when its size was set in pixels; the cell then keeps its own size.
        x.fontSize = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : x.fontSize;
        x.bold = chosen.bold();
        x.italic = chosen.italic();
        x.underline = chosen.underline();
        x.strikeOut = chosen.strikeOut();
    });
    F1Book->Refresh();
}

// A value of -1 leaves that axis as it is. The wrap flag can only switch wrapping on: false means
// unchanged, not off. For example (HLeft, -1, false) sets the horizontal alignment and nothing
// else.
void TfrmPrintGrid::alignSelection(int h, int v, bool wrap)
{
    changeSelection([&](TF1Book::Format& x) {
        if (h >= 0)
            x.hAlign = TF1Book::HAlign(h);
        if (v >= 0)
            x.vAlign = TF1Book::VAlign(v);
        if (wrap)
            x.wordWrap = true;
    });
}

void TfrmPrintGrid::ToolBtnLeftClick()
{
    // The toolbar's three alignment buttons also move the text to the bottom and turn on wrapping,
    // so they override a vertical alignment chosen from the menu.
    alignSelection(TF1Book::HLeft, TF1Book::VBottom, true);
}

void TfrmPrintGrid::ToolBtnCenterClick()
{
    alignSelection(TF1Book::HCenter, TF1Book::VBottom, true);
}

void TfrmPrintGrid::ToolBtnRightClick()
{
    alignSelection(TF1Book::HRight, TF1Book::VBottom, true);
}

void TfrmPrintGrid::L1Click()
{
    // The six menu commands from here on pass -1 for the axis they do not concern, so horizontal
    // and vertical choices can be combined in either order.
    alignSelection(TF1Book::HLeft, -1, false);
}

void TfrmPrintGrid::M2Click()
{
    alignSelection(TF1Book::HCenter, -1, false);
}

void TfrmPrintGrid::R3Click()
{
    alignSelection(TF1Book::HRight, -1, false);
}

void TfrmPrintGrid::T2Click()
{
    alignSelection(-1, TF1Book::VTop, false);
}

void TfrmPrintGrid::M3Click()
{
    alignSelection(-1, TF1Book::VCenter, false);
}

void TfrmPrintGrid::B1Click()
{
    alignSelection(-1, TF1Book::VBottom, false);
}

void TfrmPrintGrid::ToolBtnGeneralClick()
{
    // This and the next three handlers change the number format alone; font, alignment and borders
    // of the range stay.
    changeSelection([](TF1Book::Format& x) { x.numberFormat = TF1Book::NfGeneral; });
}

void TfrmPrintGrid::ToolBtnCurrencyClick()
{
    changeSelection([](TF1Book::Format& x) { x.numberFormat = TF1Book::NfCurrency; });
}

void TfrmPrintGrid::ToolBtnFixedClick()
{
    changeSelection([](TF1Book::Format& x) { x.numberFormat = TF1Book::NfThousands; });
}

void TfrmPrintGrid::ToolBtnPercentClick()
{
    changeSelection([](TF1Book::Format& x) { x.numberFormat = TF1Book::NfPercent; });
}

void TfrmPrintGrid::NumberFormatChoiceClick()
{
    // The position in this list is used as the TF1Book::NumberFormat value, in both directions.
    // The order must follow the enum, so a new format needs its name at the matching place.
    const QStringList names{QStringLiteral("普通格式"), QStringLiteral("货币格式"), QStringLiteral("千位分隔符"),
                            QStringLiteral("百分数")};
    const QRect sel = F1Book->SelectionRange();
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("NumberFormatDialog"));
    dialog.setWindowTitle(QStringLiteral("数字格式"));
    dialog.setLabelText(QStringLiteral("数字格式："));
    dialog.setComboBoxItems(names);
    dialog.setComboBoxEditable(false);
    // value() gives an empty string for a position outside the list, where operator[] would fail.
    // The preset comes from the range's top left cell.
    dialog.setTextValue(names.value(int(F1Book->Book().format(sel.top(), sel.left()).numberFormat)));
    if (RunModal(&dialog) != QDialog::Accepted)
        return;
    const int chosen = int(names.indexOf(dialog.textValue()));
    // A text that is not in the list has index -1, which must not be cast to a format.
    if (chosen >= 0)
        changeSelection([&](TF1Book::Format& x) { x.numberFormat = TF1Book::NumberFormat(chosen); });
}

void TfrmPrintGrid::ToolBtnNoBorderClick()
{
    const QRect sel = F1Book->SelectionRange();
    F1Book->Book().clearBorders(sel);
    F1Book->viewport()->update();
}

void TfrmPrintGrid::ToolBtnFillBorderClick()
{
    // The two flags select the outer frame and the inner lines, in that order: both here, just the
    // frame in the next handler, just the inner lines in the one after.
    F1Book->Book().setBorders(F1Book->SelectionRange(), true, true);
    F1Book->viewport()->update();
}

void TfrmPrintGrid::ToolBtnBorderClick()
{
    F1Book->Book().setBorders(F1Book->SelectionRange(), true, false);
    F1Book->viewport()->update();
}

void TfrmPrintGrid::ToolBtnCenterBorderClick()
{
    F1Book->Book().setBorders(F1Book->SelectionRange(), false, true);
    F1Book->viewport()->update();
}

void TfrmPrintGrid::cmbScaleChange()
{
    // A text that is not a whole number leaves the scale as it was.
    bool ok = false;
    const int percent = cmbScale->currentText().toInt(&ok);
    if (ok)
        F1Book->SetViewScale(percent);
}

void TfrmPrintGrid::ToolBtnSaveClick()
{
    QFileDialog dialog(this, QStringLiteral("保存文件"));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Excel 工作簿 (*.xlsx)"));
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    if (RunModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The spacer row under the used area stays out of the file; the book on screen keeps
    // it, so a second save writes the same rows.
    TF1Book copy = F1Book->Book();
    // A book whose last row is 21 is written with 20 rows. The lower bound keeps an empty book at
    // 0 instead of -1.
    copy.setLastRow(std::max(0, copy.lastRow() - 1));
    QString error;
    if (!copy.WriteXlsx(dialog.selectedFiles().first(), &error))
        ShowError(QStringLiteral("保存文件失败！") + error);
}

void TfrmPrintGrid::ToolBtnOpenClick()
{
    QFileDialog dialog(this, QStringLiteral("打开文件"));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("所有文件 (*)")});
    if (RunModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // A file that cannot be read leaves the workbook as it is, without a word.
    TF1Book read;
    if (!read.ReadXlsx(dialog.selectedFiles().first()))
        return;
    // A file brings its own scale; keeping the current one leaves the sheet in step with the scale
    // box. The grid data in m_data is untouched, so ToolBtnReplyClick() can bring the original
    // sheet back.
    read.setViewScale(F1Book->Book().viewScale());
    F1Book->Book() = read;
    F1Book->Refresh();
}

void TfrmPrintGrid::ToolBtnExitClick()
{
    // Closing a visible QDialog rejects it, which ends the modal run started in Open().
    close();
}
