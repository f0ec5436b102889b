/*
 * Edits one drug requisition at a time for the login department: finds it by number, adds,
 * changes, deletes, saves and prints it. m_mode divides the work: in Browse a number is typed and
 * its lines loaded, while in Adding and Modifying the lines can be edited until a successful save
 * or a cancel returns to Browse. m_lines holds the lines, and the amounts and the footer are
 * computed from it; m_loaded holds the number last loaded or saved and is empty for a new
 * requisition. The first showEvent must come before use, because it reads the batch mode, fills
 * the pharmacies and configures the drug lookup.
 */
#include "dept_requests/TfrmYF_YPCK.h"

#include "common/DbErrorText.h"
#include "db/DbSession.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core_ui/MainFrame.h"
#include "dept_requests/DrugRequestList.h"
#include "dept_requests/RequestGrids.h"
#include "print/GridReport.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QAbstractItemDelegate>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QShowEvent>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The stock-out lines with the three amounts computed from price and quantity.
class RequisitionLinesModel : public RequestLinesModel {
public:
    using RequestLinesModel::RequestLinesModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The display and edit roles get the same formatted text. The amounts below are worked out
        // from text(), the stored value, so the rounding done here does not feed back into them.
        if (index.isValid() && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            const QString field = columns()[size_t(index.column())].Field;
            const int row = index.row();
            // "1.5" becomes "1.5000"; text that is not a number, such as an empty price, is
            // returned unchanged instead of turning into 0.0000.
            auto four = [](const QString& t) {
                bool ok = false;
                const double v = t.toDouble(&ok);
                return ok ? QString::number(v, 'f', 4) : t;
            };
            if (field == QLatin1String("LSDJ00") || field == QLatin1String("GJDJ00"))
                return four(text(row, field));
            // The C_ columns are not read from the line but computed on every call from the two
            // prices and the quantity. They therefore follow any change to those three, provided
            // that the view is told to repaint them (see the dataChanged handler in WireHandlers).
            if (field.startsWith(QLatin1String("C_"))) {
                const auto a =
                    RequisitionAmounts(text(row, QStringLiteral("LSDJ00")), text(row, QStringLiteral("GJDJ00")),
                                       text(row, QStringLiteral("CKSL00")));
                // A line without computable amounts shows an empty cell, not 0.00.
                if (!a)
                    return QString();
                // The last branch takes every other C_ field, so a new computed column needs its
                // own branch here or it will show the difference.
                const double v = field == QLatin1String("C_CKJE")   ? a->Retail
                                 : field == QLatin1String("C_GJJE") ? a->Purchase
                                                                    : a->Difference();
                return QString::number(v, 'f', 2);
            }
        }
        return RequestLinesModel::data(index, role);
    }
};

