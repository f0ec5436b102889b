/*
 * Reads and rewrites an owner's list of common treatment items in xt_cyzlxm and runs the window
 * where the user ticks them class by class. The first show builds the class tree; choosing a node
 * reads that class, listed and unlisted items alike, into the grid. m_rows and m_model are filled
 * together in one order, so a model row number serves both, while the grid may show fewer rows in
 * another order. Saving takes the ticks from the model and replaces the class's part of the list
 * in one unit of work. m_classCode, the class last shown, decides what a store touches, not the
 * tree's current node.
 */
#include "dictionaries/CommonItemLists.h"
#include "db/SqlRoutines.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/UnitOfWork.h"
#include "core_ui/MainFrame.h"
#include "core_ui/ToolButtons.h"
#include "print/GridReport.h"
#include "dictionaries/CommonListParts.h"
#include "widgets/GridRoutines.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The yscybz value that goes with m_ownerNo. Employee and department numbers share the column
// bh0000, so the number alone does not tell whose entry a row is.
QString ownerFlag(CommonItemList::Owner o)
{
    return o == CommonItemList::Doctor ? QStringLiteral("0") : QStringLiteral("1");
}

// Column numbers of m_model, in the order in which CommonListRow puts the tick and then the texts
// given by ShowClass. ItemHospital exists only in the doctor's window; a department's model ends
// at ItemStop.
enum ItemGridColumn {
    ItemTick = 0,
    ItemName,
    ItemCode,
    ItemWubi,
    ItemPinyin,
    ItemRequest,
    ItemFrom,
    ItemStop,
    ItemHospital
};

}  // namespace

// ---- the list ------------------------------------------------------------------------

QList<CommonItemList::Row> CommonItemList::Rows(const QString& classCode) const
{
    const bool doctor = m_owner == Doctor;
    const QString source = doctor ? QStringLiteral("vw_bm_zlzd00_all") : QStringLiteral("bm_zlzd00");
    const QString view = doctor ? QStringLiteral("vw_xt_yscyzl_all") : QStringLiteral("vw_xt_kscyzl_all");
    // A literal takes the place of the hospital column for a department, so both variants return
    // the same eleven columns and the loop below can read them by fixed positions.
    const QString hospital = doctor ? QStringLiteral("a.fymc00") : QStringLiteral("''");
    const QString columns =
        QStringLiteral("select a.zlxmid,a.zlxmjc,a.zlxmbh,a.wbsm00,a.pysm00,a.lbbz00,a.qyrq00,a.tzrq00,a.sfyxsq,");
    // The class is a prefix of the item code: class Z01 binds "Z01%" and so takes Z01 itself and
    // Z0105. Without a class both this clause and its values are left out.
    const QString byClass = classCode.isEmpty() ? QString() : QStringLiteral(" and a.zlxmbh like ?");
    // The first half joins the owner's entries and marks them '1'; the second takes the items
    // without such an entry and marks them '0'. For one owner number the two conditions exclude
    // each other, so an item cannot come from both halves. The final order by sorts the whole
    // union, mixing listed and unlisted items by code.
    const QString sql =
        columns + QStringLiteral("'1' yscybz,") + hospital + QStringLiteral(" fymc00 from ") + source +
        QStringLiteral(" a, ") + view + QStringLiteral(" b where b.bh0000=? and a.zlxmid=b.zlxmid") + byClass +
        QStringLiteral(" union all ") + columns + QStringLiteral("'0' yscybz,") + hospital +
        QStringLiteral(" fymc00 from ") + source + QStringLiteral(" a where not exists (select 1 from ") + view +
        QStringLiteral(" b where a.zlxmid=b.zlxmid and b.bh0000=?)") + byClass + QStringLiteral(" order by zlxmbh");
    // Placeholders are filled by position, so the values must follow the two halves of the union:
    // {owner, Z01%, owner, Z01%} with a class, {owner, owner} without one.
    QVariantList values{m_ownerNo};
    if (!classCode.isEmpty())
        values << classCode + u'%';
    values << m_ownerNo;
    if (!classCode.isEmpty())
        values << classCode + u'%';
    DbResult r = m_db.exec({sql, values});
    QList<Row> rows;
    while (r.next()) {
        Row row;
        // Positions 0 to 8 are the shared columns, 9 the listed mark and 10 the hospital. The
        // texts are trimmed because ItemRowLook compares flags and dates whole, and a trailing
        // blank would make "0" or "N" fail to match.
        row.id = r.value(0).toLongLong();
        row.name = r.value(1).toString().trimmed();
        row.code = r.value(2).toString().trimmed();
        row.wubi = r.value(3).toString().trimmed();
        row.pinyin = r.value(4).toString().trimmed();
        row.classFlag = r.value(5).toString().trimmed();
        row.validFrom = r.value(6).toString().trimmed();
        row.stopDate = r.value(7).toString().trimmed();
        row.requestable = r.value(8).toString().trimmed();
        row.listed = r.value(9).toString() == QLatin1String("1");
        row.hospital = r.value(10).toString().trimmed();
        rows << row;
    }
    return rows;
}

