/*
 * Defines five small dictionary windows over one table each, and registers the windows of this
 * folder under the names they are opened by. The five describe their table, query and columns to
 * DictModeWindow and step in only where a dictionary needs lookups, defaults, a format check or
 * its own error text. Their constructors end with SetUpGrid, and a window whose lookups arrive
 * later calls it again. Registration only hands over factories, so a database connection is needed
 * when a window is opened, not when RegisterDictionaryWindows runs.
 */
#include "dictionaries/SimpleDictionaries.h"

#include "common/DbErrorText.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core_ui/WindowRegistry.h"
#include "dictionaries/TfrmYS_ICDBM.h"
#include "dictionaries/TfrmYS_ICDBMFL.h"
#include "dictionaries/TfrmYS_ICDBMFLWH.h"
#include "dictionaries/DrugQueryWindows.h"
#include "dictionaries/TfrmYs_Pccx.h"
#include "dictionaries/TfrmYs_QueryZlzd.h"
#include "dictionaries/TfrmYs_YPBMCX.h"
#include "dictionaries/TfrmYs_Zdzdwh.h"
#include "widgets/DictGrid.h"
#include "dictionaries/CarriedDrugs.h"
#include "dictionaries/CommonDiseaseLists.h"
#include "dictionaries/CommonDrugLists.h"
#include "dictionaries/CommonItemLists.h"
#include "dictionaries/DrugInteractionGroups.h"
#include "dictionaries/TcmDictionaries.h"
#include "dictionaries/DictionaryQueries.h"
#include "dictionaries/TfrmBQ_Bbzdwh.h"
#include "dictionaries/TfrmBQ_Fjxmgzdy.h"
#include "dictionaries/TfrmYS_JBBMZD.h"
#include "dictionaries/UserSettingsWindows.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>

namespace {

using Column = CachedRowsModel::Column;

// The width goes into maxColumns. Field names must be plain Latin-1 text, as they are converted
// with fromLatin1.
Column textColumn(const char* field, const QString& title, int width)
{
    Column c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.maxColumns = width;
    return c;
}

// Codes and names are parallel lists: the name at a position is the text for the code at the same
// position, so both must have the same length and order.
Column pickColumn(const char* field, const QString& title, const QStringList& codes, const QStringList& names)
{
    Column c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.pickCodes = codes;
    c.pickNames = names;
    return c;
}

Column pinyinColumn()
{
    return textColumn("PYSM00", QStringLiteral("拼音首码"), 10);
}

Column wubiColumn()
{
    return textColumn("WBSM00", QStringLiteral("五笔首码"), 10);
}

// Builds the listing of a table without the one row whose key equals the given text, in the order
// NumericKeyOrder makes of the key. That text is placed between quotes in the statement, not
// bound, so pass only constants without a quote in them. The four texts go into a single arg call,
// which fills the markers in one pass and does not expand a percent sign inside an inserted text.
QString selectExcludingNone(const SqlIdentifier& table, const SqlIdentifier& key, const char* none)
{
    return QStringLiteral("select * from %1 where %2<>'%3' order by %4")
        .arg(table.text(), key.text(), QLatin1String(none), NumericKeyOrder(key));
}

}  // namespace

// ---- drug usages ----------------------------------------------------------------------

TfrmYS_YPYF::TfrmYS_YPYF(DbSession& db, QWidget* parent) : DictModeWindow(db, parent)
{
    setObjectName(QStringLiteral("frmYS_YPYF"));
    setWindowTitle(QStringLiteral("药品用法设置"));
    // At this point the category lists are still empty, so the "用法类别" column has no choices until
    // LoadLookups has run. The call stands here because during the base constructor a virtual call
    // would not yet reach this class.
    SetUpGrid();
}

DictTable TfrmYS_YPYF::Table() const
{
    // Table, key field and sequence come first, then the other fields. A field added to Columns
    // for editing belongs in this list too.
    return {"BM_YPYF00",
            "YFID00",
            "SQ_BM_YPYF00_YFID00",
            {"YPYFMC", "WBSM00", "PYSM00", "YPYFBZ", "YFLBID", "YXTZBZ", "TYBZ00", "MRQSSJ", "BZ0000"}};
}