namespace {

// Tells whether a key press in the name column starts a drug lookup. "a", "7" and a space do; F5
// has no text, Backspace gives a control character and Ctrl+A carries a modifier, so these are
// left to other handlers.
bool requisitionPickKey(const QKeyEvent* e)
{
    const QString t = e->text();
    if (t.size() != 1 || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QChar c = t.at(0);
    return c == u' ' || (c.unicode() < 128 && c.isLetterOrNumber());
}

}  // namespace

// The widgets belong to their Qt parents; this struct holds plain pointers to them, which the
// constructor sets before WireHandlers uses them.
struct TfrmYF_YPCK::Ui {
    QToolButton* tbAdd = nullptr;
    QToolButton* tbDelete = nullptr;
    QToolButton* tbModify = nullptr;
    QToolButton* tbOptions = nullptr;
    QToolButton* tbPrint = nullptr;
    QToolButton* tbSave = nullptr;
    QToolButton* tbCancel = nullptr;
    QToolButton* tbExit = nullptr;
    QToolButton* tbFirst = nullptr;
    QToolButton* tbPrior = nullptr;
    QToolButton* tbNext = nullptr;
    QToolButton* tbLast = nullptr;
    QLineEdit* edtNumber = nullptr;         // "单号"
    TExpandComboBox* cbPharmacy = nullptr;  // "药房"
    QTableView* gridLines = nullptr;
    TInputEditBDE* edtDrug = nullptr;
    QLabel* lblTotal = nullptr;  // the footer: line count and retail sum
};

// Defined here because the unique_ptr to Ui needs the complete type to delete it.
TfrmYF_YPCK::~TfrmYF_YPCK() = default;

TfrmYF_YPCK::TfrmYF_YPCK(DbSession& db, std::shared_ptr<UnitCycle> cycle, QWidget* parent)
    : TfrmOperateModel(parent), m_db(db), m_cycle(std::move(cycle)), ui(std::make_unique<Ui>())
{
    setObjectName(QStringLiteral("frmYF_YPCK"));
    setWindowTitle(QStringLiteral("药品申领单"));
    auto* bar = new QToolBar(this);
    ui->tbAdd = RequestToolButton(bar, "tbAdd", QStringLiteral("增加(&A)"));
    ui->tbDelete = RequestToolButton(bar, "tbDelete", QStringLiteral("删除(&D)"));
    ui->tbModify = RequestToolButton(bar, "tbModify", QStringLiteral("修改(&E)"));
    ui->tbOptions = RequestToolButton(bar, "tbOptions", QStringLiteral("选项(&O)"));
    ui->tbPrint = RequestToolButton(bar, "tbPrint", QStringLiteral("打印(&P)"));
    ui->tbSave = RequestToolButton(bar, "tbSave", QStringLiteral("保存(&S)"));
    ui->tbCancel = RequestToolButton(bar, "tbCancel", QStringLiteral("取消(&C)"));
    ui->tbExit = RequestToolButton(bar, "tbExit", QStringLiteral("退出(&X)"));
    bar->addSeparator();
    ui->tbFirst = RequestToolButton(bar, "tbFirst", QStringLiteral("首记录"));
    ui->tbPrior = RequestToolButton(bar, "tbPrior", QStringLiteral("上一记录"));
    ui->tbNext = RequestToolButton(bar, "tbNext", QStringLiteral("下一记录"));
    ui->tbLast = RequestToolButton(bar, "tbLast", QStringLiteral("末记录"));

    auto* head = new QWidget(this);
    auto* row = new QHBoxLayout(head);
    auto* title = new QLabel(QStringLiteral("药房药品申领单"), head);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    title->setFont(big);
    ui->edtNumber = new QLineEdit(head);
    ui->edtNumber->setObjectName(QStringLiteral("edtNumber"));
    // Up to eight digits are typed; the whole number that stands for them replaces them.
    ui->edtNumber->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,8}")), ui->edtNumber));
    ui->cbPharmacy = new TExpandComboBox(head);
    ui->cbPharmacy->setObjectName(QStringLiteral("cbPharmacy"));
    ui->cbPharmacy->setMinimumWidth(160);
    auto* key1 = new QLabel(QStringLiteral("(&1)"), head);
    key1->setBuddy(ui->edtNumber);
    auto* key2 = new QLabel(QStringLiteral("(&2)"), head);
    key2->setBuddy(ui->cbPharmacy);
    row->addWidget(title);
    row->addSpacing(24);
    row->addWidget(new QLabel(QStringLiteral("单号"), head));
    row->addWidget(ui->edtNumber);
    row->addWidget(key1);
    row->addWidget(new QLabel(QStringLiteral("药房"), head));
    row->addWidget(ui->cbPharmacy);
    row->addWidget(key2);
    row->addStretch(1);

    m_lines = new RequisitionLinesModel(BorrowingFamily(),
                                        {{QStringLiteral("YPMC00"), QStringLiteral("药品名称"), true},
                                         {QStringLiteral("YPGG00"), QStringLiteral("规格"), true},
                                         {QStringLiteral("CKDW00"), QStringLiteral("单位"), true},
                                         {QStringLiteral("CKSL00"), QStringLiteral("数量"), false},
                                         {QStringLiteral("GJDJ00"), QStringLiteral("购进价 单价"), true},
                                         {QStringLiteral("C_GJJE"), QStringLiteral("购进价 金额"), true},
                                         {QStringLiteral("LSDJ00"), QStringLiteral("零售价 单价"), true},
                                         {QStringLiteral("C_CKJE"), QStringLiteral("零售价 金额"), true},
                                         {QStringLiteral("C_JXCJ"), QStringLiteral("进销差价"), true},
                                         {QStringLiteral("SCPH00"), QStringLiteral("生产批号"), true}},
                                        this);
    // Digits and one point only; "e" and "-" never reach a quantity.
    m_lines->QuantityAccepts = [](const QString& t) {
        // It has to accept what is half typed as well as finished numbers: "", "12." and ".5"
        // match, while "1.2.3" and "1e3" do not. Being static, the pattern is built once.
        static const QRegularExpression number(QStringLiteral("^\\d*\\.?\\d*$"));
        return number.match(t).hasMatch();
    };
    ui->gridLines = new QTableView(this);
    ui->gridLines->setObjectName(QStringLiteral("gridLines"));
    ui->gridLines->setModel(m_lines);
    ui->gridLines->setAlternatingRowColors(true);
    ui->gridLines->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->gridLines->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                   QAbstractItemView::EditKeyPressed);
    ui->lblTotal = new QLabel(this);
    ui->lblTotal->setObjectName(QStringLiteral("lblTotal"));

    // The lookup edit is a child of the viewport so that it can lie over a cell. For that reason
    // isAncestorOf also counts it as part of the grid, and CommitEditor and FormKeyDown have to
    // tell it apart from a cell editor.
    ui->edtDrug = new TInputEditBDE(ui->gridLines->viewport());
    ui->edtDrug->setObjectName(QStringLiteral("edtDrug"));
    ui->edtDrug->DataBaseName = QStringLiteral("His_DB");
    ui->edtDrug->InputFieldIndex = svBM;
    ui->edtDrug->hide();
    // eventFilter watches this edit for lost focus, which closes the lookup.
    ui->edtDrug->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(head);
    layout->addWidget(ui->gridLines, 1);
    layout->addWidget(ui->lblTotal);

    // Comes last because the handlers use the widgets and the model created above.
    WireHandlers();
}

