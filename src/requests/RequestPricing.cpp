/*
 * Lets a doctor edit the charge lines of one or several requests in a cached grid model, then
 * writes the line changes, totals and request state back in one unit of work; the sub-items of a
 * request are ticked and saved in a similar way. Edits stay in memory between Load and Save, so
 * CheckLines has to run before Save, which does not test amounts itself. Both saves lock the
 * requests before writing line or sub-item changes, and an exception or early return before commit
 * leaves the database as it was. The request numbers taken by Load are the shared state that the
 * later steps work on.
 */
#include "requests/RequestPricing.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "db/StoredProc.h"
#include "db/UnitOfWork.h"
#include "requests/RequestRecords.h"

namespace {

// The fields the grid columns read, in column order; Load makes sure the model has each of them.
const char* const kLineFields[] = {"XMMC00", "SFJE00", "JJJE00", "SFCS00", "SL0000", "SFXX00", "SFSX00",
                                   "ZFJE00", "JZJE00", "GFJE00", "YBBZ00", "GJBM00", "SFLB00", "YJDJH0"};

// The read-only marks here are fixed per column; PriceLinesModel::flags then narrows editing cell
// by cell.
QList<CachedRowsModel::Column> priceLineColumns()
{
    QList<CachedRowsModel::Column> c;
    // The returned pointer is good only until the next add, since appending may move the list's
    // storage; the pick lists are therefore set straight after their own column.
    auto add = [&](const char* field, const char* title, bool readOnly) {
        CachedRowsModel::Column col;
        col.field = QString::fromLatin1(field);
        col.title = QString::fromUtf8(title);
        col.readOnly = readOnly;
        c << col;
        return &c.last();
    };
    add("XMMC00", "收费项目", true);
    add("SFJE00", "收费金额", true);
    add("JJJE00", "估价金额", false);
    add("SFCS00", "收费次数", false);
    add("SL0000", "执行数量", false);
    add("SFXX00", "收费下限", true);
    add("SFSX00", "收费上限", true);
    add("ZFJE00", "现金支付", true);
    add("JZJE00", "记帐金额", true);
    add("GFJE00", "其它支付", true);
    auto* yb = add("YBBZ00", "医保", true);
    yb->pickCodes = {QStringLiteral("Y"), QStringLiteral("N")};
    yb->pickNames = {QStringLiteral("是"), QStringLiteral("否")};
    add("GJBM00", "国家编码", true);
    auto* lb = add("SFLB00", "标志", true);
    lb->pickCodes = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    lb->pickNames = {QStringLiteral("标准"), QStringLiteral("加收"), QStringLiteral("材料")};
    add("YJDJH0", "申请单号", true);
    return c;
}

// Spaces around the number are ignored and the decimal sign is a point whatever the system locale.
// Empty or unreadable text gives false and leaves value at 0, so callers must look at the result
// before using it.
bool pricingNumber(const QString& text, double& value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

// Whether the dictionary price is zero or empty: the amount is the doctor's to fill.
bool handPriced(const QString& price)
{
    double v = 0;
    // "0.00" and blank both count as no price; text that is not a number does not, so such a line
    // keeps its amount locked.
    return price.trimmed().isEmpty() || (pricingNumber(price, v) && v == 0);
}

// The lines' cell rules live with the lines; the grid asks the model.
class PriceLinesModel : public CachedRowsModel {
public:
    // Built while PriceLines is still being constructed, before m_single is set, so the
    // constructor may only keep the reference and must not call the owner.
    explicit PriceLinesModel(const PriceLines& owner) : m_owner(owner) {}
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = CachedRowsModel::flags(index);
        // Only takes the editable flag away, never grants it. The column test keeps at() in range.
        if (index.isValid() && index.column() < columns().size() &&
            !m_owner.CellEditable(index.row(), columns().at(index.column()).field))
            f &= ~Qt::ItemIsEditable;
        return f;
    }

private:
    // The owner holds this model through a unique_ptr and can be neither copied nor moved, so the
    // reference lasts as long as the model.
    const PriceLines& m_owner;
};

}  // namespace