QString TfrmYS_YPYF::SelectSql() const
{
    // Unlike the other four windows, this one lists the whole table and leaves no row out.
    return QStringLiteral("select * from BM_YPYF00 order by ") + NumericKeyOrder("YFID00");
}

QList<CachedRowsModel::Column> TfrmYS_YPYF::Columns() const
{
    // The mask takes two digits, a colon and two digits, with "_" shown for a blank. A cell left
    // blank can therefore yield just ":", which CheckRowFormats deals with.
    Column start = textColumn("MRQSSJ", QStringLiteral("默认起始时间"), 5);
    start.inputMask = QStringLiteral("99:99;_");
    // Mind the direction of the flags: TYBZ00 is titled as a stop flag, yet "1" means usable and
    // "0" stopped, while YXTZBZ "0" means allowed and "1" not allowed. SetNameDefaults relies on
    // these same codes.
    return {textColumn("YPYFMC", QStringLiteral("药品用法"), 20),
            pinyinColumn(),
            wubiColumn(),
            pickColumn("YXTZBZ", QStringLiteral("同组标志"), {QStringLiteral("0"), QStringLiteral("1")},
                       {QStringLiteral("允许"), QStringLiteral("不允许")}),
            pickColumn("YFLBID", QStringLiteral("用法类别"), m_categoryCodes, m_categoryNames),
            pickColumn("YPYFBZ", QStringLiteral("用法标志"),
                       {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                       {QStringLiteral("药品用法"), QStringLiteral("整剂用法"), QStringLiteral("细目用法")}),
            pickColumn("TYBZ00", QStringLiteral("停用标志"), {QStringLiteral("1"), QStringLiteral("0")},
                       {QStringLiteral("可用"), QStringLiteral("停用")}),
            textColumn("BZ0000", QStringLiteral("备注"), 10),
            start};
}

// MRQSSJ has to be optional because CheckRowFormats accepts a row without a time and stores it
// empty.
QStringList TfrmYS_YPYF::OptionalFields() const
{
    return {QStringLiteral("BZ0000"), QStringLiteral("MRQSSJ")};
}

void TfrmYS_YPYF::LoadLookups()
{
    // Both lists are emptied first; otherwise a second load would append the categories again.
    m_categoryCodes.clear();
    m_categoryNames.clear();
    DbResult q = UsageCategoryRows(db());
    while (q.next()) {
        // Trimmed so that padding of the stored code does not become part of the choice.
        m_categoryCodes << q.text(QStringLiteral("YFLBID")).trimmed();
        m_categoryNames << q.text(QStringLiteral("YFLBMC")).trimmed();
    }
    // The columns hold copies of the two lists made when Columns last ran, so the grid must be set
    // up again to show the new choices.
    SetUpGrid();
}

// A new usage starts as "药品用法", allowed in the same group and usable. Each value must be one of
// the pick codes in Columns.
void TfrmYS_YPYF::SetNameDefaults(int row)
{
    Model()->setValue(row, QStringLiteral("YPYFBZ"), QStringLiteral("1"));
    Model()->setValue(row, QStringLiteral("YXTZBZ"), QStringLiteral("0"));
    Model()->setValue(row, QStringLiteral("TYBZ00"), QStringLiteral("1"));
}

// Returns false only for a malformed time, after leading the user to the cell. An empty time
// passes.
bool TfrmYS_YPYF::CheckRowFormats(int row)
{
    const QString value = Model()->text(row, QStringLiteral("MRQSSJ"));
    switch (CheckStartTime(value)) {
    case StartTimeCheck::Ok:
        return true;
    case StartTimeCheck::Empty:
        // Only the mask's separator: the time is stored empty.
        if (!value.isEmpty())
            Model()->setValue(row, QStringLiteral("MRQSSJ"), QString());
        return true;
    case StartTimeCheck::Bad:
        break;
    }
    // The message comes first and the move to the cell after it, so that the focus ends in the
    // time column of the faulty row.
    ShowWarning(QStringLiteral("默认起始时间格式不正确,正确格式如\"08:00\"!"));
    DBGridEh1->GoTo(row, Model()->columnOf(QStringLiteral("MRQSSJ")));
    DBGridEh1->setFocus();
    return false;
}

void TfrmYS_YPYF::SaveFailed(const DbError& error)
{
    // Kind 1 is answered with the text for a name that already exists, kind 2 with the one for a
    // missing name or missing input codes. Any other kind gets no further message here.
    const int kind = ShowDBError(windowTitle(), error, {}, true);
    if (kind == 1)
        ShowDetailMessage(windowTitle(), QStringLiteral("药品用法名称必须唯一，不能重复！"), error.text());
    else if (kind == 2)
        ShowDetailMessage(windowTitle(), QStringLiteral("药品用法名称，五笔首码，拼音首码不能为空！"), error.text());
    // Succeeded or not, the window reads the table again and browses.
    TBtnRefreshClick();
    SetButtonState(0);
}

// ---- usage notes ----------------------------------------------------------------------

TfrmYS_YPYFSM::TfrmYS_YPYFSM(DbSession& db, QWidget* parent) : DictModeWindow(db, parent)
{
    setObjectName(QStringLiteral("frmYS_YPYFSM"));
    setWindowTitle(QStringLiteral("药品用法说明设置"));
    // The columns of this window need no lookups, so this one call is enough.
    SetUpGrid();
}

DictTable TfrmYS_YPYFSM::Table() const
{
    return {"BM_YPYFSM", "YFSMID", "SQ_BM_YPYFSM_YFSMID", {"YFSMMC", "PYSM00", "WBSM00", "BZ0000"}};
}

QString TfrmYS_YPYFSM::SelectSql() const
{
    // The row left out here does not appear in the grid and so cannot be edited in this window.
    return selectExcludingNone("BM_YPYFSM", "YFSMID", "00");
}

QList<CachedRowsModel::Column> TfrmYS_YPYFSM::Columns() const
{
    // The text column comes first and is the widest; both input codes come from the shared
    // helpers, so their titles and widths match the other dictionaries.
    return {textColumn("YFSMMC", QStringLiteral("用法说明"), 30), pinyinColumn(), wubiColumn(),
            textColumn("BZ0000", QStringLiteral("备注"), 10)};
}

// ---- skin-test kinds ------------------------------------------------------------------

TfrmYS_PS::TfrmYS_PS(DbSession& db, QWidget* parent) : DictModeWindow(db, parent)
{
    setObjectName(QStringLiteral("frmYS_PS"));
    setWindowTitle(QStringLiteral("皮试类别设置"));
    SetUpGrid();
}

DictTable TfrmYS_PS::Table() const
{
    // All six fields also have a column in the grid, so nothing is stored here that the user does
    // not see.
    return {"BM_PS0000", "PSID00", "SQ_BM_PS0000_PSID00", {"PSMC00", "PSDM00", "PYSM00", "WBSM00", "YXBZ00", "PSSM00"}};
}

QString TfrmYS_PS::SelectSql() const
{
    return selectExcludingNone("BM_PS0000", "PSID00", "00");
}

QList<CachedRowsModel::Column> TfrmYS_PS::Columns() const
{
    // Here the flag reads as its title says: "1" is valid, "0" invalid.
    return {textColumn("PSMC00", QStringLiteral("皮试名称"), 10),
            textColumn("PSDM00", QStringLiteral("医学代码"), 10),
            pinyinColumn(),
            wubiColumn(),
            pickColumn("YXBZ00", QStringLiteral("有效标志"), {QStringLiteral("1"), QStringLiteral("0")},
                       {QStringLiteral("有效"), QStringLiteral("无效")}),
            textColumn("PSSM00", QStringLiteral("皮试说明"), 40)};
}

// New kinds start as valid; the value must be one of the codes of the YXBZ00 column.
void TfrmYS_PS::SetNameDefaults(int row)
{
    Model()->setValue(row, QStringLiteral("YXBZ00"), QStringLiteral("1"));
}

// ---- descriptive phrases --------------------------------------------------------------

TfrmYS_ZDMS::TfrmYS_ZDMS(DbSession& db, QWidget* parent) : DictModeWindow(db, parent)
{
    setObjectName(QStringLiteral("frmYS_ZDMS"));
    setWindowTitle(QStringLiteral("辅助医嘱设置"));
    SetUpGrid();
}

DictTable TfrmYS_ZDMS::Table() const
{
    // The smallest of these tables: a name and its two input codes, without a remark or a flag, so
    // no defaults are needed.
    return {"BM_ZDMS00", "ZDMSH0", "SQ_BM_ZDMS00_ZDMSH0", {"ZDMSMC", "PYSM00", "WBSM00"}};
}

QString TfrmYS_ZDMS::SelectSql() const
{
    return selectExcludingNone("BM_ZDMS00", "ZDMSH0", "00");
}

QList<CachedRowsModel::Column> TfrmYS_ZDMS::Columns() const
{
    return {textColumn("ZDMSMC", QStringLiteral("辅助医嘱"), 20), pinyinColumn(), wubiColumn()};
}

// ---- diagnosis handling texts ---------------------------------------------------------

TfrmYS_ZDCLWH::TfrmYS_ZDCLWH(DbSession& db, QWidget* parent) : DictModeWindow(db, parent)
{
    setObjectName(QStringLiteral("frmYS_ZDCLWH"));
    setWindowTitle(QStringLiteral("诊断处理模板"));
    // The panel belongs to the window and the edits to the panel, so Qt deletes them with the
    // window.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(panel);
    // The edits are read-only because they carry the logged-in doctor and department, not user
    // input.
    auto edit = [panel](const char* name) {
        auto* e = new QLineEdit(panel);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        return e;
    };
    editYSGZH = edit("editYSGZH");
    editYSXM = edit("editYSXM");
    editSSKS = edit("editSSKS");
    editKSMC = edit("editKSMC");
    grid->addWidget(new QLabel(QStringLiteral("医师姓名："), panel), 0, 0);
    grid->addWidget(editYSGZH, 0, 1);
    grid->addWidget(editYSXM, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("所在科室："), panel), 1, 0);
    grid->addWidget(editSSKS, 1, 1);
    grid->addWidget(editKSMC, 1, 2);
    AddAboveGrid(panel);
    // The panel stays hidden, but its edits are still used: showEvent fills them and
    // DBGridEh1ColExit copies two of them into the row.
    panel->setVisible(false);
    SetUpGrid();
}