// Connects the buttons, the pharmacy box and the model to their handlers. Slots that may reach the
// database run through Guarded, so that a DbError ends in a message and does not escape into Qt's
// event loop; CancelClick guards its own read.
void TfrmYF_YPCK::WireHandlers()
{
    connect(ui->tbAdd, &QToolButton::clicked, this, [this] { Guarded([this] { AddClick(); }); });
    connect(ui->tbDelete, &QToolButton::clicked, this, [this] { Guarded([this] { DeleteClick(); }); });
    connect(ui->tbModify, &QToolButton::clicked, this, [this] { Guarded([this] { ModifyClick(); }); });
    connect(ui->tbSave, &QToolButton::clicked, this, [this] { Guarded([this] { SaveClick(); }); });
    connect(ui->tbCancel, &QToolButton::clicked, this, &TfrmYF_YPCK::CancelClick);
    connect(ui->tbPrint, &QToolButton::clicked, this, [this] { Guarded([this] { PrintClick(); }); });
    connect(ui->tbExit, &QToolButton::clicked, this, &QWidget::close);
    ui->tbOptions->setEnabled(false);
    // The argument picks the target: 0 first, 1 prior, 2 next, 3 last. The result is clamped to
    // the rows that exist: with 5 lines and row 4 current, next gives 5 and stays at 4. With no
    // current row the count starts from row 0, so next goes to row 1. The column is kept.
    auto go = [this](int which) {
        const int n = m_lines->lineCount();
        if (n == 0)
            return;
        const int at = std::max(0, CurrentRow());
        const int to = which == 0 ? 0 : which == 3 ? n - 1 : std::clamp(at + (which == 1 ? -1 : 1), 0, n - 1);
        ui->gridLines->setCurrentIndex(m_lines->index(to, std::max(0, ui->gridLines->currentIndex().column())));
    };
    connect(ui->tbFirst, &QToolButton::clicked, this, [go] { go(0); });
    connect(ui->tbPrior, &QToolButton::clicked, this, [go] { go(1); });
    connect(ui->tbNext, &QToolButton::clicked, this, [go] { go(2); });
    connect(ui->tbLast, &QToolButton::clicked, this, [go] { go(3); });
    connect(ui->cbPharmacy, &QComboBox::currentIndexChanged, this, [this] { PharmacyChanged(); });
    // A change names the cell that was set, but the computed cells of that row depend on it too,
    // so the signal is sent again for the full width of the row. That emit enters this handler a
    // second time; m_refreshingRow stops it there, or it would recurse without end.
    connect(m_lines, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        if (m_refreshingRow)
            return;
        // A changed price or quantity changes the line's amounts.
        m_refreshingRow = true;
        emit m_lines->dataChanged(m_lines->index(from.row(), 0), m_lines->index(to.row(), m_lines->columnCount() - 1));
        m_refreshingRow = false;
        UpdateFooter();
    });
    // Loading, adding and removing lines are announced by these signals and not by dataChanged, so
    // the footer needs them as well.
    connect(m_lines, &QAbstractItemModel::modelReset, this, [this] { UpdateFooter(); });
    connect(m_lines, &QAbstractItemModel::rowsInserted, this, [this] { UpdateFooter(); });
    connect(m_lines, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateFooter(); });
    auto* toNumber = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_1), this);
    toNumber->setContext(Qt::WidgetWithChildrenShortcut);
    connect(toNumber, &QShortcut::activated, ui->edtNumber,
            [this] { ui->edtNumber->setFocus(Qt::ShortcutFocusReason); });
    auto* toPharmacy = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_2), this);
    toPharmacy->setContext(Qt::WidgetWithChildrenShortcut);
    connect(toPharmacy, &QShortcut::activated, ui->cbPharmacy,
            [this] { ui->cbPharmacy->setFocus(Qt::ShortcutFocusReason); });
}

