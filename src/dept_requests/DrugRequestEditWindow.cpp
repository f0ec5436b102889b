/*
 * Runs the entry and modify windows of both drug request families, borrowing and claims, from one
 * class steered by the family traits and the m_modify flag. The first show fills the sources and
 * either draws a new number or loads the chosen document into the line model. A key typed in the
 * name column opens the drug lookup over the cell; when the lookup loses focus, LeaveLookup copies
 * the chosen drug into the line. m_source, the source box and the lookup's filter must stay in
 * step, which SelectSource and SourceChanged see to. Saving first brings unfinished input into the
 * model, then checks, asks and writes.
 */
#include "dept_requests/DrugRequestEditWindow.h"

#include "common/DbErrorText.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core_ui/MainFrame.h"
#include "dept_requests/DrugRequestLines.h"
#include "dept_requests/DrugRequestList.h"
#include "dept_requests/DrugRequestSave.h"
#include "dept_requests/RequestGrids.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QShortcut>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Matches "", ".", ".5" and "12.5"; a sign, an exponent or a second point does not match.
const QString kQuantityPattern = QStringLiteral("^\\d*\\.?\\d*$");

// The quantity as it is typed: digits and one point; with a ceiling, no number above it
// can be typed at all.
class QuantityValidator : public QValidator {
public:
    // Answers Invalid, never Intermediate, so the line edit refuses the keystroke itself. With the
    // ceiling 999999 can be typed, but the seventh digit of 1000000 is refused.
    QuantityValidator(bool ceiling, QObject* parent) : QValidator(parent), m_ceiling(ceiling) {}
    State validate(QString& input, int&) const override
    {
        static const QRegularExpression digits(kQuantityPattern);
        if (!digits.match(input).hasMatch())
            return Invalid;
        // Empty text and a lone point are steps on the way to a number, so they are not held
        // against the ceiling.
        if (m_ceiling && !input.isEmpty() && input != QLatin1String(".")) {
            const std::optional<Money> v = Money::parse(input);
            if (v && *v > Money::fromYuan(999999))
                return Invalid;
        }
        return Acceptable;
    }

private:
    bool m_ceiling;
};

// Adds the quantity check to the editor of one column; the other columns keep the standard editor.
class QuantityDelegate : public QStyledItemDelegate {
public:
    QuantityDelegate(int column, bool ceiling, QObject* parent)
        : QStyledItemDelegate(parent), m_column(column), m_ceiling(ceiling)
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        // The validator's parent is the editor, so it is deleted together with it.
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && index.column() == m_column)
            edit->setValidator(new QuantityValidator(m_ceiling, edit));
        return w;
    }

private:
    int m_column;
    bool m_ceiling;
};

// A widget placed in a toolbar is shown and hidden through its action; hiding the button itself
// would not last.
void hideButton(QToolBar* bar, QToolButton* b)
{
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) == b)
            a->setVisible(false);
}

// The last value of each entry marks the column as closed to typing. Name and strength must stay
// first, because the constructor sets the widths of columns 0 and 1 by position, and borrowing
// adds its rate and price at the end.
std::vector<RequestLinesModel::Column> gridColumns(const DrugRequestFamilyTraits& f)
{
    std::vector<RequestLinesModel::Column> c{
        // The name is set only by picking a drug: the column takes no typing.
        {QStringLiteral("YPMC00"), f.isBorrowing() ? QStringLiteral("药品名称(2)") : QStringLiteral("药品名称"), true},
        {QStringLiteral("YPGG00"), QStringLiteral("药品规格"), true},
        {f.QuantityField.text(), QStringLiteral("申请数量"), false},
        {f.UnitField.text(), QStringLiteral("单位"), true},
        {QStringLiteral("BZ0000"), QStringLiteral("备注"), false}};
    if (f.isBorrowing()) {
        c.push_back({QStringLiteral("ZHL000"), QStringLiteral("转换率"), true});
        c.push_back({QStringLiteral("LSDJ00"), QStringLiteral("零售价"), true});
    }
    return c;
}

