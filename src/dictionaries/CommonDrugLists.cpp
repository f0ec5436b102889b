/*
 * Reads and writes lists of drugs picked from the dictionary bm_yd0000 and runs the tick grid over
 * them. CommonDrugList builds the SQL; CommonDrugWindow turns its three combos into a Filter,
 * makes a fresh CommonDrugList for each operation and shows the result in a seven-column model.
 * The first show loads the combos and then the rows, and a combo change, Refresh or a confirmed
 * select-all or remove-all loads the rows again. Ticks live in the model until Save hands the
 * shown rows, split by tick, to Store. m_filling has to be on while code changes the combos, or
 * their signals would start queries over half-filled filters.
 */
#include "dictionaries/CommonDrugLists.h"
#include "db/SqlRoutines.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/UnitOfWork.h"
#include "core_ui/ToolButtons.h"
#include "dictionaries/CommonListParts.h"
#include "dictionaries/DrugQueries.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The three filter conditions on the drug "a", bound in the order class, pharmacological
// class, dosage form. A drug without a pharmacological class or a form still matches
// "every" ("<全部>").
const char* const kDrugFilter =
    " and a.LBBH00 like ? and coalesce(a.YLBH00, '') like ? and coalesce(a.JXBH00, '') like ?";

// Values for the three placeholders of kDrugFilter, in its order. Each code becomes a prefix
// pattern: class "2", no pharmacological class and form "03" give "2%", "%" and "03%". The bare
// "%" matches the '' that coalesce puts in place of a null, which is how an empty code lets drugs
// without a class or form through.
QVariantList drugFilterValues(const CommonDrugList::Filter& f)
{
    return {f.classCode + u'%', f.pharmCode + u'%', f.formCode + u'%'};
}

// The ids as decimal texts, bound together as the single array parameter of any(?::numeric[]), so
// the SQL stays the same for one id or a thousand. An empty array matches no row.
QStringList idTexts(const QList<qint64>& ids)
{
    QStringList t;
    for (qint64 id : ids)
        t << QString::number(id);
    return t;
}

// Column numbers of the grid's model. The header labels, the widths and the values handed to
// CommonListRow are written out in this same order and must move together with it.
enum DrugGridColumn { DrugTick = 0, DrugName, DrugCode, DrugSpec, DrugPinyin, DrugWubi, DrugStop };

}  // namespace

// Both sides are eight-digit year-month-day texts, so comparing them as strings orders them as
// dates. The stop day itself counts as stopped: with "20240315" the answer is false on 14 March
// 2024 and true from 15 March on. Blanks around the date are cut first, so a field of spaces means
// still in use.
bool DrugStopped(const QString& stopDate, const QDate& today)
{
    const QString d = stopDate.trimmed();
    return !d.isEmpty() && today.toString(QStringLiteral("yyyyMMdd")) >= d;
}

// ---- the list ------------------------------------------------------------------------