RequestLinesModel* TfrmYF_YPCK::Lines() const
{
    return m_lines;
}

// Runs an action and shows a DbError as a message. The rest of the action after the throw is
// skipped, so the order of steps inside it decides what state the form is left in. Other
// exceptions pass through.
void TfrmYF_YPCK::Guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("错误"), DBErrorMessage(e.text()));
    }
}

void TfrmYF_YPCK::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. The setup must run once, or a later show would drop the user back into Browse in
    // the middle of an edit.
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    // If one of these reads fails, the message is shown and the setup below still runs, so the
    // form ends up in Browse with its buttons set.
    Guarded([this] {
        m_batch = RequisitionBatchMode(m_db);
        FillPharmacies();
    });
    for (const char* hidden : {"GJDJ00", "C_GJJE", "C_JXCJ"})
        ui->gridLines->setColumnHidden(m_lines->columnOf(QString::fromLatin1(hidden)), true);
    // Without batches the batch number column has nothing to show, and LeaveLookup does not fill
    // it either.
    ui->gridLines->setColumnHidden(m_lines->columnOf(QStringLiteral("SCPH00")), m_batch == BatchMode::None);
    TQueryOption o;
    o.TableName = m_batch == BatchMode::None ? QStringLiteral("VW_YF_YPSRTS") : QStringLiteral("VW_YF_YPPCKCTS");
    o.RecordNumber = 30;
    // Four strings describe one lookup field, beginning with its name. LeaveLookup finds the
    // chosen values by field name in this list, so each field that it copies must stay here; a
    // missing one would write an empty text into the line.
    o.FieldList = QStringList{"YPMC00", "药品名称", "160", "是", "YPGG00", "规格", "90", "是",
                              "YPBM00", "编码",     "70",  "是", "PYSM00", "拼音", "60", "是"};
    if (m_batch == BatchMode::None)
        o.FieldList << "WBSM00"
                    << "五笔"
                    << "60"
                    << "是";
    else
        o.FieldList << "PCXX00"
                    << "生产批号"
                    << "80"
                    << "是";
    o.FieldList << QStringList{"KCSLXX", "库存",     "70", "是", "SPM000", "商品名",   "100", "是",
                               "YPNM00", "药品内码", "50", "否", "KCDW00", "库存单位", "40",  "否",
                               "K2J000", "转换率",   "40", "否", "GJJ000", "购进价",   "50",  "否",
                               "LSJ000", "零售价",   "50", "否", "SCPH00", "批号",     "50",  "否"};
    // Here 4 fields, 1 that depends on the batch mode and 8 more make 52 strings, which gives 13.
    o.FieldNumber = int(o.FieldList.size() / 4);
    o.InputFieldBM = QStringLiteral("YPBM00");
    o.InputFieldMC = QStringLiteral("YPMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    ui->edtDrug->setQueryOption(o);
    // Must follow setQueryOption: the option built above has no pharmacy filter, and
    // PharmacyChanged adds it to the option now in place.
    PharmacyChanged();
    SetMode(Browse);
    UpdateFooter();
}

void TfrmYF_YPCK::FillPharmacies()
{
    // Clearing and refilling moves the current index and would run PharmacyChanged on a
    // half-filled list. The signal is therefore blocked, and showEvent calls PharmacyChanged
    // itself once the lookup has its option.
    const QSignalBlocker quiet(ui->cbPharmacy);
    ui->cbPharmacy->clear();
    ui->cbPharmacy->Values.clear();
    DbResult r = ReadRequisitionPharmacies(m_db);
    while (r.next()) {
        // Names and Values are appended in step, because the position in the box is what links a
        // name to its pharmacy number.
        ui->cbPharmacy->addItem(r.value(1).toString().trimmed());
        ui->cbPharmacy->Values << r.value(0).toString().trimmed();
    }
    ui->cbPharmacy->setCurrentIndex(ui->cbPharmacy->count() > 0 ? 0 : -1);
}

// Limits the drug lookup to the chosen pharmacy. It takes the present option and replaces just the
// filter, so the field list set in showEvent survives. The number is bound as a parameter, and a
// value that is not a number becomes 0.
void TfrmYF_YPCK::PharmacyChanged()
{
    TQueryOption o = ui->edtDrug->QueryOption();
    o.FilterStr = QStringLiteral("YFBMBH = ?");
    o.FilterValues = {ui->cbPharmacy->currentValue().toInt()};
    ui->edtDrug->setQueryOption(o);
}