// The lookup's columns: name, code, what the hint list shows, and the units and prices.
QStringList lookupFieldList(const DrugRequestFamilyTraits& f, QStringList& fields)
{
    // Builds a flat list with four texts per column: field, caption, width and shown or not. The
    // field names are appended to fields in the same order, and PickedValue relies on that to find
    // a value by position. fields is not cleared, so it must come in empty.
    struct Col {
        const char* field;
        const char* caption;
        int width;
        bool shown;
    };
    std::vector<Col> cols = {{"YPMC00", "药品名称", 160, true},     {"YPGG00", "规格", 100, true},
                             {"YPBM00", "编码", 70, true},          {"PYSM00", "拼音", 70, true},
                             {"WBSM00", "五笔", 70, true},          {"YPNM00", "药品内码", 60, false},
                             {"KCDW00", "库存单位", 50, false},     {"ZYFYDW", "住院发药单位", 50, false},
                             {"MZFYDW", "门诊发药单位", 50, false}, {"K2J000", "K/J转换率", 50, false},
                             {"Z2J000", "Z/J转换率", 50, false},    {"M2J000", "M/J转换率", 50, false},
                             {"LSJ000", "零售价", 50, false},       {"GJJ000", "购进价", 50, false},
                             {"LSJXX0", "零售价信息", 110, true}};
    // The two families name their stock column differently. GJDJ02 stays hidden but must be
    // listed, because PickDrug reads a claim's purchase price from it.
    if (f.isBorrowing()) {
        cols.push_back({"SJKCXX", "库存数量", 80, true});
    } else {
        cols.push_back({"KCSLXX", "库存数量", 80, true});
        cols.push_back({"GJDJ02", "购进价", 50, false});
    }
    QStringList list;
    for (const Col& c : cols) {
        fields << QString::fromLatin1(c.field);
        list << QString::fromLatin1(c.field) << QString::fromUtf8(c.caption) << QString::number(c.width)
             << (c.shown ? QStringLiteral("是") : QStringLiteral("否"));
    }
    return list;
}

// Accepts a single space, ASCII letter or ASCII digit: "a" and "7" open the lookup. Arrow keys,
// which carry no text, and characters beyond ASCII do not.
bool isPickKey(const QString& text)
{
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    return c == u' ' || (c.unicode() < 128 && c.isLetterOrNumber());
}

}  // namespace

// Holds pointers to the widgets the constructor and BuildDrugLookup create. tbRefresh and
// footerLines stay null in the windows without them, so test both before use.
struct DrugRequestEditWindow::Ui {
    QToolButton* tbAdd = nullptr;
    QToolButton* tbDelete = nullptr;
    QToolButton* tbSave = nullptr;
    QToolButton* tbRefresh = nullptr;  // the borrowing modify window only
    QToolButton* tbHelp = nullptr;
    QToolButton* tbExit = nullptr;
    QToolButton* tbModify = nullptr;
    QToolButton* tbCancel = nullptr;
    QLabel* lblTitle = nullptr;
    QLineEdit* edtNumber = nullptr;
    TExpandComboBox* cbSource = nullptr;
    QTableView* gridLines = nullptr;
    GridFooter* footerLines = nullptr;  // borrowing windows
    TInputEditBDE* edtDrug = nullptr;
};

// Defined here, where Ui is complete, because deleting it through the unique_ptr needs the full
// type.
DrugRequestEditWindow::~DrugRequestEditWindow() = default;