QList<CommonDrugList::Row> CommonDrugList::Rows(const Filter& f) const
{
    // The result is read by position below, so this order is fixed: 0 id, 1 name, 2 strength, 3
    // stop date, 4 pinyin, 5 wubi, 6 code. The trailing comma is for the 'Y' or 'N' literal each
    // half of the union adds as column 7.
    const QString columns = QStringLiteral("select a.ypnm00,a.ypmc00,a.ypgg00,a.tzrq00,a.pysm00,a.wbsm00,a.ypbm00,");
    const QString filter = QString::fromLatin1(kDrugFilter);
    QString sql;
    QVariantList values;
    if (m_owner == DecoctionBag) {
        // The first half joins the list table and yields the listed drugs, the second takes those
        // without a list row. The halves exclude each other, so union all needs no duplicate
        // check, and the closing order by sorts the two together.
        sql = columns + QStringLiteral("'Y' cybz00 from bm_yd0000 a, XT_zdsz00 b where a.ypnm00=b.ypnm00") + filter +
              QStringLiteral(" union all ") + columns +
              QStringLiteral("'N' cybz00 from bm_yd0000 a where not exists (select 1 from XT_zdsz00 b where "
                             "a.ypnm00=b.ypnm00)") +
              filter + QStringLiteral(" order by ypbm00");
        // The filter text stands in both halves, so its three values are bound twice, six in
        // total.
        values += drugFilterValues(f);
        values += drugFilterValues(f);
    } else {
        const bool doctor = m_owner == Doctor;
        const QString view = doctor ? QStringLiteral("vw_xt_yscyyp_all") : QStringLiteral("vw_xt_kscyyp_all");
        const QString ownerColumn = doctor ? QStringLiteral("YSQXH0") : QStringLiteral("KSQXH0");
        // In the second half the owner condition sits inside the subquery. A drug that is on
        // another owner's list therefore still appears here, as unlisted; outside the subquery the
        // condition would have no b to refer to.
        sql = columns + QStringLiteral("'Y' cybz00 from bm_yd0000 a, ") + view + QStringLiteral(" b where b.") +
              ownerColumn + QStringLiteral("=? and a.ypnm00=b.ypnm00") + filter + QStringLiteral(" union all ") +
              columns + QStringLiteral("'N' cybz00 from bm_yd0000 a where not exists (select 1 from ") + view +
              QStringLiteral(" b where a.ypnm00=b.ypnm00 and b.") + ownerColumn + QStringLiteral("=?)") + filter +
              QStringLiteral(" order by ypbm00");
        // Eight values in placeholder order: owner and three filters for the first half, then the
        // same four again, as the owner comes before the filter text in both.
        values << m_ownerNo;
        values += drugFilterValues(f);
        values << m_ownerNo;
        values += drugFilterValues(f);
    }
    DbResult r = m_db.exec({sql, values});
    QList<Row> rows;
    while (r.next()) {
        Row row;
        row.id = r.value(0).toLongLong();
        row.name = r.value(1).toString().trimmed();
        row.strength = r.value(2).toString().trimmed();
        row.stopDate = r.value(3).toString().trimmed();
        row.pinyin = r.value(4).toString().trimmed();
        row.wubi = r.value(5).toString().trimmed();
        row.code = r.value(6).toString().trimmed();
        row.listed = r.value(7).toString() == QLatin1String("Y");
        rows << row;
    }
    return rows;
}

// Puts the given drugs on the list with one insert-select. The not exists part skips drugs already
// listed, so the caller may pass every ticked id, old and new. It opens no unit of work; Store and
// AddAll do that.
void CommonDrugList::Insert(const Filter& f, const QList<qint64>& ids)
{
    if (m_owner == DecoctionBag) {
        QVariantList values{idTexts(ids)};
        values += drugFilterValues(f);
        m_db.exec({QStringLiteral("insert into XT_zdsz00 (YPNM00) select a.ypnm00 from bm_yd0000 a where "
                                  "a.ypnm00 = any(?::numeric[])") +
                       QString::fromLatin1(kDrugFilter) +
                       QStringLiteral(" and not exists (select 1 from XT_zdsz00 b where a.ypnm00=b.ypnm00)"),
                   values});
        return;
    }
    // A doctor's and a department's drugs share ys_cyymx0. The view checked for existing rows and
    // its owner column depend on the owner, while the target table and its columns do not.
    const bool doctor = m_owner == Doctor;
    const QString sql =
        QStringLiteral(
            "insert into ys_cyymx0 (CYYID0, KSQXH0, YSQXH0, YPNM00) select nextval('SQ_YS_CYYMX0_CYYID0'), ?, ?, "
            "a.ypnm00 from bm_yd0000 a where a.ypnm00 = any(?::numeric[])") +
        QString::fromLatin1(kDrugFilter) + QStringLiteral(" and not exists (select 1 from ") +
        (doctor ? QStringLiteral("vw_xt_yscyyp_all b where b.YSQXH0=?")
                : QStringLiteral("vw_xt_kscyyp_all b where b.KSQXH0=?")) +
        QStringLiteral(" and a.ypnm00=b.ypnm00)");
    // The unused owner column gets 0: doctor 37 is stored as KSQXH0 0 and YSQXH0 37, department 37
    // the other way round. The values follow the placeholders: the two owner columns, the ids,
    // three filters, then the owner again for the not exists check.
    QVariantList values{doctor ? 0 : m_ownerNo, doctor ? m_ownerNo : 0, idTexts(ids)};
    values += drugFilterValues(f);
    values << m_ownerNo;
    m_db.exec({sql, values});
}

