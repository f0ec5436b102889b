/*
 * Keeps two lists of drugs that go along with another entry: one per skin test, one per treatment
 * item. Both windows load a view into cached rows, where the two lookups fill in the entry and the
 * drug and the user types a total. A typed total or a newly chosen drug runs setBaseQuantity,
 * which turns the total into the base units that are stored. CheckBeforeSave compares the held
 * rows with one another, and ApplyChanges hands the pending ones to applyCarried, which writes
 * them one statement at a time under the keys they were read with.
 */
#include "dictionaries/CarriedDrugs.h"

#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "dictionaries/DictionaryControls.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "widgets/DictGrid.h"
#include "widgets/InputEditBDE.h"

#include <QHash>
#include <QSet>

namespace {

// Flattens each field into four strings: name, caption, width 80 and 是 or 否 for whether the list
// shows it. carriedOption divides by the same four to count fields, so five fields give 20 strings
// and a FieldNumber of 5. A further string per field has to change both places.
QStringList carriedFields(std::initializer_list<std::tuple<const char*, const char*, bool>> fields)
{
    QStringList list;
    for (const auto& [name, caption, shown] : fields)
        list << QString::fromLatin1(name) << QString::fromUtf8(caption) << QStringLiteral("80")
             << (shown ? QStringLiteral("是") : QStringLiteral("否"));
    return list;
}

// Both pinyin and wubi codes are searched under fixed field names, so a table or view passed here
// must have PYSM00 and WBSM00; the code and name fields differ per list and come from the caller.
TQueryOption carriedOption(const QString& table, const QStringList& fields, const QString& code, const QString& name)
{
    TQueryOption o;
    o.TableName = table;
    o.RecordNumber = 30;
    o.FieldList = fields;
    o.FieldNumber = int(fields.size() / 4);
    o.InputFieldBM = code;
    o.InputFieldMC = name;
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    return o;
}

// Recomputes the stored quantity from the total and ratio now in the row. With an empty result,
// meaning a total or ratio that is no positive number, YPZSL0 is not touched.
void setBaseQuantity(CachedRowsModel* m, int row)
{
    const QString q =
        CarriedBaseQuantity(m->text(row, QStringLiteral("ZSL000")), m->text(row, QStringLiteral("M2J000")));
    if (!q.isEmpty())
        m->setValue(row, QStringLiteral("YPZSL0"), q);
}

// Applies held changes keyed by the pair (and hospital) each row was read with.
void applyCarried(DbSession& db, const CachedRowsModel& model, const QString& table, const QStringList& keys,
                  const QStringList& values)
{
    // Keys stand among the set columns as well as in the where clause, because the user can
    // exchange the drug of an existing row. For skin tests the update reads: update XT_PSDCYP set
    // PSID00=?,YPNM00=?,YPZSL0=? where PSID00=? and YPNM00=?. Names are joined into the text, so
    // they must be constants of this program; values go through the placeholders.
    QStringList sets, where, cols, marks;
    for (const QString& f : keys + values)
        sets << f + QStringLiteral("=?");
    for (const QString& k : keys)
        where << k + QStringLiteral("=?");
    for (const QString& f : keys + values) {
        cols << f;
        marks << QStringLiteral("?");
    }
    const QString update =
        QStringLiteral("update %1 set %2 where %3").arg(table, sets.join(u','), where.join(QStringLiteral(" and ")));
    const QString insert =
        QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(u','), marks.join(u','));
    const QString remove = QStringLiteral("delete from %1 where %2").arg(table, where.join(QStringLiteral(" and ")));
    // Looks a field up by its upper-case name and binds trimmed text; a missing or null field is
    // bound as a string-typed value instead of an invalid variant.
    auto bound = [](const QVariantMap& m, const QString& f) {
        const QVariant v = m.value(f.toUpper());
        return v.isNull() ? QVariant(QString()) : QVariant(v.toString().trimmed());
    };
    for (const CachedRowsModel::Change& c : model.pendingChanges()) {
        // The order of the values must follow the placeholders. A delete takes the original keys
        // alone, an insert takes new keys then values, and an update takes the same list followed
        // by the original keys. Changing drug 5 to 8 with quantity 20 under skin test 3 therefore
        // binds 3, 8, 20, 3, 5.
        QVariantList v;
        if (c.kind == CachedRowsModel::Change::Delete) {
            for (const QString& k : keys)
                v << bound(c.original, k);
            db.exec({remove, v});
            continue;
        }
        for (const QString& f : keys + values)
            v << bound(c.values, f);
        if (c.kind == CachedRowsModel::Change::Insert) {
            db.exec({insert, v});
        } else {
            for (const QString& k : keys)
                v << bound(c.original, k);
            db.exec({update, v});
        }
    }
}

}  // namespace

