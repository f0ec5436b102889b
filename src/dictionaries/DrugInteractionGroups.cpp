/*
 * Edits a table of drug rows in numbered groups, where the user sees and sets a Y/N mark saying
 * that a row belongs with the row above. AfterLoad derives the marks from the stored group
 * numbers, and ApplyChanges turns them back into numbers and names through
 * RenumberInteractionGroups before the base class writes the rows. Row order therefore carries
 * meaning: the select must keep a group's rows together, and a row inserted or removed changes
 * what the marks below it refer to.
 */
#include "dictionaries/DrugInteractionGroups.h"

#include "db/DbError.h"
#include "db/DbSession.h"
#include "dictionaries/DictionaryControls.h"
#include "login/MessageBoxes.h"
#include "widgets/DictGrid.h"
#include "widgets/InputEditBDE.h"

#include <QToolBar>
#include <QToolButton>

// Works on the rows in grid order and returns the indexes of those without a drug, in ascending
// order; these are left unchanged and do not break a group. The counter is the highest number in
// use. With counter 7 and three new rows marked N, N, Y, the first takes 8, the second 9, and the
// third shares 9 and the second row's name.
QList<int> RenumberInteractionGroups(QList<InteractionRow>& rows, qint64 counter)
{
    QList<int> dropped;
    QList<int> kept;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].drugName.trimmed().isEmpty() || rows[i].drug == 0)
            dropped << i;
        else
            kept << i;
    }
    if (kept.isEmpty())
        return dropped;
    InteractionRow& first = rows[kept.first()];
    // A first row without a number of its own takes the next one, as any other row does:
    // a group numbered 0 would be no group.
    if (counter == 0 || first.group == 0)
        first.group = ++counter;
    qint64 group = first.group;
    QString name = first.name;
    for (int k = 1; k < kept.size(); ++k) {
        InteractionRow& r = rows[kept[k]];
        if (r.sameGroup) {
            r.group = group;
            r.name = name;
        } else {
            // A row that starts a group but still carries the number of the row above has been
            // split off from it, so it needs a new number. Rows below marked as the same group
            // follow it there.
            if (r.group == group || r.group == 0)
                r.group = ++counter;
            // Two neighbouring groups may not share a name: a second "A" becomes "A0".
            if (r.name == name)
                r.name += u'0';
        }
        group = r.group;
        name = r.name;
    }
    return dropped;
}