// Deletes the given drugs where they are listed and also pass the filters; ids without a list row
// simply match nothing. Like Insert, it relies on its caller for the unit of work.
void CommonDrugList::Remove(const Filter& f, const QList<qint64>& ids)
{
    if (m_owner == DecoctionBag) {
        // The array comes after the filter values here, the reverse of Insert, because the filter
        // sits in the exists subquery ahead of the id condition.
        QVariantList values = drugFilterValues(f);
        values << idTexts(ids);
        m_db.exec({QStringLiteral("delete from XT_zdsz00 b where exists (select 1 from bm_yd0000 a where "
                                  "a.ypnm00=b.ypnm00") +
                       QString::fromLatin1(kDrugFilter) + QStringLiteral(") and b.ypnm00 = any(?::numeric[])"),
                   values});
        return;
    }
    // Both owner columns are compared, including the one that must be 0. Doctor 37 and department
    // 37 have the same number, and this pair keeps one from deleting the other's rows.
    const bool doctor = m_owner == Doctor;
    const QString sql =
        QStringLiteral("delete from ys_cyymx0 b where b.KSQXH0=? and b.YSQXH0=? and exists (select 1 from "
                       "bm_yd0000 a where a.ypnm00=b.ypnm00") +
        QString::fromLatin1(kDrugFilter) + QStringLiteral(") and b.ypnm00 = any(?::numeric[])");
    QVariantList values{doctor ? 0 : m_ownerNo, doctor ? m_ownerNo : 0};
    values += drugFilterValues(f);
    values << idTexts(ids);
    m_db.exec({sql, values});
}

// An id given in both lists would end up listed, since the insert runs after the delete. A ticked
// drug that was already listed keeps its existing row.
void CommonDrugList::Store(const Filter& f, const QList<qint64>& ticked, const QList<qint64>& unticked)
{
    UnitOfWork uow(m_db);
    Remove(f, unticked);
    Insert(f, ticked);
    uow.commit();
}

// The ids are added whatever their ticks say; drugs already listed are skipped by Insert.
void CommonDrugList::AddAll(const Filter& f, const QList<qint64>& ids)
{
    UnitOfWork uow(m_db);
    Insert(f, ids);
    uow.commit();
}

void CommonDrugList::RemoveAll(const Filter& f, const QList<qint64>& ids)
{
    UnitOfWork uow(m_db);
    Remove(f, ids);
    uow.commit();
}

// ---- the window ----------------------------------------------------------------------

namespace {

// Adds a labelled combo to the filter bar. The buddy link makes the label's mnemonic, such as &1,
// move the focus to the combo.
QComboBox* drugFilterCombo(QWidget* parent, QHBoxLayout* bar, const char* name, const QString& label)
{
    auto* l = new QLabel(label, parent);
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumWidth(140);
    l->setBuddy(c);
    bar->addWidget(l);
    bar->addWidget(c);
    return c;
}

}  // namespace