// Builds the whole window without touching the database; numbers, sources and lines come with the
// first show. The family and the modify flag are fixed for the window's life.
DrugRequestEditWindow::DrugRequestEditWindow(DbSession& db, const DrugRequestFamilyTraits& family, bool modify,
                                             QWidget* parent)
    : TfrmOperateModel(parent), m_db(db), m_family(family), m_modify(modify), ui(std::make_unique<Ui>())
{
    const bool borrowing = family.isBorrowing();
    setObjectName(modify ? family.ModifyWindow : family.EntryWindow);
    if (borrowing)
        setWindowTitle(modify ? QStringLiteral("借药申请单修改") : QStringLiteral("借药申请录入"));
    else
        setWindowTitle(modify ? QStringLiteral("领药申请单修改") : QStringLiteral("药品领药申请录入"));

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    ui->tbAdd = RequestToolButton(bar, "tbAdd", QStringLiteral("增加(&A)"));
    ui->tbDelete = RequestToolButton(bar, "tbDelete", QStringLiteral("删除(&D)"));
    ui->tbModify = RequestToolButton(bar, "tbModify", QStringLiteral("修改(&E)"));
    ui->tbSave = RequestToolButton(bar, "tbSave", QStringLiteral("保存(&S)"));
    ui->tbCancel = RequestToolButton(bar, "tbCancel", QStringLiteral("取消(&C)"));
    if (borrowing && modify)
        ui->tbRefresh = RequestToolButton(bar, "tbRefresh", QStringLiteral("刷新(&R)"));
    ui->tbHelp = RequestToolButton(bar, "tbHelp", QStringLiteral("帮助(&H)"));
    ui->tbExit = RequestToolButton(bar, "tbExit", QStringLiteral("退出(&X)"));
    // Both buttons exist but are hidden in all variants, and no handler is connected to them.
    hideButton(bar, ui->tbModify);
    hideButton(bar, ui->tbCancel);

    auto* head = new QWidget(this);
    head->setObjectName(QStringLiteral("pnlHeader"));
    QString title = borrowing ? QStringLiteral("借药申请单") : QStringLiteral("领药申请单");
    if (!borrowing && !modify)
        title = QStringLiteral("药品领药申请单");
    ui->lblTitle = new QLabel(title, head);
    ui->lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont big = ui->lblTitle->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    ui->lblTitle->setFont(big);
    auto* numberLabel = new QLabel(borrowing ? QStringLiteral("借药单号:") : QStringLiteral("申请单号:"), head);
    ui->edtNumber = new QLineEdit(head);
    ui->edtNumber->setObjectName(QStringLiteral("edtNumber"));
    ui->edtNumber->setReadOnly(true);
    QPalette info = ui->edtNumber->palette();
    info.setColor(QPalette::Base, QColor(255, 255, 225));  // the info colour of read-only fields
    ui->edtNumber->setPalette(info);
    auto* sourceLabel = new QLabel(family.SourceCaption, head);
    ui->cbSource = new TExpandComboBox(head);
    ui->cbSource->setObjectName(QStringLiteral("cbSource"));
    ui->cbSource->setMinimumWidth(160);
    auto* key1 = new QLabel(QStringLiteral("(&1)"), head);
    key1->setBuddy(ui->cbSource);
    auto* row = new QHBoxLayout(head);
    row->addWidget(ui->lblTitle);
    row->addSpacing(24);
    row->addWidget(numberLabel);
    row->addWidget(ui->edtNumber);
    row->addWidget(sourceLabel);
    row->addWidget(ui->cbSource);
    row->addWidget(key1);
    row->addStretch(1);

    ui->gridLines = new QTableView(this);
    ui->gridLines->setObjectName(QStringLiteral("gridLines"));
    ui->gridLines->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->gridLines->setTabKeyNavigation(true);
    ui->gridLines->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                   QAbstractItemView::EditKeyPressed);
    ui->gridLines->verticalHeader()->setVisible(false);
    ui->gridLines->horizontalHeader()->setStretchLastSection(true);
    m_lines = new RequestLinesModel(family, gridColumns(family), this);
    // Only the borrowing entry window bounds the quantity, from 1 to 999999 inclusive: "1" is
    // accepted, "0.5" and "1000000" are not. The delegate below gets its ceiling under the same
    // condition, so change the two together. The lower bound cannot be enforced while typing and
    // is tested only here.
    if (borrowing && !modify)
        m_lines->QuantityAccepts = [](const QString& q) {
            const std::optional<Money> v = Money::parse(q);
            return v && *v >= Money::fromYuan(1) && *v <= Money::fromYuan(999999);
        };
    ui->gridLines->setModel(m_lines);
    ui->gridLines->setItemDelegate(
        new QuantityDelegate(m_lines->columnOf(family.QuantityField.text()), borrowing && !modify, ui->gridLines));
    ui->gridLines->setColumnWidth(0, 200);
    ui->gridLines->setColumnWidth(1, 140);

    auto* main = new QVBoxLayout(this);
    main->addWidget(bar);
    main->addWidget(head);
    main->addWidget(ui->gridLines, 1);
    if (borrowing) {
        ui->footerLines = new GridFooter(ui->gridLines, this);
        ui->footerLines->setObjectName(QStringLiteral("footerLines"));
        ui->footerLines->setColumnText(0, [] { return QStringLiteral("合计:"); });
        // The count is read from the model when the footer asks for it, so the signals below need
        // only trigger a repaint.
        ui->footerLines->setColumnText(1, [this] { return QString::number(m_lines->lineCount()); });
        main->addWidget(ui->footerLines);
        auto refresh = [this] { ui->footerLines->update(); };
        connect(m_lines, &QAbstractItemModel::rowsInserted, ui->footerLines, refresh);
        connect(m_lines, &QAbstractItemModel::rowsRemoved, ui->footerLines, refresh);
        connect(m_lines, &QAbstractItemModel::modelReset, ui->footerLines, refresh);
    }

    BuildDrugLookup();

    WireHandlers();
}