// Deletes the owner's entries of a class but does not commit. Store, AddAll and RemoveAll open the
// unit of work first, so the delete stands or falls with what follows it.
void CommonItemList::DeleteClass(const QString& classCode)
{
    QString sql = QStringLiteral("delete from xt_cyzlxm a where a.yscybz=? and a.zhxmbz='0' and a.bh0000=?");
    QVariantList values{ownerFlag(m_owner), m_ownerNo};
    if (!classCode.isEmpty()) {
        // Class membership is looked up in the dictionary by item id. An entry whose item is not
        // in bm_zlzd00 therefore belongs to no class and is deleted only when the class code is
        // empty.
        sql += QStringLiteral(" and exists (select 1 from bm_zlzd00 b where a.zlxmid=b.zlxmid and b.zlxmbh like ?)");
        values << classCode + u'%';
    }
    m_db.exec({sql, values});
}

// Replaces the class's part of the list by the ticked ids. With nothing ticked the insert finds no
// ids to match, and the class ends up without entries, as after RemoveAll.
void CommonItemList::Store(const QString& classCode, const QList<qint64>& ticked)
{
    QStringList ids;
    for (qint64 id : ticked)
        ids << QString::number(id);
    // Delete and insert share one unit of work, in this order: reversed, the delete would take the
    // new entries away again, and without the unit a failing insert would leave the class emptied.
    UnitOfWork uow(m_db);
    DeleteClass(classCode);
    // The ids travel as one list for a single placeholder, cast to numeric[]. They are selected
    // from the dictionary instead of being inserted as given, so an id unknown there adds no entry
    // and a repeated id adds no second one.
    m_db.exec(
        {QStringLiteral("insert into xt_cyzlxm (bh0000, yscybz, zlxmid, czy000, zhxmbz) select ?, ?, zlxmid, ?, '0' "
                        "from bm_zlzd00 where zlxmid = any(?::numeric[])"),
         {m_ownerNo, ownerFlag(m_owner), m_operatorNo, ids}});
    uow.commit();
}

// Like Store, but the database picks the items by code prefix, so neither the ticks nor a column
// filter of the grid has a say. The delete beforehand keeps items already listed from being
// entered twice.
void CommonItemList::AddAll(const QString& classCode)
{
    UnitOfWork uow(m_db);
    DeleteClass(classCode);
    QString sql =
        QStringLiteral("insert into xt_cyzlxm (bh0000, yscybz, zlxmid, czy000, zhxmbz) select ?, ?, zlxmid, ?, '0' "
                       "from bm_zlzd00");
    QVariantList values{m_ownerNo, ownerFlag(m_owner), m_operatorNo};
    if (!classCode.isEmpty()) {
        sql += QStringLiteral(" where zlxmbh like ?");
        values << classCode + u'%';
    }
    m_db.exec({sql, values});
    uow.commit();
}

void CommonItemList::RemoveAll(const QString& classCode)
{
    // The delete still needs its commit: a unit of work left without one is rolled back.
    UnitOfWork uow(m_db);
    DeleteClass(classCode);
    uow.commit();
}