// Both texts are read with a decimal point whatever the system's locale, so "1,5" is no number and
// gives an empty result, as do zero and negative values. Twelve significant digits drop the noise
// of binary fractions: 3 × 0.1 is 0.30000000000000004 as a double but comes out as "0.3", and 2 ×
// 24 as "48".
QString CarriedBaseQuantity(const QString& total, const QString& ratio)
{
    bool okTotal = false, okRatio = false;
    const double t = total.trimmed().toDouble(&okTotal);
    const double r = ratio.trimmed().toDouble(&okRatio);
    if (!okTotal || !okRatio || t <= 0 || r <= 0)
        return {};
    return QString::number(t * r, 'g', 12);
}

// ---- skin tests ------------------------------------------------------------------------

TfrmYs_Psdcyp::TfrmYs_Psdcyp(DbSession& db, QWidget* parent) : DictStateWindow(db, parent)
{
    setObjectName(QStringLiteral("frmYs_Psdcyp"));
    setWindowTitle(QStringLiteral("皮试带出药品设置"));
    DBGridEh1->setObjectName(QStringLiteral("DBGridEhPsdcyp"));
    // The 4 is the zero-based position of psid00 in the field list below, which is hidden from the
    // user but supplies the row's key. Reordering that list means changing this number too.
    InpEdtPs = SetUpLookup(QStringLiteral("InpEdtPs"), QStringLiteral("PSMC00"), QStringLiteral("PSID00"), 4, {}, 1);
    InpEdtPs->setQueryOption(carriedOption(QStringLiteral("bm_ps0000"),
                                           carriedFields({{"psmc00", "皮试名称", true},
                                                          {"psdm00", "代码", true},
                                                          {"pysm00", "拼音码", true},
                                                          {"wbsm00", "五笔码", true},
                                                          {"psid00", "", false}}),
                                           QStringLiteral("PSDM00"), QStringLiteral("PSMC00")));
    // Every number paired with a field here is a position in the drug list below: ypnm00 is 1,
    // ypgg00 2, mzfydw 6 and m2j000 7. The hidden unit and ratio must stay in the list, since the
    // row shows the one and setBaseQuantity multiplies by the other.
    InpEdtYd =
        SetUpLookup(QStringLiteral("InpEdtYd"), QStringLiteral("YPMC00"), QStringLiteral("YPNM00"), 1,
                    {{QStringLiteral("YPGG00"), 2}, {QStringLiteral("MZFYDW"), 6}, {QStringLiteral("M2J000"), 7}}, 3);
    TQueryOption drugs = carriedOption(QStringLiteral("vw_ys_yd0000"),
                                       carriedFields({{"ypmc00", "药品用法名称", true},
                                                      {"ypnm00", "", false},
                                                      {"ypgg00", "药品规格", true},
                                                      {"ypbm00", "编号", true},
                                                      {"pysm00", "拼音码", true},
                                                      {"wbsm00", "五笔码", true},
                                                      {"mzfydw", "", false},
                                                      {"m2j000", "", false}}),
                                       QStringLiteral("YPBM00"), QStringLiteral("YPMC00"));
    // Keeps drugs of kind '2' out of the choice, the kind that the treatment items' check treats
    // as a group of its own.
    drugs.FilterStr = QStringLiteral("lbbh00<>'2'");
    InpEdtYd->setQueryOption(drugs);
    SetUpGrid();
}

DictTable TfrmYs_Psdcyp::Table() const
{
    return {"XT_PSDCYP", "PSID00", {}, {"YPNM00", "YPZSL0", "M2J000"}};
}

QString TfrmYs_Psdcyp::SelectSql() const
{
    return QStringLiteral("select * from vw_ys_psdcyp order by psid00, ypnm00");
}

QList<CachedRowsModel::Column> TfrmYs_Psdcyp::Columns() const
{
    // The total is the one column marked as edited. Names, specification and unit come from the
    // view or a lookup, and ApplyChanges does not write them.
    return {DictColumn("PSMC00", QStringLiteral("皮试名称")), DictColumn("YPMC00", QStringLiteral("药品名称")),
            DictColumn("YPGG00", QStringLiteral("药品规格")),
            DictColumn("ZSL000", QStringLiteral("药品总量"), DictColumnLook().edited().width(12)),
            DictColumn("MZFYDW", QStringLiteral("单位"))};
}