// Sets up the one lookup edit that serves all lines; it stays hidden until OpenLookup places it
// over a cell.
void DrugRequestEditWindow::BuildDrugLookup()
{
    ui->edtDrug = new TInputEditBDE(this);
    ui->edtDrug->setObjectName(QStringLiteral("edtDrug"));
    ui->edtDrug->DataBaseName = QStringLiteral("His_DB");
    ui->edtDrug->InputFieldIndex = svPYM;
    TQueryOption o;
    o.TableName = m_family.DrugView.text();
    o.RecordNumber = 30;
    // Must come before the next statement: this call fills m_lookupFields, whose size becomes
    // FieldNumber, 16 for borrowing and 17 for claims.
    o.FieldList = lookupFieldList(m_family, m_lookupFields);
    o.FieldNumber = int(m_lookupFields.size());
    o.InputFieldBM = QStringLiteral("YPBM00");
    o.InputFieldMC = QStringLiteral("YPMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    ui->edtDrug->setQueryOption(o);
    ui->edtDrug->hide();
    // The filter lets eventFilter see the lookup lose focus, which is what ends a pick.
    ui->edtDrug->installEventFilter(this);
}

void DrugRequestEditWindow::WireHandlers()
{
    auto* toGrid = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_2), this);
    // Limits Alt+2 to focus inside this window, so several open request windows do not compete for
    // it.
    toGrid->setContext(Qt::WidgetWithChildrenShortcut);
    connect(toGrid, &QShortcut::activated, ui->gridLines, [this] { ui->gridLines->setFocus(Qt::ShortcutFocusReason); });

    // The signal also fires when code changes the index. FillSources and SelectSource therefore
    // block it, leaving SourceChanged to the user's choices.
    connect(ui->cbSource, &QComboBox::currentIndexChanged, this, [this] { SourceChanged(); });
    connect(ui->tbAdd, &QToolButton::clicked, this, &DrugRequestEditWindow::AddClick);
    connect(ui->tbDelete, &QToolButton::clicked, this, &DrugRequestEditWindow::DeleteClick);
    connect(ui->tbSave, &QToolButton::clicked, this, &DrugRequestEditWindow::SaveClick);
    connect(ui->tbExit, &QToolButton::clicked, this, &QWidget::close);
    if (ui->tbRefresh)
        connect(ui->tbRefresh, &QToolButton::clicked, this, &DrugRequestEditWindow::LoadDocument);
}

void DrugRequestEditWindow::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // Show events sent by the window system, such as after minimizing, and later shows are passed
    // over; running FormShow again would discard the lines being edited.
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    FormShow();
}

void DrugRequestEditWindow::FormActivate()
{
    TfrmOperateModel::FormActivate();
    // The hint names F12, which has an effect only in the borrowing windows.
    if (m_family.isBorrowing())
        SetMainStatusPanel(MainPanel::Hint, m_modify ? QStringLiteral("借药申请修改[F12药品单位切换]")
                                                     : QStringLiteral("借药申请录入[F12药品单位切换]"));
}

void DrugRequestEditWindow::FillSources()
{
    // Clearing and refilling moves the current index. Unblocked, that would run SourceChanged,
    // which can empty the lines and change the filter.
    const QSignalBlocker quiet(ui->cbSource);
    ui->cbSource->clear();
    ui->cbSource->Values.clear();
    DbResult q = LoadRequestSources(m_db, m_family);
    while (q.next()) {
        // Values runs parallel to the items: entry i is the code of item i. Add to both or
        // neither.
        ui->cbSource->Values << q.value(0).toString().trimmed();
        const QString name = q.value(1).toString();
        ui->cbSource->addItem(m_family.isBorrowing() ? name.trimmed() : name);
    }
}

void DrugRequestEditWindow::SelectSource(const QString& code)
{
    const QSignalBlocker quiet(ui->cbSource);
    ui->cbSource->selectValue(code);
    // Read back from the box rather than taken from code, so m_source holds what the box has
    // selected. With the signal blocked, the filter must be applied by hand as well.
    m_source = ui->cbSource->currentValue();
    ApplyLookupFilter();
}

// Restricts the lookup to the drugs of the current source. The option is read, given the new
// filter and set again, so its table and fields stay as BuildDrugLookup left them.
void DrugRequestEditWindow::ApplyLookupFilter()
{
    TQueryOption o = ui->edtDrug->QueryOption();
    o.FilterStr = m_family.SourceField + QStringLiteral(" = ?");
    o.FilterValues = {NumberOrNull(m_source)};
    ui->edtDrug->setQueryOption(o);
}