PriceLines::PriceLines(bool single) : m_model(std::make_unique<PriceLinesModel>(*this)), m_single(single)
{
    m_model->setColumns(priceLineColumns());
}

PriceLines::~PriceLines() = default;

QString PriceLines::text(int row, const char* field) const
{
    // Trimming here means that every comparison in this class sees padded database values without
    // their spaces, and a cell of spaces as empty.
    return m_model->text(row, QString::fromLatin1(field)).trimmed();
}

void PriceLines::Load(DbSession& db, const QStringList& requests)
{
    // Save and Restore pass m_requests itself back in, so this may be an assignment to itself,
    // which is harmless.
    m_requests = requests;
    // SFJE00 is the dictionary's present price and JJJE00 the amount kept on the line. The join is
    // an inner one: a line whose charge item is not in BM_YYSFXM is not shown.
    m_model->load(db.exec(
        {QStringLiteral("Select J.id0000,yjdjh0,yjfzh0,J.sfxmid,J.sfxx00,j.sfcs00,J.GDBZ00,J.FJFYBZ,j.sflb00,j.gjbm00,"
                        "J.jjje00,J.gfje00,J.zfje00,J.sfsx00,J.ybbz00,S.XMMC00,j.jzje00,s.sfje00,sl0000,j.mxid00 "
                        "from yj_ywjj00 J,BM_YYSFXM S WHERE J.SFXMID=S.SFXMID  and Yjdjh0 = ANY(?) "
                        "order by J.YJDJH0, J.ID0000"),
         {requests}}));
    // The statement above already selects all of these; the loop keeps the columns usable should a
    // field be dropped from it.
    for (const char* f : kLineFields)
        if (m_model->fieldIndex(QString::fromLatin1(f)) < 0)
            m_model->addField(QString::fromLatin1(f));
    m_model->setEditable(true);
}

bool PriceLines::CellEditable(int row, const QString& field) const
{
    if (row < 0 || row >= lineCount())
        return false;
    // With SFJE00 "0" the amount can be typed; with "12.50" it stays at what the line holds.
    if (field == QLatin1String("JJJE00"))
        return handPriced(text(row, "SFJE00"));
    if (field == QLatin1String("SFCS00") || field == QLatin1String("SL0000"))
        return true;
    if (field == QLatin1String("XMMC00"))
        return LineRemovable(row);
    return false;
}

// Only an exact "Y" fixes a line; an empty GDBZ00 leaves it removable. With several requests no
// line can be removed.
bool PriceLines::LineRemovable(int row) const
{
    return m_single && row >= 0 && row < lineCount() && text(row, "GDBZ00") != QLatin1String("Y");
}

// The line has no SFXMID yet. If no item is chosen for it, CheckLines drops it again. Its group is
// looked up only in Save, from the locked request.
int PriceLines::AppendLine()
{
    const int row = m_model->appendRow();
    m_model->setValue(row, QStringLiteral("SFCS00"), QStringLiteral("1"));
    m_model->setValue(row, QStringLiteral("GDBZ00"), QStringLiteral("N"));
    m_model->setValue(row, QStringLiteral("YJDJH0"), m_requests.value(0));
    return row;
}

bool PriceLines::FillChargeItem(DbSession& db, int row, const QString& SFXMID)
{
    if (!m_single || row < 0 || row >= lineCount())
        return false;
    // The item is read before any cell is set, so an unknown id leaves the row untouched. ID0000
    // is left alone: a line already stored is later updated in place, and an appended one is
    // inserted.
    auto q = db.exec({QStringLiteral("SELECT * FROM BM_YYSFXM WHERE SFXMID=?"), {SFXMID.trimmed()}});
    if (!q.next())
        return false;
    auto set = [&](const char* field, const QVariant& v) { m_model->setValue(row, QString::fromLatin1(field), v); };
    set("SFXMID", q.value("SFXMID"));
    set("XMMC00", q.value("XMMC00"));
    set("SFJE00", q.value("SFJE00"));
    set("JJJE00", q.value("SFJE00"));
    set("SFCS00", QStringLiteral("1"));
    set("SL0000", 1);
    set("SFXX00", q.value("SFXX00"));
    set("SFSX00", q.value("SFSX00"));
    set("GDBZ00", QStringLiteral("N"));
    set("YJDJH0", m_requests.value(0));
    set("MXID00", -1);
    set("SFLB00", q.value("JSXM00"));
    set("GJBM00", q.value("GJBM00"));
    set("YBBZ00", q.isNull("YBBZ00") ? QVariant(QStringLiteral("N")) : q.value("YBBZ00"));
    return true;
}

