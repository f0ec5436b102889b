/*
 * Shows a filled print template as pages in a preview window, from which it can be printed or
 * exported as a workbook. LoadTemplate fills m_template, then RenderTemplate sets the paper and
 * has m_renderer draw into the document owned by PrintPreview, with m_book as its mirror while
 * export is on. User commands run through actions whose tags select the case in a shared handler,
 * and the toolbar buttons mostly just trigger these actions. Signals of PrintPreview come back to
 * keep the title, page number, zoom list and enabled actions in step. The paper has to be set
 * before the document is begun, and each begun document has to be ended.
 */
#include "print/TFrm_Tpl_Preview.h"

#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core_ui/ModalDialogs.h"
#include "print/TF1Book.h"
#include "print/TFrm_Tpl_ParamValue.h"
#include "print/TemplateRenderer.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("打印预览");
const QString kBuildingCaption = QStringLiteral("打印预览 - 创建打印页...");

// Reads a page number: " 7 " gives 7, while an empty, non-numeric or overflowing text gives 1.
// Zero and negative numbers are passed on as they are.
int intOr1(const QString& s)
{
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? n : 1;
}

// A button of the control bar. Its visibility belongs to the bar's action for it, which
// Placed gets when asked for.
QToolButton* toolButton(QToolBar* bar, const QString& name, const QString& text, const QString& hint,
                        QStyle::StandardPixmap icon = QStyle::SP_CustomBase, QAction** placed = nullptr)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    if (icon != QStyle::SP_CustomBase) {
        b->setIcon(bar->style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    QAction* a = bar->addWidget(b);
    if (placed)
        *placed = a;
    return b;
}

}  // namespace

// The position of an entry is its meaning: cbbZoomComboBoxChange, PrintPreviewZoomChange and the
// tags of the zoom actions rely on it. An entry added or moved here has to be matched in all of
// them.
QStringList TFrm_Tpl_Preview::ZoomEntries()
{
    return {QStringLiteral("整页"), QStringLiteral("适合宽度"), QStringLiteral("适合高度"), QStringLiteral("200%"),
            QStringLiteral("150%"), QStringLiteral("100%"),     QStringLiteral("75%"),      QStringLiteral("50%"),
            QStringLiteral("40%"),  QStringLiteral("30%"),      QStringLiteral("25%"),      QStringLiteral("20%"),
            QStringLiteral("15%"),  QStringLiteral("10%")};
}