QList<DictStateWindow::RequiredColumn> TfrmYs_Psdcyp::RequiredColumns() const
{
    return {{QStringLiteral("YPMC00"), QStringLiteral("药品名称必须填写！")},
            {QStringLiteral("ZSL000"), QStringLiteral("药品总量必须填写！")}};
}

void TfrmYs_Psdcyp::NewRecord(int row)
{
    // A new row stands at one base unit until a typed total and a usable ratio replace it.
    Model()->setInitial(row, QStringLiteral("YPZSL0"), 1);
}

void TfrmYs_Psdcyp::FieldTyped(int row, const QString& field)
{
    if (field == QStringLiteral("ZSL000"))
        setBaseQuantity(Model(), row);
}

void TfrmYs_Psdcyp::LookupChosen(int row, TInputEditBDE* edit)
{
    // Another drug brings another ratio, so a total already typed has to be converted again: a
    // total of 2 is 20 base units at ratio 10 but 48 at ratio 24. This relies on the row holding
    // the new M2J000 by the time of the call. Choosing another skin test changes nothing in the
    // quantity.
    if (edit == InpEdtYd)
        setBaseQuantity(Model(), row);
}

bool TfrmYs_Psdcyp::CheckBeforeSave()
{
    // Goes over all held rows, unchanged ones too, so a new row is also compared with those
    // already stored. The bar between the two ids keeps pairs apart that would otherwise read
    // alike, such as 1 with 23 and 12 with 3. The first repeated pair ends the check with a
    // warning naming the skin test.
    QSet<QString> seen;
    for (int r = 0; r < Model()->rowCount(); ++r) {
        const QString pair = Model()->text(r, QStringLiteral("PSID00")).trimmed() + u'|' +
                             Model()->text(r, QStringLiteral("YPNM00")).trimmed();
        if (seen.contains(pair)) {
            ShowWarning(u'"' + Model()->text(r, QStringLiteral("PSMC00")).trimmed() +
                        QStringLiteral("\"不能带出同一种药品!"));
            return false;
        }
        seen.insert(pair);
    }
    return true;
}

void TfrmYs_Psdcyp::ApplyChanges()
{
    // The key is skin test and drug together. M2J000 is left out although Table names it: it
    // serves the conversion, and its result YPZSL0 is what gets written.
    applyCarried(db(), *Model(), QStringLiteral("XT_PSDCYP"), {QStringLiteral("PSID00"), QStringLiteral("YPNM00")},
                 {QStringLiteral("YPZSL0")});
}

void TfrmYs_Psdcyp::ShowSaveError(const DbError& e)
{
    ShowDetailMessage(windowTitle(), e.text(), {}, false);
}

// ---- treatment items ---------------------------------------------------------------------

TfrmYs_Zldcyp::TfrmYs_Zldcyp(DbSession& db, QWidget* parent) : DictStateWindow(db, parent)
{
    setObjectName(QStringLiteral("frmYs_Zldcyp"));
    setWindowTitle(QStringLiteral("诊疗项目带出药品设置"));
    DBGridEh1->setObjectName(QStringLiteral("DBGridEhDcxmgz"));
    // As with the skin tests, 4 is the position of the hidden id, here zlxmid, in the field list
    // that follows.
    InpEdtZlxm =
        SetUpLookup(QStringLiteral("InpEdtZlxm"), QStringLiteral("ZLXMJC"), QStringLiteral("ZLXMID"), 4, {}, 1);
    InpEdtZlxm->setQueryOption(carriedOption(QStringLiteral("vw_bm_zlzd00"),
                                             carriedFields({{"zlxmjc", "项目简称", true},
                                                            {"zlxmbh", "项目编号", true},
                                                            {"pysm00", "拼音码", true},
                                                            {"wbsm00", "五笔码", true},
                                                            {"zlxmid", "", false}}),
                                             QStringLiteral("ZLXMBH"), QStringLiteral("ZLXMJC")));
    // The trade name (ypmc00) is what the row keeps, whatever name the list shows first.
    InpEdtYd = SetUpLookup(QStringLiteral("InpEdtYd"), QStringLiteral("YPMC00"), QStringLiteral("YPNM00"), 6,
                           {{QStringLiteral("YPMC00"), 5},
                            {QStringLiteral("YPGG00"), 1},
                            {QStringLiteral("MZFYDW"), 7},
                            {QStringLiteral("M2J000"), 8}},
                           3);
    // The drug lookup has no query option yet; LoadLookups sets it, because its filter depends on
    // a setting and on the hospital of the login department.
    SetUpGrid();
    UseGridTools({QStringLiteral("过滤"), QStringLiteral("打印"), false, false, false});
}