// The order by code matters to FormShow: a shorter code comes before the longer ones it begins, so
// a parent class is there before its children. Since distinct works on code and name together, a
// code with two names comes twice.
QList<QPair<QString, QString>> TreatmentItemClasses(DbSession& db)
{
    QList<QPair<QString, QString>> out;
    DbResult r = db.exec(QStringLiteral("select distinct zlxmbh, zlxmjc from BM_ZLZD00 where lbbz00='0' and "
                                        "zlxmbh like 'Z%' order by zlxmbh"));
    while (r.next())
        out << QPair<QString, QString>{r.value(0).toString().trimmed(), r.value(1).toString().trimmed()};
    return out;
}

ItemRowDrawing ItemRowLook(const CommonItemList::Row& r, const QDate& today)
{
    // Year-first digits make text order the same as date order, so the dates are compared as plain
    // strings, provided validFrom and stopDate have this form too. An empty date sets no limit and
    // is tested first; an empty stop date would otherwise sort before today and turn the row red.
    // At the border, an item stopping today is red already, one starting today is not.
    const QString day = today.toString(QStringLiteral("yyyyMMdd"));
    ItemRowDrawing look;
    look.classGround = r.classFlag == QLatin1String("0");
    // A stop date today or earlier, a start later than today, or no requests.
    look.red = (!r.stopDate.isEmpty() && r.stopDate <= day) || (!r.validFrom.isEmpty() && r.validFrom > day) ||
               r.requestable == QLatin1String("N");
    return look;
}

// ---- the window ----------------------------------------------------------------------