// Switches the whole form between browsing and editing. The number can be typed in Browse alone,
// the pharmacy chosen outside it alone, so the number cannot be altered in the middle of an edit.
// Lines are not touched here; callers load or clear them.
void TfrmYF_YPCK::SetMode(Mode mode)
{
    m_mode = mode;
    const bool browse = mode == Browse;
    for (QToolButton* b : {ui->tbAdd, ui->tbModify, ui->tbOptions, ui->tbDelete, ui->tbExit, ui->tbPrint})
        b->setEnabled(browse);
    ui->tbOptions->setEnabled(false);  // the column chooser of this grid is not offered
    ui->tbSave->setEnabled(!browse);
    ui->tbCancel->setEnabled(!browse);
    ui->edtNumber->setReadOnly(!browse);
    ui->cbPharmacy->setEnabled(!browse);
    ui->gridLines->setEditTriggers(browse ? QAbstractItemView::NoEditTriggers
                                          : QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                                QAbstractItemView::EditKeyPressed);
    SetMainStatusPanel(MainPanel::Hint, browse ? QStringLiteral("浏览")
                                        : mode == Adding
                                            ? QStringLiteral("增加     F5--切换单位    Ctrl+Del键删除一行")
                                            : QStringLiteral("修改     F5--切换单位    Ctrl+Del键删除一行"));
    if (browse) {
        ui->edtNumber->setFocus();
        ui->edtNumber->selectAll();
    }
}

void TfrmYF_YPCK::ReadLines(const QString& number)
{
    // An empty number loads an empty result without asking the database, which is how AddClick
    // gets an empty grid.
    m_lines->load(number.isEmpty() ? DbResult() : LoadRequestLines(m_db, BorrowingFamily(), number));
}

// Loads the requisition whose number was typed. The typed digits are first turned into the whole
// number; setText is not held back by the validator, so more than eight digits can appear in the
// box.
void TfrmYF_YPCK::LoadNumber()
{
    const QString number = RequisitionNumber(m_db, ui->edtNumber->text());
    ui->edtNumber->setText(number);
    const std::optional<QString> pharmacy = RequisitionPharmacy(m_db, Login().CurDeptNo, number);
    // No pharmacy means that no such requisition was found for this department. Lines and m_loaded
    // are both emptied, so that nothing from the previous number can be changed or deleted.
    if (!pharmacy) {
        m_lines->clearLines();
        m_loaded.clear();
        ShowInfo(QStringLiteral("该出库单不存在！"));
        return;
    }
    m_loaded = number;
    ReadLines(number);
    // If this moves the current index, PharmacyChanged runs and the lookup filter follows the
    // loaded requisition.
    ui->cbPharmacy->selectValue(*pharmacy);
}

// In Browse the number box can be edited without Enter, and then it no longer names the lines in
// the grid. Modify and delete ask here first, so that they do not act on a requisition other than
// the one shown in the box.
bool TfrmYF_YPCK::NumberStillLoaded()
{
    if (!m_loaded.isEmpty() && ui->edtNumber->text().trimmed() == m_loaded)
        return true;
    m_lines->clearLines();
    ShowInfo(QStringLiteral("该出库单不存在！"));
    return false;
}

void TfrmYF_YPCK::AddClick()
{
    // m_loaded is emptied along with the box: CancelClick goes by it to decide between reading the
    // old lines again and leaving the grid empty.
    ui->edtNumber->clear();
    m_loaded.clear();
    ReadLines({});
    SetMode(Adding);
    GoToLine(m_lines->appendLine(), QStringLiteral("YPMC00"));
}

void TfrmYF_YPCK::ModifyClick()
{
    if (m_lines->lineCount() == 0 || !NumberStillLoaded())
        return;
    SetMode(Modifying);
    GoToLine(std::max(0, CurrentRow()), QStringLiteral("CKSL00"));
}

void TfrmYF_YPCK::DeleteClick()
{
    if (m_lines->lineCount() == 0 || !NumberStillLoaded())
        return;
    if (!ShowYesNo(QStringLiteral("您真的要删除当前单据吗？"), QStringLiteral("询问")))
        return;
    // After a DbError the number and the lines stay on screen. When the requisition was already
    // gone, the message is shown and the form is cleared just as after a deletion.
    try {
        if (!DeleteRequisition(m_db, Login().CurDeptNo, m_loaded))
            ShowInfo(QStringLiteral("该出库单不存在！"));
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("错误"), DBErrorMessage(e.text()));
        return;
    }
    ui->edtNumber->clear();
    m_loaded.clear();
    m_lines->clearLines();
}