DictTable TfrmYS_ZDCLWH::Table() const
{
    // YSGZH0 and SSKS00 have no column in the grid. They are listed here because DBGridEh1ColExit
    // sets them on the row.
    return {"YS_ZDCL00", "ZDCLID", "SQ_YS_ZDCL00_ZDCLID", {"ZDCLMC", "PYSM00", "WBSM00", "YSGZH0", "SSKS00", "ZDCLNR"}};
}

QString TfrmYS_ZDCLWH::SelectSql() const
{
    return selectExcludingNone("YS_ZDCL00", "ZDCLID", "0000000000");
}

QList<CachedRowsModel::Column> TfrmYS_ZDCLWH::Columns() const
{
    // The template name must stay the first column, since DBGridEh1ColExit tests for column 0.
    return {textColumn("ZDCLMC", QStringLiteral("模板名称"), 20), pinyinColumn(), wubiColumn(),
            textColumn("ZDCLNR", QStringLiteral("诊断结果及处理意见"), 200)};
}

void TfrmYS_ZDCLWH::showEvent(QShowEvent* e)
{
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Only a show by the program reads the login again, so a window shown anew takes up
    // the present doctor and department.
    if (!e->spontaneous()) {
        editYSGZH->setText(QString::number(Login().CurEmpNo));
        editSSKS->setText(QString::number(Login().CurDeptNo));
        editYSXM->setText(Login().CurEmpName);
        editKSMC->setText(Login().CurDeptName);
    }
    // Called last, so the edits are already filled when the base class handles the event.
    DictModeWindow::showEvent(e);
}