// Stops at the first problem, so lines below it are not yet examined, while drops and defaults
// made above it remain in the model. A result with row -1 and no message means all lines passed.
PriceLines::Problem PriceLines::CheckLines()
{
    for (int row = 0; row < lineCount();) {
        if (text(row, "SFXMID").isEmpty()) {
            // The row index is not advanced, because the next line moves up into this place.
            m_model->deleteRow(row);
            continue;
        }
        if (text(row, "SFCS00").isEmpty())
            m_model->setValue(row, QStringLiteral("SFCS00"), QStringLiteral("1"));
        const QString amountText = text(row, "JJJE00");
        double amount = 0, limit = 0;
        if (amountText.isEmpty() || !pricingNumber(amountText, amount))
            return {row, QStringLiteral("定价金额不能为空")};
        // A missing or unreadable limit is not applied. With limits 10 and 50, the amounts 10 and
        // 50 pass, 9.99 and 50.01 are refused; with an upper limit of 0, any amount from 10 up
        // passes.
        if (!text(row, "SFXX00").isEmpty() && pricingNumber(text(row, "SFXX00"), limit) && amount < limit)
            return {row, QStringLiteral("定价金额低于下限")};
        const QString upper = text(row, "SFSX00");
        if (!upper.isEmpty() && pricingNumber(upper, limit) && limit != 0 && amount > limit)
            return {row, QStringLiteral("定价金额超过了上限")};
        ++row;
    }
    return {};
}