TFrm_Tpl_Preview::TFrm_Tpl_Preview(QWidget* parent)
    : QDialog(parent), m_template(std::make_unique<TPrintTemplate>()), m_book(std::make_unique<TF1Book>())
{
    setObjectName(QStringLiteral("TFrm_Tpl_Preview"));
    setWindowTitle(kCaption);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // The template asks for its parameters through this callback, so it needs no knowledge of the
    // dialog class. A false result means the user cancelled or there was no parameter list.
    m_template->ParamDialog = [](ParamDialogRequest& r) { return ShowParamDialog(r); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The actions come first, because the menu and the control bar both take them over.
    createActions();

    buildMainMenu();
    layout->setMenuBar(MainMenu);

    buildControlBar();
    layout->addWidget(ControlBar);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    Thumbnails = new QListWidget(splitter);
    Thumbnails->setObjectName(QStringLiteral("Thumbnails"));
    Thumbnails->setMinimumWidth(110);
    PrintPreview = new TPrintPreview(splitter);
    PrintPreview->SetThumbnails(Thumbnails);
    splitter->addWidget(Thumbnails);
    splitter->addWidget(PrintPreview);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    connect(PrintPreview, &TPrintPreview::ZoomChange, this, [this] { PrintPreviewZoomChange(); });
    connect(PrintPreview, &TPrintPreview::Change, this, [this] { PrintPreviewChange(); });
    connect(PrintPreview, &TPrintPreview::BeginDocEvent, this, [this] { PrintPreviewBeginDoc(); });
    connect(PrintPreview, &TPrintPreview::EndDocEvent, this, [this] { PrintPreviewEndDoc(); });
    connect(PrintPreview, &TPrintPreview::BeforePrint, this, [this] { PrintPreviewBeforePrint(); });
    connect(PrintPreview, &TPrintPreview::AfterPrint, this, [this] { PrintPreviewAfterPrint(); });
    connect(PrintPreview, &TPrintPreview::PrintProgress, this,
            [this](int page, int done, int count) { PrintPreviewPrintProgress(page, done, count); });

    // Needs PrintPreview, whose document it draws into, and has to exist before SetExportable
    // below, which sets its Mirror.
    m_renderer = std::make_unique<TemplateRenderer>(*m_template, PrintPreview->Document());
    // FormCreate: zoom 100 %, the zoom list showing it.
    PrintPreview->SetZoom(100);
    // Called directly so that the list shows 100% whether or not SetZoom reported a change.
    PrintPreviewZoomChange();
    SetRefreshable(false);
    SetExportable(false);
    // There is no page yet; PrintPreviewEndDoc enables the action once a document has pages.
    actPrintCurrent->setEnabled(false);
    resize(900, 700);
}

TFrm_Tpl_Preview::~TFrm_Tpl_Preview() = default;

void TFrm_Tpl_Preview::createActions()
{
    // Each action is also added to the window itself, so its shortcut works there and not only
    // through the menu. The tag travels as the action's data and is read when the action is
    // triggered.
    auto action = [this](const QString& name, const QString& text, int tag) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setData(tag);
        addAction(a);
        return a;
    };
    // Print tags for actPrintAllExecute: 1 the current page, 2 everything, 3 a range asked for.
    // The printer and close actions have handlers of their own, and their tag 0 is not read.
    actPrintCurrent = action(QStringLiteral("actPrintCurrent"), QStringLiteral("打印当前页"), 1);
    actPrintAll = action(QStringLiteral("actPrintAll"), QStringLiteral("打印所有"), 2);
    actPrintAll->setShortcut(QKeySequence(Qt::Key_P));
    actPrintRange = action(QStringLiteral("actPrintRange"), QStringLiteral("打印指定页"), 3);
    actPrintRange->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    actPrinter = action(QStringLiteral("actPrinter"), QStringLiteral("打印机"), 0);
    actClose = action(QStringLiteral("actClose"), QStringLiteral("关  闭"), 0);
    // Tags for actFirstExecute: 1 first, 2 back, 3 forward, 4 last. Tag 5, the typed page number,
    // has no action and comes from EdtPage.
    actFirst = action(QStringLiteral("actFirst"), QStringLiteral("第一笔"), 1);
    actPrior = action(QStringLiteral("actPrior"), QStringLiteral("上一笔"), 2);
    actNext = action(QStringLiteral("actNext"), QStringLiteral("下一笔"), 3);
    actLast = action(QStringLiteral("actLast"), QStringLiteral("末一笔"), 4);
    // These tags are positions in ZoomEntries: 5 is "100%", 1 the page width, 0 the whole page.
    actZoom100 = action(QStringLiteral("actZoom100"), QStringLiteral("缩放至100%"), 5);
    actZoomWidth = action(QStringLiteral("actZoomWidth"), QStringLiteral("缩放至页宽"), 1);
    actZoomPage = action(QStringLiteral("actZoomPage"), QStringLiteral("整页"), 0);
    for (QAction* a : {actPrintCurrent, actPrintAll, actPrintRange})
        connect(a, &QAction::triggered, this, [this, a] { actPrintAllExecute(a->data().toInt()); });
    for (QAction* a : {actFirst, actPrior, actNext, actLast})
        connect(a, &QAction::triggered, this, [this, a] { actFirstExecute(a->data().toInt()); });
    for (QAction* a : {actZoom100, actZoomWidth, actZoomPage})
        connect(a, &QAction::triggered, this, [this, a] { actOrgExecute(a->data().toInt()); });
    connect(actPrinter, &QAction::triggered, this, [this] { actPrinterExecute(); });
    connect(actClose, &QAction::triggered, this, [this] { actCloseExecute(); });
}