// Stamps the doctor and the department on a row when the cursor leaves the template name. This
// applies to edited rows as well as new ones, so an edited template takes the number of the doctor
// now logged in.
void TfrmYS_ZDCLWH::DBGridEh1ColExit(int row, int column)
{
    // In mode 0 the window is only browsing, and an unchanged row must stay so: setting values
    // would turn merely passing through the column into a change.
    if (column != 0 || FOperMode == 0 || Model()->state(row) == CachedRowsModel::Unchanged)
        return;
    // Without both numbers nothing is written, so a row does not get one of them alone.
    if (editYSGZH->text().isEmpty() || editSSKS->text().isEmpty())
        return;
    Model()->setValue(row, QStringLiteral("YSGZH0"), editYSGZH->text());
    Model()->setValue(row, QStringLiteral("SSKS00"), editSSKS->text());
}

// ---- registration ---------------------------------------------------------------------

namespace {

// The working connection a dictionary window that takes its session is opened on: the data
// module's, the one place the windows of this folder take it from.
DbSession& dictionarySession()
{
    // Checked each time a window is opened. Without a data module the caller gets a DbError it can
    // report, and no window constructor runs.
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    // A reference, not a copy: windows that keep it need the data module to outlive them.
    return frmDB->DBHis;
}

}  // namespace