CommonItemWindow::CommonItemWindow(DbSession& db, CommonItemList::Owner owner, QWidget* parent)
    : TfrmOperateModel(parent), m_db(db), m_owner(owner)
{
    // One class serves both windows; the owner decides the object name, the title, the extra
    // hospital column and, through List, whose entries are read and stored.
    const bool doctor = owner == CommonItemList::Doctor;
    setObjectName(doctor ? QStringLiteral("frmYs_Szyscyzlxm") : QStringLiteral("frmYs_Szkscyzlxm"));
    setWindowTitle(doctor ? QStringLiteral("设置医师常用诊疗项目") : QStringLiteral("设置科室常用诊疗项目"));

    ui.ToolBar1 = new QToolBar(this);
    ui.ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ui.TBtnQbzj = AddIconToolButton(ui.ToolBar1, "TBtnQbzj", QStringLiteral("全选(&A)"), QStyle::SP_DialogYesButton);
    ui.TBtnQbsc = AddIconToolButton(ui.ToolBar1, "TBtnQbsc", QStringLiteral("全删(&D)"), QStyle::SP_DialogNoButton);
    ui.TBtnFilter =
        AddIconToolButton(ui.ToolBar1, "TBtnFilter", QStringLiteral("过滤(&F)"), QStyle::SP_FileDialogListView);
    ui.TBtnSelect =
        AddIconToolButton(ui.ToolBar1, "TBtnSelect", QStringLiteral("选项(&O)"), QStyle::SP_FileDialogDetailedView);
    ui.TBtnRefresh =
        AddIconToolButton(ui.ToolBar1, "TBtnRefresh", QStringLiteral("刷新(&R)"), QStyle::SP_BrowserReload);
    ui.TBtnPrint = AddIconToolButton(ui.ToolBar1, "TBtnPrint", QStringLiteral("打印(&P)"), QStyle::SP_FileIcon);
    ui.TBtnSave = AddIconToolButton(ui.ToolBar1, "TBtnSave", QStringLiteral("保存(&S)"), QStyle::SP_DialogSaveButton);
    ui.TBtnExit = AddIconToolButton(ui.ToolBar1, "TBtnExit", QStringLiteral("退出(&X)"), QStyle::SP_DialogCloseButton);
    // Help must stay the last button added, and be hidden before the separator and the navigator
    // follow, because the line that hides it takes the tool bar's last action.
    ui.TBtnHelp = AddIconToolButton(ui.ToolBar1, "TBtnHelp", QStringLiteral("帮助(&H)"), QStyle::SP_DialogHelpButton);
    // Help has nothing to show.
    ui.ToolBar1->actions().constLast()->setVisible(false);

    ui.TrVwZlxmlb = new QTreeWidget(this);
    ui.TrVwZlxmlb->setObjectName(QStringLiteral("TrVwZlxmlb"));
    ui.TrVwZlxmlb->setHeaderHidden(true);

    // The number of titles sets the number of columns. Their order must agree with ItemGridColumn
    // and with the texts ShowClass builds, as nothing else ties a text to its title.
    QStringList titles{QStringLiteral("常用"),     QStringLiteral("项目名称"), QStringLiteral("编号"),
                       QStringLiteral("五笔码"),   QStringLiteral("拼音码"),   QStringLiteral("申请"),
                       QStringLiteral("启用日期"), QStringLiteral("停止日期")};
    if (doctor)
        titles << QStringLiteral("使用医院");
    m_model = new QStandardItemModel(0, int(titles.size()), this);
    m_model->setHorizontalHeaderLabels(titles);
    ui.DBGridEhZlxm = new QTableView(this);
    ui.DBGridEhZlxm->setObjectName(QStringLiteral("DBGridEhZlxm"));
    ui.DBGridEhZlxm->setModel(m_model);
    ui.DBGridEhZlxm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Nine widths, one for each of the doctor's columns. The loop runs over the titles, so a
    // department uses the first eight; a further title needs a further width here.
    const int widths[] = {31, 171, 79, 49, 48, 33, 63, 70, 85};
    for (int c = 0; c < titles.size(); ++c)
        ui.DBGridEhZlxm->setColumnWidth(c, widths[c]);
    // Made after setModel, because it builds its filter on the model the grid has, and before the
    // selection model is connected further down, because a view gets a new selection model along
    // with a new model.
    m_grid = new CommonListGrid(this, ui.DBGridEhZlxm);
    ui.ToolBar1->addSeparator();
    ui.ToolBar1->addWidget(m_grid->Navigator());

    auto* split = new QSplitter(this);
    split->addWidget(ui.TrVwZlxmlb);
    split->addWidget(ui.DBGridEhZlxm);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ui.ToolBar1);
    layout->addWidget(split, 1);

    connect(ui.TBtnQbzj, &QToolButton::clicked, this, &CommonItemWindow::TBtnQbzjClick);
    connect(ui.TBtnQbsc, &QToolButton::clicked, this, &CommonItemWindow::TBtnQbscClick);
    connect(ui.TBtnSave, &QToolButton::clicked, this, &CommonItemWindow::TBtnSaveClick);
    connect(ui.TBtnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(ui.TBtnFilter, &QToolButton::clicked, this, [this] { m_grid->FilterCurrentColumn(); });
    connect(ui.TBtnSelect, &QToolButton::clicked, this, [this] { m_grid->ChooseColumns(); });
    connect(ui.TBtnRefresh, &QToolButton::clicked, this, &CommonItemWindow::TBtnRefreshClick);
    connect(ui.TBtnPrint, &QToolButton::clicked, this, &CommonItemWindow::TBtnPrintClick);
    // Only the user's choice in the tree reads the grid again; the grid's own moves
    // select the node of the item's class without it.
    connect(ui.TrVwZlxmlb, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) {
        // Focus tells the two cases apart: when GridRowChanged sets the current node, the grid has
        // the focus and not the tree.
        if (now && ui.TrVwZlxmlb->hasFocus())
            ShowClass(CurrentNodeCode());
    });
    // A click on the node already chosen reads its class again, as entering the tree does.
    connect(ui.TrVwZlxmlb, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // m_classCode is empty while the whole dictionary is shown, but the node for it carries
        // the code "Z", so the empty class is turned back into "Z" to find its node.
        if (item && item == ui.TrVwZlxmlb->currentItem() &&
            NodeOf(m_classCode.isEmpty() ? QStringLiteral("Z") : m_classCode) == item)
            ShowClass(CurrentNodeCode());
    });
    connect(ui.DBGridEhZlxm->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // Without the focus test, filling the grid from the tree could move the tree's
                // node in turn. CurrentRow is asked because the index given here counts the rows
                // shown, while GridRowChanged needs a model row.
                if (ui.DBGridEhZlxm->hasFocus() && now.isValid())
                    GridRowChanged(m_grid->CurrentRow());
            });
}