void PriceLines::Save(DbSession& db)
{
    UnitOfWork work(db);
    QHash<QString, QVariant> groups;
    QVariant item;
    int found = 0;
    // The state is tested on the locked rows, not on what the window loaded, since another user
    // may have charged or cancelled the request meanwhile. All requests are tested before the
    // first write, so one closed request refuses the whole save.
    for (const LockedRequest& r : LockRequests(db, m_requests)) {
        ++found;
        if (!IsOpenRequestState(r.XMZT00))
            throw DbError(QStringLiteral("单据号为\"%1\"的诊疗申请单已经收过费或作废，不能修改").arg(r.YJDJH0),
                          QStringLiteral("P0001"));
        // A group number of 0 or less is written as NULL on inserted lines.
        groups.insert(r.YJDJH0, r.YJFZH0 > 0 ? QVariant(r.YJFZH0) : QVariant());
        item = r.ZLXMID;
    }
    // Fewer rows than numbers means a request has gone; the message lists all the numbers asked
    // for, not just the absent one.
    if (found < m_requests.size())
        throw DbError(QStringLiteral("找不到单据号为\"%1\"的诊疗申请单").arg(m_requests.join(u',')),
                      QStringLiteral("P0001"));
    // Updates and deletions find their row by the original ID0000. The item name and dictionary
    // price are not written, as they belong to BM_YYSFXM, and ZFJE00 is computed further down.
    for (const CachedRowsModel::Change& c : m_model->pendingChanges()) {
        auto v = [&](const char* f) { return c.values.value(QString::fromLatin1(f)); };
        switch (c.kind) {
        case CachedRowsModel::Change::Delete:
            db.exec(
                {QStringLiteral("delete from YJ_YWJJ00 where ID0000=?"), {c.original.value(QStringLiteral("ID0000"))}});
            break;
        case CachedRowsModel::Change::Modify:
            db.exec({QStringLiteral("update YJ_YWJJ00 set SFXMID=?, SFXX00=?, SFCS00=?, GDBZ00=?, SFLB00=?, GJBM00=?, "
                                    "JJJE00=?, SFSX00=?, YBBZ00=?, SL0000=?, MXID00=? where ID0000=?"),
                     {v("SFXMID"), v("SFXX00"), v("SFCS00"), v("GDBZ00"), v("SFLB00"), v("GJBM00"), v("JJJE00"),
                      v("SFSX00"), v("YBBZ00"), v("SL0000"), v("MXID00"), c.original.value(QStringLiteral("ID0000"))}});
            break;
        case CachedRowsModel::Change::Insert: {
            // A hand-added line belongs to the request's group as its other lines do, so
            // that the group's return or re-pricing takes it along.
            const QString no =
                v("YJDJH0").toString().trimmed().isEmpty() ? m_requests.value(0) : v("YJDJH0").toString().trimmed();
            db.exec({QStringLiteral("insert into YJ_YWJJ00 (YJDJH0, YJFZH0, SFXMID, SFXX00, SFCS00, GDBZ00, FJFYBZ, "
                                    "SFLB00, GJBM00, JJJE00, SFSX00, YBBZ00, SL0000, MXID00) "
                                    "values (?, ?, ?, ?, ?, ?, 'N', ?, ?, ?, ?, ?, ?, ?)"),
                     {no, groups.value(no), v("SFXMID"), v("SFXX00"), v("SFCS00"), v("GDBZ00"), v("SFLB00"),
                      v("GJBM00"), v("JJJE00"), v("SFSX00"), v("YBBZ00"), v("SL0000"), v("MXID00")}});
            break;
        }
        }
    }
    // Only with a single request does item stand for the whole save. For add-on links, a standard
    // link's code that begins with the add-on item's own code is taken: own code "1101" and
    // standard "110100001" give "110100001". Without a match COALESCE keeps the old code, and a
    // link that has reached nine characters is not touched again.
    if (m_single) {
        // The links of the request's own item, never of a request number.
        db.exec({QStringLiteral("Update XT_ZLSFGX a set GJBM00=COALESCE((select c.GJBM00 from XT_ZLSFGX c,BM_YYSFXM d "
                                "where a.ZLXMID=c.ZLXMID and a.SFXMID=d.SFXMID and c.GJBM00 like d.GJBM00||'%' and "
                                "c.SFLB00='0' limit 1),GJBM00) where ZLXMID=? and COALESCE(length(GJBM00),0)<9 and "
                                "SFLB00='1'"),
                 {item}});
        // Material links are matched differently: the first five characters of the material's
        // BH0000 must occur in the LSCL00 of a standard item linked to the same ZLXMID, and that
        // item's code is taken.
        db.exec({QStringLiteral("Update XT_ZLSFGX a set GJBM00=COALESCE((select e.GJBM00 from XT_ZLSFGX c,BM_YYSFXM d,"
                                "BM_YYSFXM e where a.ZLXMID=c.ZLXMID and a.SFXMID=d.SFXMID and c.SFXMID=e.SFXMID and "
                                "strpos(e.LSCL00,substr(d.BH0000,1,5))>0 and c.SFLB00='0' limit 1),GJBM00) where "
                                "ZLXMID=? and COALESCE(length(GJBM00),0)<9 and SFLB00='2'"),
                 {item}});
    }
    // The total follows the amounts, so that what the doctor priced is what is charged.
    db.exec({QStringLiteral("update YJ_YWJJ00 set ZFJE00=round(COALESCE(JJJE00,0)*COALESCE(SL0000,1)*"
                            "COALESCE(SFCS00,1),2) where YJDJH0 = ANY(?)"),
             {m_requests}});
    // Must follow the ZFJE00 update, whose results it adds up. An amount of 12.50, quantity 2 and
    // multiple 3 give 75.00; with a second line of 10.00 the request totals 85.00. A request left
    // without lines gets 0.
    db.exec({QStringLiteral("update YJ_YW0000 a SET XMZT00='1', ZJE000=(select COALESCE(sum(ZFJE00),0) from YJ_YWJJ00 "
                            "j where j.YJDJH0=a.YJDJH0) WHERE Yjdjh0 = ANY(?)"),
             {m_requests}});
    work.commit();
    // Brings in the new ids and computed shares. The commit is already done, so an error here does
    // not undo the save.
    Load(db, m_requests);
}