// A new document gets a preselected source and a fresh number; a modify window takes the number
// chosen in the list and loads it. A DbError is shown and the window stays open.
void DrugRequestEditWindow::FormShow()
{
    m_lines->clearLines();
    try {
        FillSources();
        if (!m_modify) {
            const QString preferred = m_family.isBorrowing() ? QStringLiteral("中心药房") : QStringLiteral("西药库");
            // The exact name is tried first. Claim sources keep their names untrimmed, so a padded
            // name fails that and is found by its beginning. If neither matches, the first source
            // is taken, and with no sources at all the code is empty.
            int at = ui->cbSource->findText(preferred);
            if (at < 0 && !m_family.isBorrowing())
                at = ui->cbSource->findText(preferred, Qt::MatchStartsWith);
            SelectSource(ui->cbSource->Values.value(at < 0 ? 0 : at));
            ui->edtNumber->setText(NewRequestNumber(m_db, m_family));
        } else {
            ui->edtNumber->setText(ChosenDocumentNumber(m_family.Kind));
            LoadDocument();
        }
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

void DrugRequestEditWindow::LoadDocument()
{
    const QString number = ui->edtNumber->text().trimmed();
    // Emptied before reading, so a missing document leaves an empty grid rather than the lines of
    // the previous one.
    m_lines->clearLines();
    try {
        DbResult head = LoadRequestHeader(m_db, m_family, number);
        if (!head.next()) {
            ShowError(m_family.MissingDocument(number));
            return;
        }
        const QString source = head.value(m_family.SourceField.text()).toString().trimmed();
        m_lines->load(LoadRequestLines(m_db, m_family, number));
        // Comes after the lines are read, so if that read fails the source and the lookup filter
        // stay as they were.
        SelectSource(source);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

void DrugRequestEditWindow::SourceChanged()
{
    const QString code = ui->cbSource->currentValue();
    // Nothing changes when the code is the one already in force; in an entry window going on would
    // throw the lines away.
    if (code == m_source)
        return;
    m_source = code;
    ApplyLookupFilter();
    // A new document's lines belong to the pharmacy they were picked from.
    if (!m_modify)
        m_lines->clearLines();
}

// Answers -1 when no cell is current; callers test for it before using the row.
int DrugRequestEditWindow::CurrentRow() const
{
    const QModelIndex cur = ui->gridLines->currentIndex();
    return cur.isValid() ? cur.row() : -1;
}

// Gives the field name of the current column, or an empty text without a current cell, which then
// matches none of the field names it is compared with.
QString DrugRequestEditWindow::CurrentField() const
{
    const QModelIndex cur = ui->gridLines->currentIndex();
    return cur.isValid() ? m_lines->columns()[size_t(cur.column())].Field : QString();
}

void DrugRequestEditWindow::GoToLine(int row, const QString& field)
{
    // A negative column number, for a field the grid lacks, is raised to the first column.
    const int column = std::max(0, m_lines->columnOf(field));
    ui->gridLines->setCurrentIndex(m_lines->index(row, column));
    ui->gridLines->setFocus(Qt::OtherFocusReason);
}

void DrugRequestEditWindow::AppendAndGo()
{
    // A new line nobody has typed into yet is the line to go to, not a reason for another.
    const int last = m_lines->lineCount() - 1;
    // Only the last line is looked at, and it must be newly inserted with both name and quantity
    // blank. A line with a quantity but no drug yet does not count as empty, so another is
    // appended.
    if (last >= 0 && m_lines->state(last) == RequestLinesModel::Inserted &&
        m_lines->text(last, QStringLiteral("YPMC00")).trimmed().isEmpty() &&
        m_lines->text(last, m_family.QuantityField.text()).trimmed().isEmpty()) {
        GoToLine(last, QStringLiteral("YPMC00"));
        return;
    }
    GoToLine(m_lines->appendLine(), QStringLiteral("YPMC00"));
}

void DrugRequestEditWindow::AddClick()
{
    AppendAndGo();
}

void DrugRequestEditWindow::DeleteClick()
{
    const int row = CurrentRow();
    if (row < 0 || row >= m_lines->lineCount())
        return;
    // Asks with the drug's name; a no leaves the line as it is. The removal changes only the
    // model, and the document follows when it is saved.
    if (!ShowYesNo(QStringLiteral("是否删除该") + m_lines->text(row, QStringLiteral("YPMC00")).trimmed() +
                       QStringLiteral("药品"),
                   QStringLiteral("领药申请录入")))
        return;
    m_lines->removeLine(row);
}

void DrugRequestEditWindow::OpenLookup(int row, const QString& typed)
{
    // Remembered because the grid's current cell may have moved by the time the choice is taken
    // over.
    m_lookupRow = row;
    m_lines->setValue(row, m_family.NumberField.text(), ui->edtNumber->text().trimmed());
    // Drops the previous choice. Otherwise leaving the lookup without choosing could put the last
    // drug into this line.
    ui->edtDrug->SelectedValues.clear();
    ShowLookupEditInCell(ui->edtDrug, ui->gridLines, typed);
}

// Ends a pick. The line changes only if the lookup still has text, a row was chosen and the
// remembered line still exists; otherwise it keeps its drug. Calling this with the lookup hidden
// does nothing, so SaveClick can call it freely.
void DrugRequestEditWindow::LeaveLookup()
{
    if (!ui->edtDrug->isVisible())
        return;
    const QStringList chosen = ui->edtDrug->SelectedValues;
    const int row = m_lookupRow;
    m_lookupRow = -1;
    if (!ui->edtDrug->text().isEmpty() && !chosen.isEmpty() && row >= 0 && row < m_lines->lineCount())
        PickDrug(row, chosen);
    // Emptied before hiding, so if hiding moves the focus and brings control back here, there is
    // no choice left to take twice.
    ui->edtDrug->clear();
    ui->edtDrug->SelectedValues.clear();
    ui->edtDrug->hide();
}

QString DrugRequestEditWindow::PickedValue(const QStringList& values, const QString& field) const
{
    // A field missing from the list has index -1, for which value() returns an empty text instead
    // of failing.
    return values.value(int(m_lookupFields.indexOf(field))).trimmed();
}

// Overwrites the line's drug fields and leaves its quantity and remark alone.
void DrugRequestEditWindow::PickDrug(int row, const QStringList& values)
{
    auto v = [&](const char* field) { return PickedValue(values, QString::fromLatin1(field)); };
    m_lines->setValue(row, m_family.NumberField.text(), ui->edtNumber->text().trimmed());
    m_lines->setValue(row, QStringLiteral("YPMC00"), v("YPMC00"));
    m_lines->setValue(row, QStringLiteral("YPGG00"), v("YPGG00"));
    m_lines->setValue(row, QStringLiteral("YPNM00"), v("YPNM00"));
    if (m_family.isBorrowing()) {
        // The order of the eight values is fixed: three units, three rates, then retail and
        // purchase price. SwitchUnit passes its values in the same order.
        const t_CKDWXX units = UnitsOfPickedDrug(
            {v("KCDW00"), v("ZYFYDW"), v("MZFYDW"), v("K2J000"), v("Z2J000"), v("M2J000"), v("LSJ000"), v("GJJ000")});
        // Kept with the line so that F12 in the entry window can change units without a query. The
        // line starts with the first unit.
        m_lines->units(row) = units;
        const t_CFDWXX& inpatient = units.Units[0];
        m_lines->setValue(row, QStringLiteral("CKDW00"), inpatient.Unit);
        m_lines->setValue(row, QStringLiteral("ZHL000"), inpatient.Rate);
        m_lines->setValue(row, QStringLiteral("LSDJ00"), inpatient.Retail.toDb());
        m_lines->setValue(row, QStringLiteral("GJDJ00"), inpatient.Purchase.toDb());
    } else {
        // A claim is made in the stock unit only, so its rate and prices are copied straight from
        // the chosen row and no unit table is kept.
        m_lines->setValue(row, QStringLiteral("QLDW00"), v("KCDW00"));
        m_lines->setValue(row, QStringLiteral("ZHL000"), v("K2J000"));
        m_lines->setValue(row, QStringLiteral("QLDJ00"), v("LSJ000"));
        m_lines->setValue(row, QStringLiteral("GJDJ00"), v("GJDJ02"));
    }
}

// Moves a borrowing line to its next unit and rewrites unit, rate and both prices together, since
// they belong to one another. The quantity is not converted: 5 of the old unit becomes 5 of the
// new one.
void DrugRequestEditWindow::SwitchUnit(int row)
{
    if (!m_family.isBorrowing() || row < 0 || row >= m_lines->lineCount())
        return;
    const QString lineUnit = m_lines->text(row, QStringLiteral("CKDW00")).trimmed();
    t_CKDWXX& units = m_lines->units(row);
    // Lines loaded from a saved document were not picked here, so the modify window rebuilds the
    // unit table from the dictionary on every press. The old Index is passed in to carry the
    // position in the cycle over.
    if (m_modify) {
        const QString drug = m_lines->text(row, QStringLiteral("YPNM00")).trimmed();
        if (drug.isEmpty())
            return;
        try {
            DbResult d = LoadDictionaryDrugUnits(m_db, drug);
            if (!d.next())
                return;
            auto t = [&d](const char* f) { return d.text(QString::fromLatin1(f)).trimmed(); };
            units = UnitsOfDictionaryDrug({t("KCDW00"), t("ZYFYDW"), t("MZFYDW"), t("K2J000"), t("Z2J000"), t("M2J000"),
                                           t("LSJ000"), t("GJJ000")},
                                          lineUnit, units.Index);
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
            return;
        }
    }
    const int next = NextUnitIndex(units, lineUnit);
    // A negative index means there is no unit to change to, and the line stays as it is.
    if (next < 0)
        return;
    units.Index = next;
    const t_CFDWXX& u = units.Units[size_t(next)];
    m_lines->setValue(row, QStringLiteral("CKDW00"), u.Unit);
    m_lines->setValue(row, QStringLiteral("ZHL000"), u.Rate);
    m_lines->setValue(row, QStringLiteral("LSDJ00"), u.Retail.toDb());
    m_lines->setValue(row, QStringLiteral("GJDJ00"), u.Purchase.toDb());
}

// Writes the text of an open cell editor into the model without waiting for the editor to close.
// Focus on a child of the grid, rather than the grid itself, is taken as a sign of an open editor.
// Without this, saving or moving on could use the old cell value.
void DrugRequestEditWindow::CommitEditor()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != ui->gridLines && ui->gridLines->isAncestorOf(focus))
        emit ui->gridLines->itemDelegate()->commitData(focus);
}

void DrugRequestEditWindow::MoveAfterEnter()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    // Read before the editor is committed and the focus moves, so the next step follows from the
    // cell where Enter was pressed.
    const QString field = CurrentField();
    const QString quantity = m_family.QuantityField.text();
    const QString unit = m_family.UnitField.text();
    const QString name = QStringLiteral("YPMC00");
    const QString strength = QStringLiteral("YPGG00");
    const QString remark = QStringLiteral("BZ0000");
    // The modify window leaves the order of cells to the shared grid routine. The focus goes back
    // to the grid first, off any open editor.
    if (m_modify) {
        int key = Qt::Key_Return;
        CommitEditor();
        ui->gridLines->setFocus(Qt::OtherFocusReason);
        GridEnterToNextCell(this, ui->gridLines, key, Qt::NoModifier);
        return;
    }
    CommitEditor();
    // In an entry window Enter skips the columns that are not typed into. Borrowing goes from name
    // to quantity, unit, remark and then a new line; claims leave out the unit. From the other
    // columns Enter also leads to a new line.
    if (field == name || field == strength)
        GoToLine(row, quantity);
    else if (field == quantity)
        GoToLine(row, m_family.isBorrowing() ? unit : remark);
    else if (field == unit)
        GoToLine(row, remark);
    else
        AppendAndGo();
}

// Handles keys by where the focus is: lookup, number, source box, then grid. True means the key
// has been dealt with, false lets it take its usual course.
bool DrugRequestEditWindow::FormKeyDown(QKeyEvent* e)
{
    QWidget* focus = QApplication::focusWidget();
    const int k = e->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (focus == ui->edtDrug) {
        // Enter in the lookup (also the one a choice sends): back to the quantity.
        if (enter) {
            const int row = m_lookupRow;
            // Going to the quantity takes the focus off the lookup, and the focus-out event then
            // runs LeaveLookup, which takes the choice over. This code therefore does not call
            // PickDrug itself.
            if (row >= 0)
                GoToLine(row, m_family.QuantityField.text());
            return true;
        }
        return false;
    }
    if (focus == ui->edtNumber && enter) {
        // Only the borrowing modify window reads the document again on Enter; unsaved changes to
        // its lines are replaced.
        if (m_modify && m_family.isBorrowing())
            LoadDocument();
        else
            focusNextChild();
        return true;
    }
    if (focus == ui->cbSource) {
        if (enter) {
            focusNextChild();
            return true;
        }
        if (k == Qt::Key_Space) {
            ui->cbSource->showPopup();
            return true;
        }
        return false;
    }
    const bool inGrid = focus && (focus == ui->gridLines || ui->gridLines->isAncestorOf(focus));
    if (!inGrid)
        return false;
    // With focus inside the grid but not on it, a cell editor is open, and keys such as Backspace
    // must reach it.
    const bool editing = focus != ui->gridLines;
    const int row = CurrentRow();
    const QString field = CurrentField();
    if (enter) {
        MoveAfterEnter();
        return true;
    }
    // Swallowed everywhere in the grid, but units change only from the unit column with no editor
    // open.
    if (k == Qt::Key_F12) {
        if (!editing && field == m_family.UnitField.text())
            SwitchUnit(row);
        return true;
    }
    if (field == QLatin1String("YPMC00") && !editing) {
        // The drug name cannot be erased by key, only replaced through the lookup.
        if (k == Qt::Key_Backspace || k == Qt::Key_Delete)
            return true;
        // The typed character becomes the first one of the search. Ctrl and Alt combinations are
        // left out so that shortcuts keep working.
        if (isPickKey(e->text()) && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (row >= 0)
                OpenLookup(row, e->text());
            return true;
        }
        return false;
    }
    if (field == m_family.QuantityField.text()) {
        const QString t = e->text();
        // Stops a letter before it can open an editor or reach one. Backspace and the arrows carry
        // no printable text and pass, as do digits and the point.
        if (!t.isEmpty() && t.at(0).isPrint() && !(t.at(0).isDigit() || t.at(0) == u'.'))
            return true;
    }
    return false;
}

bool DrugRequestEditWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui->edtDrug && e->type() == QEvent::FocusOut) {
        auto* f = static_cast<QFocusEvent*>(e);
        // Focus lost to a popup or to the lookup's own hint list is part of choosing, so the pick
        // goes on. Any other loss of focus ends it.
        if (f->reason() != Qt::PopupFocusReason && !ui->edtDrug->hintWindow()->isVisible())
            LeaveLookup();
    }
    return TfrmOperateModel::eventFilter(watched, e);
}