void TfrmYF_YPCK::CancelClick()
{
    // The lookup is closed while its row still exists. A choice that it writes into the line is
    // lost again when the lines are reloaded or cleared below.
    LeaveLookup();
    if (!m_loaded.isEmpty())
        Guarded([this] { ReadLines(m_loaded); });
    else
        m_lines->clearLines();
    // Outside the guarded read, so the form returns to Browse even if the reload fails.
    SetMode(Browse);
}

void TfrmYF_YPCK::SaveClick()
{
    if (m_mode == Browse)
        return;
    // Text still in a cell editor or a choice still in the lookup is not in the model yet. Both
    // must be brought in before the lines are checked and saved.
    CommitEditor();
    LeaveLookup();
    // Enter on the last quantity in Adding appends a blank line. With 3 filled lines and that
    // fourth one, the fourth is dropped here and 3 are checked. Blank lines further up are not
    // removed.
    const int last = m_lines->lineCount() - 1;
    if (last >= 0 && m_lines->text(last, QStringLiteral("YPMC00")).trimmed().isEmpty())
        m_lines->removeLine(last);
    const RequisitionProblem problem = CheckRequisitionLines(m_db, *m_lines, ui->cbPharmacy->currentValue(), m_batch);
    // A row of 0 or more names the line at fault; the cursor is put on its field and the form
    // stays in edit mode.
    if (problem.Row >= 0) {
        ShowWarning(problem.Message);
        GoToLine(problem.Row, problem.Field);
        return;
    }
    RequisitionSave save;
    // An empty number goes with a new requisition; a changed one is saved under the number that
    // was loaded.
    save.Number = m_mode == Modifying ? m_loaded : QString();
    save.Pharmacy = ui->cbPharmacy->currentValue();
    save.DeptNo = Login().CurDeptNo;
    save.EmpNo = Login().CurEmpNo;
    QString refusal;
    QString number;
    try {
        number = SaveRequisition(m_db, save, *m_lines, refusal);
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("错误"), DBErrorMessage(e.text()));
        return;
    }
    // A refusal is not an exception: the text is shown and the edit stays open, with the lines as
    // typed.
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        return;
    }
    if (number.isEmpty()) {
        // No line was left: the requisition is gone.
        ui->edtNumber->clear();
        m_loaded.clear();
        m_lines->clearLines();
        SetMode(Browse);
        return;
    }
    ui->edtNumber->setText(number);
    m_loaded = number;
    ShowInfo(QStringLiteral("保存成功!"));
    // Browse is set before the reload, so a failed read cannot leave the saved requisition open
    // for editing. The reload replaces the typed lines with what the database holds.
    SetMode(Browse);
    ReadLines(number);
}

void TfrmYF_YPCK::PrintClick()
{
    if (m_lines->lineCount() == 0)
        return;
    // Read once, so that the heading and the signature line carry the same date.
    const QString date = RequisitionPrintDate(m_db);
    ShowGridReport(ui->gridLines, Login().HospitalName + Login().CurDeptName + QStringLiteral("药品出库单"),
                   QStringLiteral("出库类型：科室领药 领用部门：") + Login().CurDeptName + QStringLiteral("    日期:") +
                       date + QStringLiteral("    编号:") + ui->edtNumber->text().trimmed(),
                   QStringLiteral("主任：         科主管：        经办:        打印日期：") + date);
}

// Shows the line count and the retail sum. Lines without computable amounts are counted but add
// nothing to the sum, and the sum is rounded to two decimals after the last line.
void TfrmYF_YPCK::UpdateFooter()
{
    double sum = 0;
    for (int row = 0; row < m_lines->lineCount(); ++row)
        if (const auto a = RequisitionAmounts(m_lines->text(row, QStringLiteral("LSDJ00")),
                                              m_lines->text(row, QStringLiteral("GJDJ00")),
                                              m_lines->text(row, QStringLiteral("CKSL00"))))
            sum += a->Retail;
    ui->lblTotal->setText(QStringLiteral("合计  ") + QString::number(m_lines->lineCount()) +
                          QStringLiteral("  零售金额 ") + QString::number(sum, 'f', 2));
}

int TfrmYF_YPCK::CurrentRow() const
{
    const QModelIndex i = ui->gridLines->currentIndex();
    return i.isValid() ? i.row() : -1;
}

QString TfrmYF_YPCK::CurrentField() const
{
    const QModelIndex i = ui->gridLines->currentIndex();
    return i.isValid() ? m_lines->columns()[size_t(i.column())].Field : QString();
}