void TFrm_Tpl_Preview::buildMainMenu()
{
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    QMenu* file = MainMenu->addMenu(QStringLiteral("文件(&F)"));
    file->addActions({actPrintCurrent, actPrintAll, actPrintRange});
    file->addSeparator();
    file->addAction(actPrinter);
    file->addSeparator();
    file->addAction(actClose);
    QMenu* move = MainMenu->addMenu(QStringLiteral("移动(&G)"));
    move->addActions({actFirst, actPrior, actNext, actLast});
    QMenu* zoom = MainMenu->addMenu(QStringLiteral("缩放(&Z)"));
    zoom->addActions({actZoom100, actZoomWidth, actZoomPage});
}

void TFrm_Tpl_Preview::buildControlBar()
{
    ControlBar = new QToolBar(this);
    ControlBar->setObjectName(QStringLiteral("ControlBar"));
    // The bar's action for the button is kept in m_refreshPlace, because SetRefreshable shows and
    // hides the button through it; the export button works the same way.
    TlBtnRefresh = toolButton(ControlBar, QStringLiteral("TlBtnRefresh"), QStringLiteral("刷新"),
                              QStringLiteral("重新查询统计"), QStyle::SP_BrowserReload, &m_refreshPlace);
    connect(TlBtnRefresh, &QToolButton::clicked, this, [this] { TlBtnRefreshClick(); });
    TlBtnExport = toolButton(ControlBar, QStringLiteral("TlBtnExport"), QStringLiteral("导出"),
                             QStringLiteral("结果导出"), QStyle::SP_DialogSaveButton, &m_exportPlace);
    connect(TlBtnExport, &QToolButton::clicked, this, [this] { TlBtnExportClick(); });
    auto* printer =
        toolButton(ControlBar, QStringLiteral("TlBtnPrinter"), QStringLiteral("打印机"), QStringLiteral("打印机设置"));
    connect(printer, &QToolButton::clicked, actPrinter, &QAction::trigger);
    auto* printAll =
        toolButton(ControlBar, QStringLiteral("TlBtnPrintAll"), QStringLiteral("打印"), QStringLiteral("打印所有"));
    connect(printAll, &QToolButton::clicked, actPrintAll, &QAction::trigger);
    ControlBar->addSeparator();
    for (QAction* a : {actZoom100, actZoomWidth, actZoomPage}) {
        auto* b = toolButton(ControlBar, a->objectName() + QStringLiteral("Button"), a->text(), a->text());
        connect(b, &QToolButton::clicked, a, &QAction::trigger);
    }
    cbbZoomComboBox = new QComboBox(ControlBar);
    cbbZoomComboBox->setObjectName(QStringLiteral("cbbZoomComboBox"));
    cbbZoomComboBox->addItems(ZoomEntries());
    ControlBar->addWidget(cbbZoomComboBox);
    // activated is sent only for a choice by the user. An index set by code does not get here,
    // which is why actOrgExecute calls the handler itself.
    connect(cbbZoomComboBox, &QComboBox::activated, this, [this] { cbbZoomComboBoxChange(); });
    ControlBar->addSeparator();
    for (QAction* a : {actFirst, actPrior}) {
        auto* b = toolButton(ControlBar, a->objectName() + QStringLiteral("Button"), a->text(), a->text());
        connect(b, &QToolButton::clicked, a, &QAction::trigger);
    }
    EdtPage = new QLineEdit(QStringLiteral("1"), ControlBar);
    EdtPage->setObjectName(QStringLiteral("EdtPage"));
    EdtPage->setMaximumWidth(60);
    EdtPage->setAlignment(Qt::AlignCenter);
    ControlBar->addWidget(EdtPage);
    // editingFinished comes on Enter and also when the field loses focus, so leaving the field
    // jumps to the typed page too.
    connect(EdtPage, &QLineEdit::editingFinished, this, [this] { actFirstExecute(5); });
    for (QAction* a : {actNext, actLast}) {
        auto* b = toolButton(ControlBar, a->objectName() + QStringLiteral("Button"), a->text(), a->text());
        connect(b, &QToolButton::clicked, a, &QAction::trigger);
    }
    ControlBar->addSeparator();
    auto* close =
        toolButton(ControlBar, QStringLiteral("TlBtnClose"), QStringLiteral("关闭"), QStringLiteral("关  闭"));
    connect(close, &QToolButton::clicked, actClose, &QAction::trigger);
}