// The strings are the keys windows are opened by, so renaming a class must not change its key.
// Each factory asks for the session inside its body, which lets this function run before the
// database is connected. The new window goes to its parent; without a parent, whoever opened it
// must see to its deletion.
void RegisterDictionaryWindows()
{
    RegisterWindowClass(QStringLiteral("TfrmYS_YPYF"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_YPYF(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_YPYFSM"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_YPYFSM(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_PS"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_PS(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_ZDMS"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_ZDMS(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_ZDCLWH"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_ZDCLWH(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmBQ_Bbzdwh"),
                        [](QWidget* p) -> QWidget* { return new TfrmBQ_Bbzdwh(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmBQ_YSCYJBWH"),
                        [](QWidget* p) -> QWidget* { return new TfrmBQ_YSCYJBWH(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmBQ_KSCYJBWH"),
                        [](QWidget* p) -> QWidget* { return new TfrmBQ_KSCYJBWH(dictionarySession(), p); });
    // Differs from the TfrmBQ_YSCYJBWH entry above only in its prefix; they are two classes with
    // two keys.
    RegisterWindowClass(QStringLiteral("TfrmYs_YSCYJBWH"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_YSCYJBWH(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Szyscyyp"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Szyscyyp(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_SzKscyyp"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_SzKscyyp(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_zyzdwh"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_zyzdwh(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Szyscyzlxm"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Szyscyzlxm(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Szkscyzlxm"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Szkscyzlxm(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_JBBMZD"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_JBBMZD(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmBQ_Fjxmgzdy"),
                        [](QWidget* p) -> QWidget* { return new TfrmBQ_Fjxmgzdy(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Zdzdwh"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Zdzdwh(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_ICDBM"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_ICDBM(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_ICDBMFL"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_ICDBMFL(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_ICDBMFLWH"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_ICDBMFLWH(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Psdcyp"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Psdcyp(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Zldcyp"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Zldcyp(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Ypxhzywh"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Ypxhzywh(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Zyjbzdwh"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Zyjbzdwh(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Zyjbbmwh"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Zyjbbmwh(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Zyzhzdwh"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Zyzhzdwh(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Zyzhbmwh"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Zyzhbmwh(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Zyzfzdwh"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Zyzfzdwh(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Zyzfbmwh"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Zyzfbmwh(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Pccx"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Pccx(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_YDCX"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_YDCX(dictionarySession(), p); });
    // The key is spelled in a different case from the class TfrmYs_YDXYCX. Keep it as it stands,
    // because it is the name the window is registered under.
    RegisterWindowClass(QStringLiteral("TfrmYS_ydxycx"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_YDXYCX(dictionarySession(), p); });
    // Here too the key differs from the class name in case: BQ in the key, Bq in the class.
    RegisterWindowClass(QStringLiteral("TfrmBQ_QueryYpkc"),
                        [](QWidget* p) -> QWidget* { return new TfrmBq_QueryYpkc(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_QueryZlzd"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_QueryZlzd(dictionarySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_YPBMCX"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_YPBMCX(dictionarySession(), p); });
    // Passes the function itself, not its result, so the session is not fetched during
    // registration. The function is local to this source file, and handing it over lets the other
    // windows use the same check.
    RegisterUserSettingsWindows(dictionarySession);
}