void TfrmYF_YPCK::GoToLine(int row, const QString& field)
{
    // Rows out of range are ignored, so callers may pass the -1 that stands for no row.
    if (row < 0 || row >= m_lines->lineCount())
        return;
    ui->gridLines->setFocus(Qt::OtherFocusReason);
    ui->gridLines->setCurrentIndex(m_lines->index(row, m_lines->columnOf(field)));
}

// Sends the text of an open cell editor to the model by way of the delegate's commitData signal;
// the editor itself stays open. The lookup edit is left out because the delegate did not create
// it, and LeaveLookup is what takes over its choice.
void TfrmYF_YPCK::CommitEditor()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != ui->gridLines && focus != ui->edtDrug && ui->gridLines->isAncestorOf(focus))
        emit ui->gridLines->itemDelegate()->commitData(focus);
}

// Opens the drug lookup over the name cell, starting with the key that was typed. Old selected
// values are dropped first, or leaving without a choice would write the previous drug into this
// line. The name is emptied as well and stays empty until a drug is chosen.
void TfrmYF_YPCK::OpenLookup(int row, const QString& typed)
{
    m_lookupRow = row;
    ui->edtDrug->SelectedValues.clear();
    m_lines->setValue(row, QStringLiteral("YPMC00"), QString());
    ShowLookupEditInCell(ui->edtDrug, ui->gridLines, typed);
}

void TfrmYF_YPCK::LeaveLookup()
{
    if (!ui->edtDrug->isVisible())
        return;
    const QStringList chosen = ui->edtDrug->SelectedValues;
    // The row is taken and reset before anything else happens. Hiding the edit can move the focus
    // and lead back here through eventFilter; with the row at -1 a second pass writes nothing.
    const int row = m_lookupRow;
    m_lookupRow = -1;
    if (!chosen.isEmpty() && row >= 0 && row < m_lines->lineCount()) {
        const QStringList fields = ui->edtDrug->QueryOption().fieldNames();
        auto v = [&](const char* f) { return chosen.value(int(fields.indexOf(QString::fromLatin1(f)))).trimmed(); };
        // The name cell is filled from the lookup's SPM000, not from its YPMC00.
        m_lines->setValue(row, QStringLiteral("YPMC00"), v("SPM000"));
        m_lines->setValue(row, QStringLiteral("YPGG00"), v("YPGG00"));
        m_lines->setValue(row, QStringLiteral("YPNM00"), v("YPNM00"));
        // Unit, rate and the two prices belong together and are set as a group, as in SwitchUnit.
        // The quantity already in the line is kept.
        m_lines->setValue(row, QStringLiteral("CKDW00"), v("KCDW00"));
        m_lines->setValue(row, QStringLiteral("ZHL000"), v("K2J000"));
        m_lines->setValue(row, QStringLiteral("GJDJ00"), v("GJJ000"));
        m_lines->setValue(row, QStringLiteral("LSDJ00"), v("LSJ000"));
        if (m_batch != BatchMode::None)
            m_lines->setValue(row, QStringLiteral("SCPH00"), v("SCPH00"));
    }
    ui->edtDrug->clear();
    ui->edtDrug->SelectedValues.clear();
    ui->edtDrug->hide();
}

// Moves the current line to the next unit of its drug. The quantity is not converted: 2 stays 2 in
// the new unit, and the amounts follow from the new prices. A line with no drug, or a drug for
// which no next unit is found, is left as it is.
void TfrmYF_YPCK::SwitchUnit()
{
    const int row = CurrentRow();
    if (m_mode == Browse || row < 0)
        return;
    if (CurrentField() == QLatin1String("CKSL00")) {
        // A quantity being typed is taken into the line first.
        CommitEditor();
        ui->gridLines->setFocus(Qt::OtherFocusReason);
    }
    const QString drug = m_lines->text(row, QStringLiteral("YPNM00")).trimmed();
    if (drug.isEmpty())
        return;
    RequisitionUnit unit;
    if (!NextRequisitionUnit(m_db, *m_cycle, drug, m_lines->text(row, QStringLiteral("CKDW00")), unit))
        return;
    m_lines->setValue(row, QStringLiteral("CKDW00"), unit.Unit);
    m_lines->setValue(row, QStringLiteral("ZHL000"), unit.Rate);
    m_lines->setValue(row, QStringLiteral("GJDJ00"), unit.Purchase);
    m_lines->setValue(row, QStringLiteral("LSDJ00"), unit.Retail);
}