// Loads the tree on the first show only. Spontaneous events come from the window system, for
// instance when a minimised window is restored, and must not rebuild the tree under the user.
void CommonItemWindow::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    FormShow();
}

void CommonItemWindow::FormActivate()
{
    TfrmOperateModel::FormActivate();
    // The text names the colours set in ShowClass and must change together with them.
    SetMainStatusPanel(MainPanel::Hint, QStringLiteral("红色字体表示无效项目,绛兰色背景表示类别"));
}

void CommonItemWindow::TBtnRefreshClick()
{
    // The rows are not read again: only the column filter goes.
    m_grid->ClearFilter();
}

void CommonItemWindow::TBtnPrintClick()
{
    if (m_model->rowCount() == 0)
        return;
    ShowGridReport(ui.DBGridEhZlxm, QString(), QString(), QString());
}

QList<int> CommonItemWindow::ShownRows() const
{
    return m_grid->ShownRows();
}

// Rebuilds the tree together with m_codes and m_nodes, whose equal indexes join a code to its
// node. Both lists are emptied along with the tree, since clear() deletes the items m_nodes points
// to. After a database error the tree stays empty.
void CommonItemWindow::FormShow()
{
    ui.TrVwZlxmlb->clear();
    m_codes.clear();
    m_nodes.clear();
    try {
        for (const auto& [code, name] : TreatmentItemClasses(m_db)) {
            // Searching backwards through the sorted codes meets the longest prefix first: after
            // Z, Z01, Z0101 and Z02, the code Z0201 stops at Z02 and not at Z. A code without a
            // prefix becomes a top node. The length test puts a repeated code beside its twin, not
            // under it.
            QTreeWidgetItem* parent = nullptr;
            // Under the nearest earlier class whose code begins this one's.
            for (int i = int(m_codes.size()) - 1; i >= 0; --i)
                if (code.startsWith(m_codes[i], Qt::CaseInsensitive) && code.size() > m_codes[i].size()) {
                    parent = m_nodes[i];
                    break;
                }
            auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ui.TrVwZlxmlb);
            node->setText(0, name);
            m_codes << code;
            m_nodes << node;
        }
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (ui.TrVwZlxmlb->topLevelItemCount() > 0)
        ui.TrVwZlxmlb->topLevelItem(0)->setExpanded(true);
}

// Without a current node the search is for null, which m_nodes does not hold, and the result is
// empty. ShowClass would take that as the whole dictionary, so the tree's handlers check for a
// node first.
QString CommonItemWindow::CurrentNodeCode() const
{
    const int i = int(m_nodes.indexOf(ui.TrVwZlxmlb->currentItem()));
    return i >= 0 ? m_codes[i] : QString();
}

QTreeWidgetItem* CommonItemWindow::NodeOf(const QString& code) const
{
    const int i = int(m_codes.indexOf(code));
    return i >= 0 ? m_nodes[i] : nullptr;
}

// Made anew for each use, so it carries the numbers of the present login. The owner number is the
// employee or the department; the operator is the employee in both cases.
CommonItemList CommonItemWindow::List() const
{
    return CommonItemList(m_db, m_owner, m_owner == CommonItemList::Doctor ? Login().CurEmpNo : Login().CurDeptNo,
                          Login().CurEmpNo);
}