// Builds the widgets without touching the database; the combos and the grid stay empty until the
// first show.
CommonDrugWindow::CommonDrugWindow(DbSession& db, CommonDrugList::Owner owner, QWidget* parent)
    : TfrmOperateModel(parent), m_db(db), m_owner(owner)
{
    // One class serves three windows, and the object name and title are what tell them apart from
    // outside.
    switch (owner) {
    case CommonDrugList::Doctor:
        setObjectName(QStringLiteral("frmYs_Szyscyyp"));
        setWindowTitle(QStringLiteral("设置医师常用药品药典维护"));
        break;
    case CommonDrugList::Department:
        setObjectName(QStringLiteral("frmYs_SzKscyyp"));
        setWindowTitle(QStringLiteral("设置科室常用药品维护"));
        break;
    case CommonDrugList::DecoctionBag:
        setObjectName(QStringLiteral("frmYs_zyzdwh"));
        setWindowTitle(QStringLiteral("中药织袋维护"));
        break;
    }

    ui.ToolBar1 = new QToolBar(this);
    ui.ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ui.TBtnAdd = AddIconToolButton(ui.ToolBar1, "TBtnAdd", QStringLiteral("全选(&A)"), QStyle::SP_DialogYesButton);
    ui.TBtnDelete = AddIconToolButton(ui.ToolBar1, "TBtnDelete", QStringLiteral("全删(&D)"), QStyle::SP_DialogNoButton);
    ui.TBtnFilter =
        AddIconToolButton(ui.ToolBar1, "TBtnFilter", QStringLiteral("过滤(&F)"), QStyle::SP_FileDialogListView);
    ui.TBtnRefresh =
        AddIconToolButton(ui.ToolBar1, "TBtnRefresh", QStringLiteral("刷新(&R)"), QStyle::SP_BrowserReload);
    ui.TBtnSelect =
        AddIconToolButton(ui.ToolBar1, "TBtnSelect", QStringLiteral("选项(&O)"), QStyle::SP_FileDialogDetailedView);
    ui.TBtnSave = AddIconToolButton(ui.ToolBar1, "TBtnSave", QStringLiteral("保存(&S)"), QStyle::SP_DialogSaveButton);
    ui.TBtnPrint = AddIconToolButton(ui.ToolBar1, "TBtnPrint", QStringLiteral("打印(&P)"), QStyle::SP_FileIcon);
    ui.TBtnExit = AddIconToolButton(ui.ToolBar1, "TBtnExit", QStringLiteral("退出(&X)"), QStyle::SP_DialogCloseButton);
    // Has to be the last button added before the next statement, which hides whatever action is
    // last on the toolbar. The separator and the navigator follow later for the same reason.
    ui.TBtnHelp = AddIconToolButton(ui.ToolBar1, "TBtnHelp", QStringLiteral("帮助(&H)"), QStyle::SP_DialogHelpButton);
    // Help has nothing to show.
    ui.ToolBar1->actions().constLast()->setVisible(false);

    auto* filters = new QWidget(this);
    auto* bar = new QHBoxLayout(filters);
    ui.ECmb_YPLB = drugFilterCombo(filters, bar, "ECmb_YPLB", QStringLiteral("类别(&1)"));
    ui.ECmb_YPYL = drugFilterCombo(filters, bar, "ECmb_YPYL", QStringLiteral("药理(&2)"));
    ui.ECmb_YPJX = drugFilterCombo(filters, bar, "ECmb_YPJX", QStringLiteral("剂型(&3)"));
    bar->addStretch();

    m_model = new QStandardItemModel(0, 7, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("常用"), QStringLiteral("药品名称"), QStringLiteral("编码"),
                                        QStringLiteral("药品规格"), QStringLiteral("拼音码"), QStringLiteral("五笔码"),
                                        QStringLiteral("停止日期")});
    ui.DBGridEh1 = new QTableView(this);
    ui.DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    ui.DBGridEh1->setModel(m_model);
    // Whole rows are selected and no cell opens an editor, so the drug texts are read-only here.
    // Space toggles the tick through FormKeyDown.
    ui.DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Pixel widths in the order of DrugGridColumn. They are set after setModel because the header
    // has no sections to size until the view has a model with columns.
    const int widths[] = {32, 275, 86, 142, 77, 70, 71};
    for (int c = 0; c < 7; ++c)
        ui.DBGridEh1->setColumnWidth(c, widths[c]);
    m_grid = new CommonListGrid(this, ui.DBGridEh1);
    ui.ToolBar1->addSeparator();
    ui.ToolBar1->addWidget(m_grid->Navigator());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ui.ToolBar1);
    layout->addWidget(filters);
    layout->addWidget(ui.DBGridEh1, 1);

    connect(ui.TBtnAdd, &QToolButton::clicked, this, &CommonDrugWindow::TBtnAddClick);
    connect(ui.TBtnDelete, &QToolButton::clicked, this, &CommonDrugWindow::TBtnDeleteClick);
    connect(ui.TBtnRefresh, &QToolButton::clicked, this, &CommonDrugWindow::TBtnRefreshClick);
    connect(ui.TBtnSave, &QToolButton::clicked, this, &CommonDrugWindow::TBtnSaveClick);
    connect(ui.TBtnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(ui.TBtnFilter, &QToolButton::clicked, this, &CommonDrugWindow::TBtnFilterClick);
    connect(ui.TBtnSelect, &QToolButton::clicked, this, [this] { m_grid->ChooseColumns(); });
    connect(ui.TBtnPrint, &QToolButton::clicked, this, &CommonDrugWindow::TBtnPrintClick);
    // A new class first replaces the entries of the other two combos and then queries once. In the
    // other order the grid would be read with a pharmacological class or form belonging to the
    // previous class.
    connect(ui.ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        LoadClassFilters(ui.ECmb_YPLB->currentData().toString());
        TBtnRefreshClick();
    });
    for (QComboBox* c : {ui.ECmb_YPYL, ui.ECmb_YPJX})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                TBtnRefreshClick();
        });
}

// Spontaneous show events come from the window system, for instance on restoring a minimised
// window, and must not reload. m_shown is set before FormShow so that a show event arriving during
// the load cannot start a second one.
void CommonDrugWindow::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    FormShow();
}