QString TfrmYs_Zldcyp::PrintTitle() const
{
    return Login().HospitalName + QStringLiteral("诊疗项目带出药品");
}

void TfrmYs_Zldcyp::LoadLookups()
{
    TQueryOption drugs = carriedOption(QStringLiteral("vw_ys_yd0000"),
                                       carriedFields({{"ydypmc", "药品名称", true},
                                                      {"ypgg00", "药品规格", true},
                                                      {"ypbm00", "编号", true},
                                                      {"pysm00", "拼音码", true},
                                                      {"wbsm00", "五笔码", true},
                                                      {"ypmc00", "商品名", true},
                                                      {"ypnm00", "", false},
                                                      {"mzfydw", "", false},
                                                      {"m2j000", "", false}}),
                                       QStringLiteral("YPBM00"), QStringLiteral("YDYPMC"));
    // Only drugs a pharmacy holds; with the rules kept per hospital, a pharmacy of the login
    // department's hospital.
    if (WsParams.YS_ZLDCYPYYID == QStringLiteral("Y")) {
        // The subquery names vw_ys_yd0000 to tie the stock row to the drug being listed, so it
        // must change along with the table name in the option. Its single placeholder takes the
        // one entry of FilterValues; the other branch has no placeholder and sets none.
        drugs.FilterStr =
            QStringLiteral("exists (select 1 from yf_ypkcxx b, bm_bmbm00 c where b.yfbmbh=c.bmbh00 and "
                           "c.yyid00=? and b.ztbz00='0' and b.pdxh00<>'0' and b.ypnm00=vw_ys_yd0000.ypnm00)");
        drugs.FilterValues = {Login().DeptHospitalID.trimmed()};
    } else {
        drugs.FilterStr = QStringLiteral("exists (select 1 from yf_ypkcxx b where b.ztbz00='0' and b.pdxh00<>'0' "
                                         "and b.ypnm00=vw_ys_yd0000.ypnm00)");
    }
    InpEdtYd->setQueryOption(drugs);
}

DictTable TfrmYs_Zldcyp::Table() const
{
    return {"XT_ZLDCYP", "ZLXMID", {}, {"YPNM00", "YPZSL0", "SFKSLY", "YYID00", "M2J000"}};
}

QString TfrmYs_Zldcyp::SelectSql() const
{
    // One statement serves both settings. With 'Y' the second half is false and the first keeps
    // the rows of one hospital; with 'N' the second half is true for every row, so the list holds
    // all hospitals.
    return QStringLiteral("select * from vw_ys_zldcyp where (YYID00=? and 'Y'=?) or 'Y'<>? order by zlxmid, ypnm00");
}

QVariantList TfrmYs_Zldcyp::SelectValues() const
{
    const QString separate = WsParams.YS_ZLDCYPYYID;
    // Three values for three placeholders, in their order: the hospital, then the setting twice.
    return {Login().DeptHospitalID.trimmed(), separate, separate};
}

QList<CachedRowsModel::Column> TfrmYs_Zldcyp::Columns() const
{
    // The row stores Y or N while the grid offers 是 or 否; codes and names match by position.
    CachedRowsModel::Column own = DictColumn("SFKSLY", QStringLiteral("科室药"), DictColumnLook().edited());
    own.pickCodes = QStringList{QStringLiteral("Y"), QStringLiteral("N")};
    own.pickNames = QStringList{QStringLiteral("是"), QStringLiteral("否")};
    return {DictColumn("ZLXMJC", QStringLiteral("治疗项目名称")),
            DictColumn("YPMC00", QStringLiteral("药品名称")),
            DictColumn("YPGG00", QStringLiteral("药品规格")),
            DictColumn("ZSL000", QStringLiteral("药品总量"), DictColumnLook().edited().width(12)),
            DictColumn("MZFYDW", QStringLiteral("单位")),
            own};
}