void TFrm_Tpl_Preview::SetRefreshable(bool on)
{
    m_refreshPlace->setVisible(on);
}

void TFrm_Tpl_Preview::SetExportable(bool on)
{
    m_exportPlace->setVisible(on);
    // Mirror borrows the workbook that m_book owns. Switching it on draws nothing, so it has to be
    // on before the document is drawn for the workbook to receive it.
    m_renderer->Mirror = on ? m_book.get() : nullptr;
}

// Writes the workbook as the last drawing left it; nothing is queried or drawn again.
void TFrm_Tpl_Preview::TlBtnExportClick()
{
    QFileDialog dialog(this, QStringLiteral("结果导出"));
    dialog.setObjectName(QStringLiteral("ExportDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Excel 工作簿 (*.xlsx)"));
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    if (RunModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // A failed write is passed over without a word, as a cancelled dialog is.
    m_book->WriteXlsx(dialog.selectedFiles().first());
}

bool TFrm_Tpl_Preview::LoadTemplate(const QVariantList& Params, int ParamCount, const QString& SysId, int TempId)
{
    return m_template->LoadTemplate(Params, ParamCount, SysId, TempId);
}

int TFrm_Tpl_Preview::GetPaperWidth() const
{
    return m_template->PaperWidth;
}

int TFrm_Tpl_Preview::GetPaperHeight() const
{
    return m_template->PaperHeight;
}

// The orientation is taken from the template, so the template has to be loaded before this call.
void TFrm_Tpl_Preview::SetPaperSize(int Width, int Height)
{
    // A template without a paper size prints on A4 rather than on a page of nothing.
    if (Width <= 0 || Height <= 0) {
        Width = 210;
        Height = 297;
    }
    PrintPreview->Document().setPaper(Width, Height, m_template->Orientation);
}

// Must be followed by EndPreviewDoc, also on failure: the handlers behind the two change the title
// and disable actions in between.
void TFrm_Tpl_Preview::BeginPreviewDoc()
{
    // The workbook holds what this document draws.
    m_book->clear();
    PrintPreview->BeginDoc();
}

void TFrm_Tpl_Preview::EndPreviewDoc()
{
    PrintPreview->EndDoc();
}

PageDocument& TFrm_Tpl_Preview::Document()
{
    return PrintPreview->Document();
}

// Shows pages drawn elsewhere by copying them into the preview's own document between begin and
// end. The workbook is not cleared or filled on this path.
void TFrm_Tpl_Preview::ShowDocument(const PageDocument& pages)
{
    PrintPreview->BeginDoc();
    PrintPreview->Document() = pages;
    PrintPreview->EndDoc();
}

void TFrm_Tpl_Preview::SetPrinterName(const QString& name)
{
    m_printerName = name;
    PrintPreview->Printer().setPrinterName(name);
}

bool TFrm_Tpl_Preview::Print()
{
    return PrintPreview->Print();
}

// Col and Row are passed by reference, so the caller's variables carry the position into the
// renderer and can come back changed.
void TFrm_Tpl_Preview::DrawRecord(int& Col, int& Row, bool DrawAll)
{
    m_renderer->DrawRecord(Col, Row, DrawAll);
}

void TFrm_Tpl_Preview::GotoPage(int N)
{
    PrintPreview->SetCurrentPage(N);
}

// Draws the loaded template from start to finish and leaves the first page showing. LoadTemplate
// has to come first, because paper size and orientation are read from the template.
void TFrm_Tpl_Preview::RenderTemplate()
{
    SetPaperSize(GetPaperWidth(), GetPaperHeight());
    BeginPreviewDoc();
    try {
        int col = 0;
        int row = 0;
        DrawRecord(col, row, false);
        GotoPage(1);
    } catch (...) {
        // The document is ended before the error goes on to the caller; otherwise the window would
        // keep the title of a document being built and the printer action would stay disabled.
        EndPreviewDoc();
        throw;
    }
    EndPreviewDoc();
}

// On OK, Choice becomes 0 for all pages, 1 for the current one and 2 for the range, with Range
// holding the typed text as it stands. On cancel both stay untouched. The text is not interpreted
// here; actPrintAllExecute does that.
bool TFrm_Tpl_Preview::ChoosePageRange(int& Choice, QString& Range)
{
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlgPrintPageRange"));
    dlg.setWindowTitle(QStringLiteral("指定打印页码范围"));
    dlg.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(&dlg);
    auto* pnlPrintPage = new QWidget(&dlg);
    pnlPrintPage->setObjectName(QStringLiteral("pnlPrintPage"));
    outer->addWidget(pnlPrintPage);
    auto* panel = new QVBoxLayout(pnlPrintPage);
    auto* group = new QGroupBox(QStringLiteral("页码范围"), pnlPrintPage);
    panel->addWidget(group);
    auto* g = new QVBoxLayout(group);
    auto* rbAll = new QRadioButton(QStringLiteral("全部(&A)"), group);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbAll->setChecked(true);
    auto* rbCurrent = new QRadioButton(QStringLiteral("当前页(&E)"), group);
    rbCurrent->setObjectName(QStringLiteral("rbCurrent"));
    auto* rangeRow = new QHBoxLayout;
    // The button has the same parent as the other two, although it sits in a nested row; that
    // parent is what makes the three exclude one another.
    auto* rbRange = new QRadioButton(QStringLiteral("页码范围(&G):"), group);
    rbRange->setObjectName(QStringLiteral("rbRange"));
    auto* edtPageRange = new QLineEdit(group);
    edtPageRange->setObjectName(QStringLiteral("edtPageRange"));
    edtPageRange->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9-]*$")), edtPageRange));
    // Typing a range selects its radio button. textEdited reports only the user's typing, not text
    // set by code.
    connect(edtPageRange, &QLineEdit::textEdited, rbRange, [rbRange] { rbRange->setChecked(true); });
    rangeRow->addWidget(rbRange);
    rangeRow->addWidget(edtPageRange);
    g->addWidget(rbAll);
    g->addWidget(rbCurrent);
    g->addLayout(rangeRow);
    auto* hint = new QLabel(QStringLiteral("请键入页码或用\"-\"分隔的页码范围\n例如：1或5-12"), group);
    g->addWidget(hint);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("打印(&P)"), pnlPrintPage);
    ok->setObjectName(QStringLiteral("btnPrint"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), pnlPrintPage);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    panel->addLayout(buttons);
    connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    dlg.adjustSize();
    dlg.setFixedSize(dlg.sizeHint());
    // Centres the dialog on the preview window: the middle of the window less half the dialog's
    // own size gives its top left corner.
    dlg.move(geometry().center() - dlg.rect().center());
    if (RunModal(&dlg) != QDialog::Accepted)
        return false;
    Choice = rbCurrent->isChecked() ? 1 : rbRange->isChecked() ? 2 : 0;
    Range = edtPageRange->text();
    return true;
}