TfrmYs_Ypxhzywh::TfrmYs_Ypxhzywh(DbSession& db, QWidget* parent) : DictStateWindow(db, parent)
{
    setObjectName(QStringLiteral("frmYs_Ypxhzywh"));
    setWindowTitle(QStringLiteral("药品相互作用字典维护"));
    DBGridEh1->setObjectName(QStringLiteral("DBGridEhYpjj"));
    TBtnInsert = new QToolButton(ToolBar1);
    TBtnInsert->setObjectName(QStringLiteral("TBtnInsert"));
    TBtnInsert->setText(QStringLiteral("插入(&I)"));
    TBtnInsert->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The button goes in front of the second action; with fewer actions the null position puts it
    // at the end.
    ToolBar1->insertWidget(ToolBar1->actions().value(1), TBtnInsert);
    connect(TBtnInsert, &QToolButton::clicked, this, &TfrmYs_Ypxhzywh::TBtnInsertClick);
    // A chosen entry fills YZYYP0 from its second value, so yzyyp0 must stay the second field of
    // the list below.
    InpEdtYp = SetUpLookup(QStringLiteral("InpEdtYp"), QStringLiteral("YPMC00"), QStringLiteral("YZYYP0"));
    InpEdtYp->InputFieldIndex = svPYM;
    TQueryOption o;
    o.TableName = QStringLiteral("vw_bq_Yzyyp0");
    o.RecordNumber = 30;
    // Each field takes four strings here, and FieldNumber counts the fields, not the strings.
    o.FieldList =
        QStringList{QStringLiteral("ypmc00"), QStringLiteral("药品名称"), QStringLiteral("200"), QStringLiteral("是"),
                    QStringLiteral("yzyyp0"), QStringLiteral("编号"),     QStringLiteral("80"),  QStringLiteral("是"),
                    QStringLiteral("wbsm00"), QStringLiteral("五笔码"),   QStringLiteral("70"),  QStringLiteral("是"),
                    QStringLiteral("pysm00"), QStringLiteral("拼音码"),   QStringLiteral("70"),  QStringLiteral("是")};
    o.FieldNumber = 4;
    o.InputFieldBM = QStringLiteral("YZYYP0");
    o.InputFieldMC = QStringLiteral("YPMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    InpEdtYp->setQueryOption(o);
    SetUpGrid();
    UseGridTools({QStringLiteral("过滤(&F)"), QStringLiteral("打印(&P)"), true, false, false});
}

void TfrmYs_Ypxhzywh::Filtered()
{
    // The base class may change the state and with it the buttons, so Insert is switched off after
    // it.
    DictStateWindow::Filtered();
    // Insert follows Add.
    TBtnInsert->setEnabled(false);
}

void TfrmYs_Ypxhzywh::ButtonsSet(bool editing)
{
    // Insert follows Add; rows are deleted in browse only (Ctrl+Del while editing).
    TBtnInsert->setEnabled(!editing);
    TBtnDelete->setEnabled(!editing);
}

// TZ0000 and YPMC00 are not stored here: the mark is worked out at load and the drug name comes
// from the joined view.
DictTable TfrmYs_Ypxhzywh::Table() const
{
    DictTable t{"BM_YPJJB0", "ID0000", "SQ_BM_YPJJB0_ID0000", {"ZB0000", "ZBMC00", "YZYYP0"}};
    t.numericKey = true;
    return t;
}

// AfterLoad compares each row with the one before, so the order by zb0000 is needed to mark the
// groups rightly. The 'N' only gives the mark a column to live in.
QString TfrmYs_Ypxhzywh::SelectSql() const
{
    return QStringLiteral("Select ID0000,'N' tz0000,a.zb0000,a.zbmc00,a.yzyyp0,b.ypmc00 "
                          "from bm_ypjjb0 a,vw_bq_yzyyp0 b "
                          "where a.yzyyp0=b.yzyyp0 "
                          "order by zb0000, id0000");
}

QList<CachedRowsModel::Column> TfrmYs_Ypxhzywh::Columns() const
{
    CachedRowsModel::Column same = DictColumn("TZ0000", QStringLiteral("同组"), DictColumnLook().edited());
    same.pickCodes = QStringList{QStringLiteral("Y"), QStringLiteral("N")};
    same.pickNames = QStringList{QStringLiteral("是"), QStringLiteral("否")};
    // The group number stays read-only because the save assigns it, and the drug name because it
    // changes through the lookup.
    return {same, DictColumn("ZB0000", QStringLiteral("组别")),
            DictColumn("ZBMC00", QStringLiteral("组别名称"), DictColumnLook().edited().width(40)),
            DictColumn("YPMC00", QStringLiteral("药品名称"))};
}

// The count includes the new row itself, so the only row of a grid starts a group and any other
// joins the one above by default.
void TfrmYs_Ypxhzywh::NewRecord(int row)
{
    Model()->setInitial(row, QStringLiteral("TZ0000"),
                        Model()->rowCount() > 1 ? QStringLiteral("Y") : QStringLiteral("N"));
}

void TfrmYs_Ypxhzywh::TBtnInsertClick()
{
    // A negative current row becomes 0, so the new row then goes to the top.
    const int at = std::max(0, CurrentRow());
    SetState(QStringLiteral("Add"));
    const int row = Model()->insertRowBefore(at);
    NewRecord(row);
    DBGridEh1->GoTo(row, 0);
    DBGridEh1->setFocus();
}

void TfrmYs_Ypxhzywh::AfterLoad()
{
    // The marks are shown, never stored: they become part of what was read.
    QString before;
    for (int r = 0; r < Model()->rowCount(); ++r) {
        const QString group = Model()->text(r, QStringLiteral("ZB0000")).trimmed();
        Model()->setValue(r, QStringLiteral("TZ0000"),
                          r > 0 && group == before ? QStringLiteral("Y") : QStringLiteral("N"));
        before = group;
    }
    Model()->commitUpdates();
}

// The highest number is read afresh at each save. On an empty table the maximum is NULL and reads
// as 0, which makes the first group number 1.
void TfrmYs_Ypxhzywh::ApplyChanges()
{
    const qint64 counter = db().scalar(QStringLiteral("select Max(zb0000) from BM_YPJJB0")).toLongLong();
    QList<InteractionRow> rows;
    for (int r = 0; r < Model()->rowCount(); ++r)
        rows.append({Model()->text(r, QStringLiteral("TZ0000")).trimmed() == QStringLiteral("Y"),
                     Model()->text(r, QStringLiteral("ZB0000")).trimmed().toLongLong(),
                     Model()->text(r, QStringLiteral("ZBMC00")), Model()->text(r, QStringLiteral("YPMC00")),
                     Model()->text(r, QStringLiteral("YZYYP0")).trimmed().toLongLong()});
    const QList<int> dropped = RenumberInteractionGroups(rows, counter);
    for (int r = 0; r < rows.size(); ++r) {
        if (dropped.contains(r))
            continue;
        // Only cells whose value differs are set.
        if (Model()->text(r, QStringLiteral("ZB0000")).trimmed() != QString::number(rows[r].group))
            Model()->setValue(r, QStringLiteral("ZB0000"), QString::number(rows[r].group));
        if (Model()->text(r, QStringLiteral("ZBMC00")) != rows[r].name)
            Model()->setValue(r, QStringLiteral("ZBMC00"), rows[r].name);
    }
    // Deleting from the last index down keeps the smaller indexes valid. It has to follow the loop
    // above, which still pairs rows and model by index.
    for (qsizetype i = dropped.size(); i-- > 0;)
        Model()->deleteRow(dropped[i]);
    DictStateWindow::ApplyChanges();
}

// The database text is shown as it comes, in place of the base class's classified messages.
void TfrmYs_Ypxhzywh::ShowSaveError(const DbError& e)
{
    ShowDetailMessage(windowTitle(), e.text(), {}, false);
}

void TfrmYs_Ypxhzywh::ShowDeleteError(const DbError&)
{
    ShowWarning(QStringLiteral("删除出错!"));
}