void PriceLines::Restore(DbSession& db, TStoredProc& SP_YJ_YWJJ00)
{
    {
        // The inner block ends the unit of work before the reload. If the procedure fails, Load is
        // not reached and the edits in the model stay.
        UnitOfWork work(db);
        // Only the first held request is priced again, though all of them are reloaded.
        SP_YJ_YWJJ00.setParam(QStringLiteral("PYJDJH0"), m_requests.value(0));
        SP_YJ_YWJJ00.setParam(QStringLiteral("PCXJJ00"), 1);
        SP_YJ_YWJJ00.ExecProc(db);
        work.commit();
    }
    Load(db, m_requests);
}

// An amount of "0" counts as filled in; only a blank one is named.
QString PriceLines::LinesWithoutAmount() const
{
    QString names;
    for (int row = 0; row < lineCount(); ++row)
        if (text(row, "JJJE00").isEmpty())
            names += text(row, "XMMC00");
    return names;
}

PriceLines::PickerFilter PriceLines::ChargeItemFilter(DbSession& db) const
{
    // An empty filter means the picker is not narrowed at all.
    if (!WsParams.YS_XMJJCLFXZ)
        return {};
    QStringList items;
    // Takes the lines as they stand in the model, including items chosen but not yet saved.
    for (int row = 0; row < lineCount(); ++row)
        if (!text(row, "SFXMID").isEmpty())
            items << text(row, "SFXMID");
    PickerFilter standard{QStringLiteral("(JSXM00='0')"), {}};
    if (items.isEmpty())
        return standard;
    // Only standard items with a national code can open the picker to add-ons and materials;
    // without one among the lines, the standard filter is returned.
    auto q = db.exec({QStringLiteral("select LSCL00,GJBM00 from VW_BM_YYSFXM where GJBM00 IS NOT NULL and JSXM00='0' "
                                     "and SFXMID::text = ANY(?)"),
                      {items}});
    QStringList codes;
    QStringList materials;
    while (q.next()) {
        const QString material = q.text(0).trimmed();
        // "0" in LSCL00 is treated like an empty material list.
        if (material != QLatin1String("0") && !material.isEmpty())
            materials << material;
        codes << q.text(1).trimmed();
    }
    if (codes.isEmpty())
        return standard;
    PickerFilter f;
    f.filter = QStringLiteral("((JSXM00='0') or (JSXM00='1' and exists(select 1 from unnest(?::text[]) g(code) "
                              "where g.code like GJBM00||'%')) or (JSXM00='2' and strpos(?::text, "
                              "substr(GJBM00,1,6))>0))");
    // The order must match the two placeholders: the codes as an array, then the material lists as
    // one text. The comma keeps the end of one list and the start of the next from reading as a
    // single code.
    f.values = {codes, materials.join(u',')};
    return f;
}

bool RequestNeedsPricing(DbSession& db, const QString& KDYS00, const QString& XMZT00, const QString& ZJE000,
                         const QString& ZLXMID, int doctor)
{
    // Compared as text, so "007" does not match doctor 7.
    if (KDYS00.trimmed() != QString::number(doctor))
        return false;
    const QString state = XMZT00.trimmed();
    if (state != QLatin1String("0") && state != QLatin1String("1"))
        return false;
    double amount = 0;
    // An empty total counts as 0, while an unreadable one ends the question with false. The
    // database is asked only after all these tests on the row's own values.
    if (!ZJE000.trimmed().isEmpty() && (!pricingNumber(ZJE000, amount) || amount != 0))
        return false;
    if (ZLXMID.trimmed().isEmpty())
        return false;
    auto q = db.exec({QStringLiteral("select 1 from XT_ZLSFGX g join BM_YYSFXM s on s.SFXMID=g.SFXMID "
                                     "where g.ZLXMID=? and g.MZZYBZ in ('2','0') and COALESCE(s.SFJE00,0)=0 limit 1"),
                      {ZLXMID.trimmed()}});
    return q.next();
}

// ---- detail items --------------------------------------------------------------------------