void TFrm_Tpl_Preview::actPrintAllExecute(int Tag)
{
    // The actions for all pages and for a range stay enabled while a document is built or printed,
    // so their shortcuts can arrive in the middle of one; this check drops them.
    if (PrintPreview->Busy())
        return;
    switch (Tag) {
    case 1:
        PrintPreview->PrintPages(PrintPreview->CurrentPage(), PrintPreview->CurrentPage());
        break;
    case 2:
        PrintPreview->Print();
        break;
    case 3: {
        int choice = 0;
        QString range;
        if (!ChoosePageRange(choice, range))
            return;
        if (choice == 1) {
            PrintPreview->PrintPages(PrintPreview->CurrentPage(), PrintPreview->CurrentPage());
        } else if (choice == 2 && !range.trimmed().isEmpty()) {
            // "5-12" prints pages 5 to 12 and "7" prints 7 to 7. A missing first number counts as
            // 1, so "-4" prints 1 to 4.
            const qsizetype dash = range.indexOf(u'-');
            if (dash >= 0)
                PrintPreview->PrintPages(intOr1(range.left(dash)), intOr1(range.mid(dash + 1)));
            else
                PrintPreview->PrintPages(intOr1(range), intOr1(range));
        } else {
            // Reached for all pages and also when the range was chosen but left blank.
            PrintPreview->Print();
        }
        break;
    }
    default:
        break;
    }
}