QList<DictStateWindow::RequiredColumn> TfrmYs_Zldcyp::RequiredColumns() const
{
    return {{QStringLiteral("YPMC00"), QStringLiteral("药品名称必须填写！")},
            {QStringLiteral("ZSL000"), QStringLiteral("药品总量必须填写！")},
            {QStringLiteral("SFKSLY"), QStringLiteral("科室领药标志必须填写！")}};
}

void TfrmYs_Zldcyp::NewRecord(int row)
{
    // The hospital is filled in whatever the setting says, because YYID00 is part of the key
    // ApplyChanges uses to find the row again. The user has no column for it, so it has to be set
    // here.
    Model()->setInitial(row, QStringLiteral("SFKSLY"), QStringLiteral("Y"));
    Model()->setInitial(row, QStringLiteral("YPZSL0"), 1);
    Model()->setInitial(row, QStringLiteral("YYID00"), Login().DeptHospitalID.trimmed());
}

void TfrmYs_Zldcyp::FieldTyped(int row, const QString& field)
{
    if (field == QStringLiteral("ZSL000"))
        setBaseQuantity(Model(), row);
}

void TfrmYs_Zldcyp::LookupChosen(int row, TInputEditBDE* edit)
{
    // A total typed before the drug was exchanged is converted anew with the ratio of the chosen
    // drug.
    if (edit == InpEdtYd)
        setBaseQuantity(Model(), row);
}

bool TfrmYs_Zldcyp::CheckBeforeSave()
{
    // One id per row, in row order, so that ids.at(r) below belongs to row r. All ids go to the
    // database in one array parameter, such as {101,205,101}, instead of one query per row;
    // repeated ids do no harm, and without rows it is {}, an empty array.
    QStringList ids;
    for (int r = 0; r < Model()->rowCount(); ++r)
        ids << Model()->text(r, QStringLiteral("YPNM00")).trimmed();
    QHash<QString, QString> herbal;
    try {
        DbResult c =
            db().exec({QStringLiteral("select ypnm00, case lbbh00 when '2' then '2' else '0' end from bm_yd0000 "
                                      "where ypnm00 = any(?::numeric[])"),
                       {QStringLiteral("{") + ids.join(u',') + u'}'}});
        // Drugs are found again by the text of their id. One the query did not return counts as
        // '0' below, the same as a drug of any kind other than '2'.
        while (c.next())
            herbal.insert(c.text(0).trimmed(), c.text(1));
    } catch (const DbError& e) {
        // Without the kinds the rows cannot be judged, so a failed query is shown and refuses the
        // save just as a broken rule does.
        ShowSaveError(e);
        return false;
    }
    struct First {
        QString kind;
        QString own;
    };
    // The first row of an item sets its kind and its department flag, and later rows are compared
    // with that one alone, which is enough since all must be equal. If an item's rows have kinds
    // 2, 2 and 0, the third stops the check. Rows of one item need not be adjacent.
    QHash<QString, First> items;
    for (int r = 0; r < Model()->rowCount(); ++r) {
        const QString item = Model()->text(r, QStringLiteral("ZLXMID")).trimmed();
        const First here{herbal.value(ids.at(r), QStringLiteral("0")),
                         Model()->text(r, QStringLiteral("SFKSLY")).trimmed()};
        const auto it = items.constFind(item);
        if (it == items.cend()) {
            items.insert(item, here);
            continue;
        }
        const QString opening =
            QStringLiteral("诊疗项目\"") + Model()->text(r, QStringLiteral("ZLXMJC")).trimmed() + u'"';
        // Kind is tested before the flag, so a row that differs in both gets the message about
        // kinds.
        if (it->kind != here.kind) {
            ShowWarning(opening + QStringLiteral("不能带出不同类别的药品!"));
            return false;
        }
        if (it->own != here.own) {
            ShowWarning(opening + QStringLiteral("带出的药品要么都是基数药,要么都不是!"));
            return false;
        }
    }
    return true;
}

void TfrmYs_Zldcyp::ApplyChanges()
{
    // The hospital is part of the key, so the same item and drug can stand once for each hospital,
    // and changing or deleting one leaves the others alone. It is taken from the row, not from the
    // login.
    applyCarried(db(), *Model(), QStringLiteral("XT_ZLDCYP"),
                 {QStringLiteral("ZLXMID"), QStringLiteral("YPNM00"), QStringLiteral("YYID00")},
                 {QStringLiteral("YPZSL0"), QStringLiteral("SFKSLY")});
}

void TfrmYs_Zldcyp::ShowSaveError(const DbError& e)
{
    ShowDetailMessage(windowTitle(), e.text(), {}, false);
}