// Fills m_rows and m_model in step; saving, GridRowChanged and RowLook rely on row i being the
// same item in both. After a failed read both are empty, so ticks of the former class cannot be
// stored under the new one.
void CommonItemWindow::ShowClass(const QString& classCode)
{
    // The top class is every item.
    m_classCode = classCode.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0 ? QString() : classCode;
    m_model->removeRows(0, m_model->rowCount());
    try {
        m_rows = List().Rows(m_classCode);
    } catch (const DbError& e) {
        m_rows.clear();
        ShowDBError(windowTitle(), e);
        return;
    }
    // Taken once, so that all rows of a load are judged by the same day.
    const QDate today = ServerNow().date();
    for (const CommonItemList::Row& r : m_rows) {
        QStringList texts{r.name, r.code, r.wubi, r.pinyin, r.requestable, r.validFrom, r.stopDate};
        if (m_owner == CommonItemList::Doctor)
            texts << r.hospital;
        const QList<QStandardItem*> items = CommonListRow(r.listed, texts);
        const ItemRowDrawing look = ItemRowLook(r, today);
        // The colours are set cell by cell, since each QStandardItem has its own brushes. The two
        // are independent: a stopped class row gets the ground and the red text.
        for (QStandardItem* item : items) {
            if (look.classGround)
                item->setBackground(DelphiColour(16443028));
            if (look.red)
                item->setForeground(Qt::red);
        }
        m_model->appendRow(items);
    }
    // Conditions chosen for the former class must not hide rows of the new one.
    m_grid->ClearFilter();
}

// Selects the class of a grid row in the tree. Going backwards finds the nearest class first: with
// Z, Z01 and Z02, item Z0105 passes Z02 and stops at Z01. An equal code counts here, so a class
// row selects its own node. m_classCode is left alone, and saving still covers the class shown.
void CommonItemWindow::GridRowChanged(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const QString code = m_rows[row].code;
    for (int i = int(m_codes.size()) - 1; i >= 0; --i)
        if (code.startsWith(m_codes[i])) {
            ui.TrVwZlxmlb->setCurrentItem(m_nodes[i]);
            return;
        }
}

int CommonItemWindow::RowCount() const
{
    return m_model->rowCount();
}

// This and the two tick methods take model rows, not rows shown. The row must be below RowCount,
// since item() gives null beyond it.
QString CommonItemWindow::RowName(int row) const
{
    return m_model->item(row, ItemName)->text();
}

bool CommonItemWindow::RowTicked(int row) const
{
    return m_model->item(row, ItemTick)->checkState() == Qt::Checked;
}

void CommonItemWindow::SetRowTicked(int row, bool on)
{
    m_model->item(row, ItemTick)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Judged by the server's date at the call, not by the one used when the grid was filled. A row out
// of range is judged as an empty Row, which has neither ground nor red.
ItemRowDrawing CommonItemWindow::RowLook(int row) const
{
    return ItemRowLook(m_rows.value(row), ServerNow().date());
}

void CommonItemWindow::TBtnSaveClick()
{
    // With no rows the ticks say nothing about the list, for example after a failed read; storing
    // them would delete the class's entries.
    if (m_model->rowCount() == 0)
        return;
    // Every row of the class counts, also one a column filter hides: the class's part of
    // the list is replaced whole, and an item the user cannot see keeps its tick.
    QList<qint64> ticked;
    // Model rows index m_rows directly, so sorting the grid does not mix up the ids.
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (RowTicked(r))
            ticked << m_rows[r].id;
    StoreCommonList(this, [&] { List().Store(m_classCode, ticked); });
}

void CommonItemWindow::TBtnQbzjClick()
{
    if (m_model->rowCount() == 0)
        return;
    // The database chooses the items, so the ticks on screen are out of date after a store and the
    // class is read again. After a "no" or an error the grid stays as it was.
    if (AskAndStoreCommonList(this, QStringLiteral("是否将显示的所有诊疗项目作为常用项目？"),
                              [this] { List().AddAll(m_classCode); }))
        ShowClass(m_classCode);
}

void CommonItemWindow::TBtnQbscClick()
{
    if (m_model->rowCount() == 0)
        return;
    // Covers the class last shown, including rows a column filter hides, and reads it again so
    // that the ticks disappear.
    if (AskAndStoreCommonList(this, QStringLiteral("是否将显示的所有诊疗项目不作为常用项目？"),
                              [this] { List().RemoveAll(m_classCode); }))
        ShowClass(m_classCode);
}