// Moves the cursor the way a line is filled in: name, quantity, then the name of the next line.
// From any other column Enter goes to the quantity.
void TfrmYF_YPCK::EnterInGrid()
{
    CommitEditor();
    const int row = CurrentRow();
    const QString field = CurrentField();
    if (row < 0)
        return;
    if (field == QLatin1String("YPMC00")) {
        GoToLine(row, QStringLiteral("CKSL00"));
        return;
    }
    if (field == QLatin1String("CKSL00")) {
        const QString typed = m_lines->text(row, QStringLiteral("CKSL00")).trimmed();
        // Counts the digits behind the point: "1.250" has 5 - 1 - 1 = 3 and passes, "1.2345" has 6
        // - 1 - 1 = 4 and brings the message.
        const int point = int(typed.indexOf(u'.'));
        if (point >= 0 && typed.size() - point - 1 > 3)
            ShowMsgBox(QStringLiteral("小数点后只能输入三位小数！"), 0);
        int next = row + 1;
        // A new line is appended in Adding alone. In Modifying, Enter on the last quantity finds
        // no next line and the cursor stays.
        if (m_mode == Adding && next >= m_lines->lineCount())
            next = m_lines->appendLine();
        if (next < m_lines->lineCount())
            GoToLine(next, QStringLiteral("YPMC00"));
        return;
    }
    GoToLine(row, QStringLiteral("CKSL00"));
}

// Handles keys by where the focus is; true means that the key is used up. The lookup edit is
// tested first because it also lies inside the grid, and keys other than Enter must reach it for
// typing.
bool TfrmYF_YPCK::FormKeyDown(QKeyEvent* e)
{
    QWidget* focus = QApplication::focusWidget();
    const int k = e->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (focus == ui->edtDrug) {
        if (enter) {
            // Enter in the lookup (also the one a choice sends): back to the quantity.
            const int row = m_lookupRow;
            LeaveLookup();
            GoToLine(row, QStringLiteral("CKSL00"));
            return true;
        }
        return false;
    }
    if (focus == ui->edtNumber && enter) {
        if (m_mode == Browse)
            Guarded([this] { LoadNumber(); });
        else
            ui->cbPharmacy->setFocus();
        return true;
    }
    if (focus == ui->cbPharmacy && enter) {
        if (m_mode != Browse)
            GoToLine(std::max(0, CurrentRow()), QStringLiteral("YPMC00"));
        return true;
    }
    const bool inGrid = focus && (focus == ui->gridLines || ui->gridLines->isAncestorOf(focus));
    if (!inGrid || m_mode == Browse)
        return false;
    // Focus on a child of the grid means that a cell editor is open. Ctrl+Del and the pick keys
    // then belong to the text being typed and must not remove the line or open the lookup.
    const bool editing = focus != ui->gridLines;
    if (enter) {
        EnterInGrid();
        return true;
    }
    if (k == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier) && !editing) {
        m_lines->removeLine(CurrentRow());
        return true;
    }
    if (k == Qt::Key_F5)
        return true;  // the switch comes with the key's release
    if (CurrentField() == QLatin1String("YPMC00") && !editing && requisitionPickKey(e)) {
        Guarded([this, e] { OpenLookup(CurrentRow(), e->text()); });
        return true;
    }
    return false;
}

bool TfrmYF_YPCK::FormKeyUp(QKeyEvent* e)
{
    // Holding F5 down produces repeated releases; without the auto-repeat test the line would run
    // on through its units.
    if (e->key() == Qt::Key_F5 && m_mode != Browse && !e->isAutoRepeat()) {
        Guarded([this] { SwitchUnit(); });
        return true;
    }
    return TfrmOperateModel::FormKeyUp(e);
}

void TfrmYF_YPCK::closeEvent(QCloseEvent* e)
{
    // Asks before unsaved edits are dropped; ignoring the event keeps the window open.
    if (m_mode != Browse && !ShowYesNo(QStringLiteral("还未保存,您真的要退出吗？"), QStringLiteral("询问"))) {
        e->ignore();
        return;
    }
    TfrmOperateModel::closeEvent(e);
}

bool TfrmYF_YPCK::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui->edtDrug && e->type() == QEvent::FocusOut) {
        auto* f = static_cast<QFocusEvent*>(e);
        // Focus that goes to a popup, or is lost while the hint window is open, is still part of
        // choosing a drug. Closing then would hide the edit and clear its values before the choice
        // is made.
        if (f->reason() != Qt::PopupFocusReason && !ui->edtDrug->hintWindow()->isVisible())
            LeaveLookup();
    }
    return TfrmOperateModel::eventFilter(watched, e);
}