void TFrm_Tpl_Preview::actFirstExecute(int Tag)
{
    switch (Tag) {
    case 1:
        PrintPreview->SetCurrentPage(1);
        break;
    case 2:
        PrintPreview->SetCurrentPage(PrintPreview->CurrentPage() - 1);
        break;
    case 3:
        PrintPreview->SetCurrentPage(PrintPreview->CurrentPage() + 1);
        break;
    case 4:
        PrintPreview->SetCurrentPage(PrintPreview->TotalPages());
        break;
    case 5:
        PrintPreview->SetCurrentPage(intOr1(EdtPage->text()));
        break;
    default:
        break;
    }
    // Shows the page the preview is really on, which replaces a typed text that was no number or a
    // page the preview did not go to.
    EdtPage->setText(QString::number(PrintPreview->CurrentPage()));
}

// Takes a position in the zoom list, not a percentage, and sends it through the list so that list
// and preview agree.
void TFrm_Tpl_Preview::actOrgExecute(int Tag)
{
    cbbZoomComboBox->setCurrentIndex(Tag);
    cbbZoomComboBoxChange();
}

void TFrm_Tpl_Preview::cbbZoomComboBoxChange()
{
    const int i = cbbZoomComboBox->currentIndex();
    // The three leading zeros stand in for the fit modes, so that an index into the list is also
    // an index here: 5 gives 100, 13 gives 10.
    static const int percents[] = {0, 0, 0, 200, 150, 100, 75, 50, 40, 30, 25, 20, 15, 10};
    if (i == 0)
        PrintPreview->SetZoomMode(TPrintPreview::zmWholePage);
    else if (i == 1)
        PrintPreview->SetZoomMode(TPrintPreview::zmPageWidth);
    else if (i == 2)
        PrintPreview->SetZoomMode(TPrintPreview::zmPageHeight);
    else if (i > 2 && i < int(std::size(percents)))
        PrintPreview->SetZoom(percents[i]);
    // Takes the focus off the list, so that the keys pressed next go to the pages and do not
    // change the zoom.
    PrintPreview->setFocus();
}

// The way back from preview to list, for zoom changes that did not start in the list.
void TFrm_Tpl_Preview::PrintPreviewZoomChange()
{
    int entry = -1;
    switch (PrintPreview->zoomMode()) {
    case TPrintPreview::zmWholePage:
        entry = 0;
        break;
    case TPrintPreview::zmPageWidth:
        entry = 1;
        break;
    case TPrintPreview::zmPageHeight:
        entry = 2;
        break;
    case TPrintPreview::zmPercent:
        // 100 becomes "100%" and is found at 5. A percentage that is not in the list, such as 120,
        // gives -1 and the list shows no entry.
        entry = int(ZoomEntries().indexOf(QString::number(PrintPreview->Zoom()) + u'%'));
        break;
    }
    // The list only follows the preview here, so its signals are held back while the index is set.
    const QSignalBlocker block(cbbZoomComboBox);
    cbbZoomComboBox->setCurrentIndex(entry);
}