void DetailItems::Load(DbSession& db, const QString& YJDJH0)
{
    m_request = YJDJH0.trimmed();
    m_items.clear();
    // The left join lists every possible sub-item of the request's item, with "Y" where the
    // request already has it. An unknown request gives an empty list.
    auto q = db.exec({QStringLiteral("select a.zlxmjc,a.zxmid0 zlxmid,case when b.zlxmid is null then 'N' else 'Y' end "
                                     "gdxmbz,b.jgms00,a.jgdw00,b.ckz000 "
                                     "from VW_YS_YWMXXM a left join (select * from YJ_YWMX00 where yjdjh0=?) b "
                                     "on a.zxmid0=b.zlxmid "
                                     "where a.sjxmid=(select zlxmid from yj_yw0000 where yjdjh0=?) order by a.zxmbh0"),
                      {m_request, m_request}});
    while (q.next()) {
        DetailItem d;
        d.ZLXMJC = q.text(0);
        d.ZLXMID = q.text(1).trimmed();
        // Both start equal; the window changes ticked, and Save works out its writes from the
        // difference.
        d.present = d.ticked = q.text(2) == QLatin1String("Y");
        d.JGMS00 = q.text(3);
        d.JGDW00 = q.text(4);
        d.CKZ000 = q.text(5);
        m_items.push_back(d);
    }
    // Read without a lock, so this is the state at loading time only; Save reads it again under
    // lock before changing sub-items.
    auto s = db.exec({QStringLiteral("select xmzt00 from yj_yw0000 where yjdjh0=?"), {m_request}});
    if (!s.next())
        m_access = Access::Missing;
    else {
        const QString state = s.text(0).trimmed();
        m_access = state == QLatin1String("0") || state == QLatin1String("1") ? Access::Writable : Access::Closed;
    }
}

DetailItems::SaveResult DetailItems::Save(DbSession& db, TStoredProc& SP_YJ_YWJJ00, QString* step)
{
    bool anyTicked = false;
    QStringList removals, additions;
    for (const DetailItem& d : m_items) {
        anyTicked = anyTicked || d.ticked;
        // If A and B are present and B and C are ticked, A is removed, C is added and B keeps its
        // row with its result text.
        if (d.present && !d.ticked)
            removals << d.ZLXMID;
        else if (!d.present && d.ticked)
            additions << d.ZLXMID;
    }
    if (!anyTicked)
        return SaveResult::NothingTicked;
    if (step)
        *step = QStringLiteral("detail");
    // The sub-item changes and the new pricing share this unit of work, so neither is kept without
    // the other. The early returns below leave it uncommitted.
    UnitOfWork work(db);
    if (!removals.isEmpty() || !additions.isEmpty()) {
        const std::vector<LockedRequest> locked = LockRequests(db, {m_request});
        if (locked.empty())
            return SaveResult::Missing;
        const QString state = locked.front().XMZT00;
        if (state != QLatin1String("0") && state != QLatin1String("1"))
            return SaveResult::Closed;
        if (!removals.isEmpty())
            db.exec({QStringLiteral("Delete from yj_ywmx00 where yjdjh0=? and zlxmid::text = ANY(?)"),
                     {m_request, removals}});
        if (!additions.isEmpty())
            db.exec({QStringLiteral("insert into YJ_YWMX00(YJDJH0,ZLXMID,XMMC00,JGDW00,CKZ000,BZ0000) "
                                    "select ?,ZLXMID,zlxmjc,JGDW00,CKZ000,'手工添加' from VW_BM_ZLZD00 "
                                    "where zlxmid::text = ANY(?) order by ZLXMID"),
                     {m_request, additions}});
    }
    // Set before the call, so that after an exception the caller still reads which step was
    // running.
    if (step)
        *step = QStringLiteral("pricing");
    SP_YJ_YWJJ00.setParam(QStringLiteral("PYJDJH0"), m_request);
    SP_YJ_YWJJ00.setParam(QStringLiteral("PCXJJ00"), 1);
    SP_YJ_YWJJ00.ExecProc(db);
    work.commit();
    // Done only after the commit: after a failure the differences remain, and a second Save tries
    // the same changes again.
    for (DetailItem& d : m_items)
        d.present = d.ticked;
    return SaveResult::Saved;
}