void DrugRequestEditWindow::SaveClick()
{
    // An open editor and an open lookup still hold input the model lacks. Both are brought in
    // first, so the checks and the save see what is on screen.
    CommitEditor();
    LeaveLookup();
    QString number = ui->edtNumber->text().trimmed();
    try {
        // Only a new document needs a free number; when modifying, the number is expected to
        // exist.
        if (!m_modify) {
            // The number can still be blank if drawing one failed when the window opened, so it is
            // drawn again here.
            if (number.isEmpty()) {
                number = NewRequestNumber(m_db, m_family);
                ui->edtNumber->setText(number);
            }
            if (RequestNumberExists(m_db, m_family, number)) {
                ShowError(QStringLiteral("该申请单号已经存在，请换一个申请单号！"));
                ui->edtNumber->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    } catch (const DbError& e) {
        ShowError(QStringLiteral("错误") + DBErrorMessage(e.text()));
        return;
    }
    const LineProblem problem = CheckRequestLines(*m_lines, number);
    // A row of 0 or more names the first place to correct, and the cursor is put there; a negative
    // row means the lines passed.
    if (problem.Row >= 0) {
        ShowWarning(problem.Message);
        GoToLine(problem.Row, problem.Field);
        return;
    }
    if (m_modify && !ShowYesNo(QStringLiteral("申请单号为") + number + QStringLiteral("，申请单修改保存吗？"),
                               QStringLiteral("申请单修改")))
        return;
    // Claims ask before a new document is saved. A new borrowing document is saved without a
    // question.
    if (!m_modify && !m_family.isBorrowing() &&
        !ShowYesNo(QStringLiteral("申请单号为") + number + QStringLiteral("，申请单保存吗？"),
                   QStringLiteral("申请单录入")))
        return;
    RequestHeader header;
    header.Number = number;
    header.SourceCode = m_source;
    header.DeptNo = Login().CurDeptNo;
    header.EmpNo = Login().CurEmpNo;
    try {
        const QString refused = SaveRequest(m_db, m_family, m_modify, header, *m_lines);
        // A refusal is returned as text and a database error is thrown. Either way the window
        // stays open with its lines, so the user can correct them and save again.
        if (!refused.isEmpty()) {
            ShowWarning(refused);
            return;
        }
    } catch (const DbError& e) {
        ShowError(QStringLiteral("错误") + DBErrorMessage(e.text()));
        return;
    }
    // Reached only after a successful save.
    close();
}

// This class and the three after it add no behaviour: they fix the family and the modify flag, so
// that each registered window name has a class of its own.
TfrmBQ_JYSQLR::TfrmBQ_JYSQLR(DbSession& db, QWidget* parent)
    : DrugRequestEditWindow(db, BorrowingFamily(), false, parent)
{
}
TfrmBQ_JYSQXG::TfrmBQ_JYSQXG(DbSession& db, QWidget* parent)
    : DrugRequestEditWindow(db, BorrowingFamily(), true, parent)
{
}
TfrmBQ_LYSQLR::TfrmBQ_LYSQLR(DbSession& db, QWidget* parent) : DrugRequestEditWindow(db, ClaimFamily(), false, parent)
{
}
TfrmBQ_LYSQXG::TfrmBQ_LYSQXG(DbSession& db, QWidget* parent) : DrugRequestEditWindow(db, ClaimFamily(), true, parent) {}