void TFrm_Tpl_Preview::PrintPreviewChange()
{
    EdtPage->setText(QString::number(PrintPreview->CurrentPage()));
}

// Runs for a document being built and, through PrintPreviewBeforePrint, for a print. It overwrites
// the window title, so anything that needs the old title has to read it first.
void TFrm_Tpl_Preview::PrintPreviewBeginDoc()
{
    setWindowTitle(kBuildingCaption);
    actPrintCurrent->setEnabled(false);
    actPrinter->setEnabled(false);
}

void TFrm_Tpl_Preview::PrintPreviewEndDoc()
{
    // The title goes back to the standard one, so a caption of the caller's own has to be set
    // after the document has ended.
    setWindowTitle(kCaption);
    // An empty document leaves printing the current page disabled.
    actPrintCurrent->setEnabled(PrintPreview->TotalPages() > 0);
    actPrinter->setEnabled(true);
}

void TFrm_Tpl_Preview::PrintPreviewBeforePrint()
{
    // A print without a printer goes to a file named by what it prints: the caption the
    // caller gave the window, else the template's name (a layout file's without its path).
    const QString shown = windowTitle();
    // The two standard titles do not count as a caption from the caller; with either of them the
    // template's name is used.
    QString caption = shown != kCaption && shown != kBuildingCaption ? shown : QString();
    if (caption.isEmpty()) {
        const QString name = m_template->TemplateName.trimmed();
        caption =
            name.endsWith(QStringLiteral(".fr3"), Qt::CaseInsensitive) ? QFileInfo(name).completeBaseName() : name;
    }
    PrintPreview->DocumentCaption = caption;
    QString key = m_template->DocumentKey.trimmed();
    // The template's own key comes first, then the first record of the main data, then that of the
    // grid data. The first text that is not blank wins; data that is missing, closed, empty or
    // without the field is passed over.
    for (const auto& data : {m_template->MainData, m_template->GridData}) {
        if (!key.isEmpty() || !data || !data->isOpen() || !data->hasField(QStringLiteral("GHH000")) ||
            data->recordCount() == 0)
            continue;
        const int at = data->recNo();
        data->seek(0);
        key = data->text(QStringLiteral("GHH000")).trimmed();
        // The data belongs to the template, so its position is put back after the look at the
        // first record.
        data->seek(at);
    }
    PrintPreview->DocumentKey = key;
    // Comes after the title was read above, because it replaces the title with the building
    // caption.
    PrintPreviewBeginDoc();
    // Qt keeps override cursors on a stack, so each one set here needs the restore in
    // PrintPreviewAfterPrint, or the wait cursor stays.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TFrm_Tpl_Preview::PrintPreviewAfterPrint()
{
    PrintPreviewEndDoc();
    QApplication::restoreOverrideCursor();
}

void TFrm_Tpl_Preview::PrintPreviewPrintProgress(int page, int done, int count)
{
    // The per cent sign stands before the number: "（完成%50）".
    const int percent = count > 0 ? done * 100 / count : 100;
    setWindowTitle(ApplicationTitle() +
                   QStringLiteral(" - 打印共%1页，当前正在打印第%2页。（完成%").arg(count).arg(page) +
                   QString::number(percent) + QStringLiteral("）..."));
    repaint();
}

void TFrm_Tpl_Preview::actPrinterExecute()
{
    // The dialog works directly on the printer object the preview prints with, so accepted
    // settings apply to later prints and the result needs no handling. Nothing is printed here.
    QPrintDialog dialog(&PrintPreview->Printer(), this);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    RunModal(&dialog);
}

void TFrm_Tpl_Preview::actCloseExecute()
{
    reject();
}

void TFrm_Tpl_Preview::TlBtnRefreshClick()
{
    // Refresh closes the window with the same result as the close action; this flag is what tells
    // the two apart.
    m_refresh = true;
    reject();
}