void CommonDrugWindow::FormShow()
{
    // Adding the first item to an empty combo selects it and emits currentIndexChanged, which
    // would run the class handler in the middle of the loop.
    m_filling = true;
    try {
        // The decoction bag holds herbal drugs only.
        for (const DrugCodeName& c : DrugClasses(m_db))
            if (m_owner != CommonDrugList::DecoctionBag || c.code == QStringLiteral("2"))
                ui.ECmb_YPLB->addItem(c.name, c.code);
    } catch (const DbError& e) {
        // Without this reset the combo handlers would stay mute for the rest of the window's life.
        m_filling = false;
        ShowDBError(windowTitle(), e);
        return;
    }
    if (ui.ECmb_YPLB->count() > 0)
        ui.ECmb_YPLB->setCurrentIndex(0);
    m_filling = false;
    // The signals were held back above, so the dependent combos and the rows are loaded by hand.
    // With no class at all the text is empty and TBtnRefreshClick stops at its index check.
    LoadClassFilters(ui.ECmb_YPLB->currentData().toString());
    TBtnRefreshClick();
}

// Refills the two dependent combos for a class and leaves the query to the caller. The flag does
// not nest: it is off on return whatever it was before, so a caller still filling combos has to
// set it again.
void CommonDrugWindow::LoadClassFilters(const QString& classCode)
{
    m_filling = true;
    try {
        const std::pair<QComboBox*, DrugClassListKind> lists[] = {{ui.ECmb_YPYL, DrugClassListKind::Pharm},
                                                                  {ui.ECmb_YPJX, DrugClassListKind::Form}};
        for (const auto& [box, list] : lists) {
            // Clearing and refilling both change the current index, and m_filling keeps these
            // changes from reaching the refresh handler.
            box->clear();
            for (const DrugCodeName& c : DrugClassList(m_db, list, classCode, DrugClassMatch::Exact))
                box->addItem(c.name, c.code);
            // "Every" comes last; the first entry is chosen.
            box->addItem(QStringLiteral("<全部>"), QString());
            box->setCurrentIndex(0);
        }
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    m_filling = false;
}

// The "<全部>" entry carries an empty string as data, so choosing it gives an empty code and later
// the pattern "%". A combo without a current entry gives an empty code too.
CommonDrugList::Filter CommonDrugWindow::CurrentFilter() const
{
    return {ui.ECmb_YPLB->currentData().toString(), ui.ECmb_YPYL->currentData().toString(),
            ui.ECmb_YPJX->currentData().toString()};
}

// Built anew for each use, so the owner number is the one logged in at that moment. The decoction
// bag has no owner; its 0 is not used in any of its statements.
CommonDrugList CommonDrugWindow::List() const
{
    return CommonDrugList(m_db, m_owner,
                          m_owner == CommonDrugList::Doctor       ? Login().CurEmpNo
                          : m_owner == CommonDrugList::Department ? Login().CurDeptNo
                                                                  : 0);
}

void CommonDrugWindow::TBtnRefreshClick()
{
    // The old rows go first, together with any unsaved ticks. If the query then fails, the grid
    // stays empty, and Save, select-all and remove-all return at once on an empty model.
    m_model->removeRows(0, m_model->rowCount());
    if (ui.ECmb_YPLB->currentIndex() < 0)
        return;
    QList<CommonDrugList::Row> rows;
    try {
        rows = List().Rows(CurrentFilter());
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    // Taken once from the server clock, so the rows are all judged by the same day and the
    // workstation's date does not matter.
    const QDate today = ServerNow().date();
    for (const CommonDrugList::Row& r : rows) {
        const QList<QStandardItem*> items =
            CommonListRow(r.listed, {r.name, r.code, r.strength, r.pinyin, r.wubi, r.stopDate});
        // The drug id travels on the tick cell under UserRole, and RowId reads it back from there.
        items.front()->setData(r.id, Qt::UserRole);
        // The red text is also the stored state: RowDrawnStopped finds out whether a drug is
        // stopped by looking at this colour.
        if (DrugStopped(r.stopDate, today))
            for (QStandardItem* item : items)
                item->setForeground(Qt::red);
        m_model->appendRow(items);
    }
    m_grid->ClearFilter();
}

void CommonDrugWindow::TBtnFilterClick()
{
    m_grid->FilterCurrentColumn();
}

void CommonDrugWindow::TBtnPrintClick()
{
    PrintDrugListGrid(ui.DBGridEh1, ui.ECmb_YPYL->currentText(), ui.ECmb_YPJX->currentText());
}

QList<int> CommonDrugWindow::ShownRows() const
{
    return m_grid->ShownRows();
}

// Counts the model's rows, including those a column filter hides.
int CommonDrugWindow::RowCount() const
{
    return m_model->rowCount();
}

// The row is a model row from 0 to RowCount() - 1, as ShownRows gives it. Outside that range
// item() returns null, which is dereferenced here and in the row accessors below.
qint64 CommonDrugWindow::RowId(int row) const
{
    return m_model->item(row, DrugTick)->data(Qt::UserRole).toLongLong();
}

QString CommonDrugWindow::RowName(int row) const
{
    return m_model->item(row, DrugName)->text();
}

bool CommonDrugWindow::RowTicked(int row) const
{
    return m_model->item(row, DrugTick)->checkState() == Qt::Checked;
}

void CommonDrugWindow::SetRowTicked(int row, bool on)
{
    m_model->item(row, DrugTick)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool CommonDrugWindow::RowDrawnStopped(int row) const
{
    return m_model->item(row, DrugName)->foreground().color() == QColor(Qt::red);
}

// What select-all and remove-all work on: the rows left by the column filter, ticked or not.
QList<qint64> CommonDrugWindow::ShownIds() const
{
    QList<qint64> ids;
    for (int r : m_grid->ShownRows())
        ids << RowId(r);
    return ids;
}

void CommonDrugWindow::TBtnSaveClick()
{
    if (m_model->rowCount() == 0)
        return;
    // A column filter limits the walk to the rows it shows: a hidden drug stays as stored.
    QList<qint64> ticked, unticked;
    // Each shown row goes into exactly one of the two lists, so Store never gets the same row as
    // both ticked and unticked.
    for (int r : m_grid->ShownRows())
        (RowTicked(r) ? ticked : unticked) << RowId(r);
    // The rows are not read again afterwards, as the shown ticks are what was just sent to be
    // stored.
    StoreCommonList(this, [&] { List().Store(CurrentFilter(), ticked, unticked); });
}

void CommonDrugWindow::TBtnAddClick()
{
    if (m_model->rowCount() == 0)
        return;
    const QString question = m_owner == CommonDrugList::DecoctionBag
                                 ? QStringLiteral("是否将显示的所有药品选中？")
                                 : QStringLiteral("是否将显示的所有药品作为常用药品？");
    // Reloading after a successful store redraws the ticks from the database. It also drops the
    // column filter and any ticks not yet saved.
    if (AskAndStoreCommonList(this, question, [this] { List().AddAll(CurrentFilter(), ShownIds()); }))
        TBtnRefreshClick();
}

void CommonDrugWindow::TBtnDeleteClick()
{
    if (m_model->rowCount() == 0)
        return;
    const QString question = m_owner == CommonDrugList::DecoctionBag
                                 ? QStringLiteral("是否将显示的所有药品选中删除？")
                                 : QStringLiteral("是否将显示的所有药品不作为常用药品？");
    if (AskAndStoreCommonList(this, question, [this] { List().RemoveAll(CurrentFilter(), ShownIds()); }))
        TBtnRefreshClick();
}

bool CommonDrugWindow::FormKeyDown(QKeyEvent* e)
{
    // The modifiers must be exactly Alt, so Alt with Shift or Ctrl falls through to the checks
    // below.
    if (e->modifiers() == Qt::AltModifier) {
        QComboBox* target = e->key() == Qt::Key_1   ? ui.ECmb_YPLB
                            : e->key() == Qt::Key_2 ? ui.ECmb_YPYL
                            : e->key() == Qt::Key_3 ? ui.ECmb_YPJX
                                                    : nullptr;
        if (target) {
            target->setFocus();
            return true;
        }
    }
    // Enter on the main keys or the keypad moves on from the current row, but only while the grid
    // has the focus; elsewhere the base class gets the key.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && ui.DBGridEh1->hasFocus()) {
        m_grid->GoToShown(ui.DBGridEh1->currentIndex().row() + 1);
        return true;
    }
    if (e->key() == Qt::Key_Space && ui.DBGridEh1->hasFocus()) {
        // Without a current row nothing is toggled, yet the key still counts as handled.
        const int row = m_grid->CurrentRow();
        if (row >= 0)
            SetRowTicked(row, !RowTicked(row));
        return true;
    }
    return TfrmOperateModel::FormKeyDown(e);
}
