/*
 * Runs the grid of a visit's other requested items, from loading through editing to saving and
 * deleting. Load splits the rows of YJ_YW0000 into an open model that can be edited and a closed
 * one that is read-only. The hidden field XGBZ00 steers the save: "0" is a line as loaded, "1" a
 * changed quantity, "2" a newly chosen item whose details must be rebuilt. A save runs
 * CheckBeforeSave, then Write inside the caller's unit of work, then AfterCommit; Write ends early
 * by throwing SaveStopped. Deletions go request by request, each in a unit of its own.
 */
#include "requests/OtherItems.h"
#include "common/PatientCover.h"
#include "common/DbErrorText.h"
#include "common/SharedRoutines.h"
#include "common/WsParams.h"
#include "core/Money.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "requests/RequestPricing.h"

#include <utility>

namespace {

// The once-a-day rule recognises its item by this name, in the grid and in the query on stored
// requests alike. Renaming the item in the catalogue without changing this text would switch the
// rule off.
const QString kOnceADayItem = QStringLiteral("门诊急留观诊察");

// The grid's columns in order (the page hides some by its settings).
QList<CachedRowsModel::Column> otherItemColumns(bool closed)
{
    QList<CachedRowsModel::Column> c;
    // The reference returned points into the list and may dangle after the next append, so a
    // column's extras are set before add is called again.
    auto add = [&](const char* field, const char* title, bool readOnly) -> CachedRowsModel::Column& {
        CachedRowsModel::Column col;
        col.field = QString::fromLatin1(field);
        col.title = QString::fromUtf8(title);
        // The closed grid overrides whatever the column asks for: all its columns are read-only.
        col.readOnly = readOnly || closed;
        c << col;
        return c.last();
    };
    add("ZLXMJC", "诊疗项目名称", true);
    add("BWMC00", "部位", true);
    add("BBID00", "标本", false);
    add("SL0000", "【数", false).number = true;
    add("DW0000", "量】", true);
    add("ZDMC00", "疾病诊断", true);
    add("ZSDYMC", "主诉", false);
    add("TSBSMC", "特殊病史", true);
    add("BMMC", "医技科室", true);
    auto& jz = add("JZBZ00", "急诊", false);
    // Codes and names pair up by position: "N" shows as 普通 and "Y" as 急诊. The two lists of a
    // column must keep the same length and order.
    jz.pickCodes = {QStringLiteral("N"), QStringLiteral("Y")};
    jz.pickNames = {QStringLiteral("普通"), QStringLiteral("急诊")};
    auto& dc = add("DCBZ00", "带出类别", true);
    dc.pickCodes = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    dc.pickNames = {QStringLiteral("正常"), QStringLiteral("用药带出"), QStringLiteral("皮试带出")};
    auto& zt = add("XMZT00", "状态", true);
    for (const char* s : {"0", "1", "2", "3", "4", "5", "6", "7"}) {
        zt.pickCodes << QString::fromLatin1(s);
        zt.pickNames << RequestStateLabel(QString::fromLatin1(s), true);
    }
    add("YJFZH0", "分组号", true);
    add("ZJE000", "总金额", true).decimals = 2;
    add("MC0000", "特殊病种", true);
    add("BZ0000", "备注", false);
    add("SQZT00", "申请状态", true);
    return c;
}

// The fields of a line besides the grid's columns.
const char* const kOtherItemFields[] = {
    "YJDJH0", "YJFZH0", "BRID00", "ZYGHID", "ZYHGHH",  "MZZYBZ", "BRXM00", "XB0000", "CSRQ00", "ZLXMID", "YJKSBH",
    "KDYS00", "KDYSXM", "KDKSBH", "YSSZKS", "KDRQ00",  "KDSJ00", "LRXM00", "BWBH00", "ZDID00", "YZCFID", "BH0000",
    "JCQZY0", "SQID00", "ZLDCCF", "XGBZ00", "JCQZYSX", "LBBH00", "JCLBID", "SQDID0", "YJMXZT", "DJ0000"};

bool otherBlank(const QString& s)
{
    return s.trimmed().isEmpty();
}

}  // namespace

// The open grid: a cell takes typing while the page is in edit and the line is the
// doctor's (the item, body part, diagnosis, department … are chosen through lookups).
class OtherItemsModel : public CachedRowsModel {
public:
    explicit OtherItemsModel(const OtherItems& owner) : m_owner(owner) {}
    // Starts from the base model's flags and can only take the edit flag away, so a read-only
    // column stays read-only whatever the line allows.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = CachedRowsModel::flags(index);
        if (!index.isValid() || !(f & Qt::ItemIsEditable))
            return f;
        const QString field = columns().at(index.column()).field;
        bool typed = m_owner.editing() && m_owner.LineEditable(index.row(), m_owner.m_doctor);
        // The specimen can be typed just for items whose LBBH00 is "4". Load leaves such items
        // out, so this concerns lines whose item was chosen on the page.
        if (typed && field == QLatin1String("BBID00"))
            typed = text(index.row(), QStringLiteral("LBBH00")).trimmed() == QLatin1String("4");
        if (typed && field == QLatin1String("ZSDYMC"))
            typed = m_owner.params().ExamFreeTextEntry;
        if (!typed)
            f &= ~Qt::ItemIsEditable;
        return f;
    }

private:
    const OtherItems& m_owner;
};

// The lists keep the order of ZDXXID, which ChooseItem relies on when it takes the first of a
// list. SFXYZD "0" sends a diagnosis to the tcm list; any other value, an empty one too, counts as
// western. A visit without an id gives two empty lists and no query.
VisitDiagnoses LoadVisitDiagnoses(DbSession& db, DbId GHID00)
{
    VisitDiagnoses d;
    if (GHID00.isNone())
        return d;
    auto q = db.exec({QStringLiteral("select ZDMC00, ICD900, ZZDBZ0, SFXYZD from YS_BRZDXX where GHID00=? "
                                     "order by ZDXXID"),
                      {GHID00.toDb()}});
    while (q.next()) {
        VisitDiagnosis one{q.text(0).trimmed(), q.text(1).trimmed(), q.text(2).trimmed()};
        if (q.text(3).trimmed() == QLatin1String("0"))
            d.tcm.push_back(one);
        else
            d.western.push_back(one);
    }
    return d;
}

// The open model gets a reference to this object while it is still being built. That works because
// the model's constructor does no more than store it. Both models receive the same columns and
// hidden fields, so the one select in Load can fill either.
OtherItems::OtherItems(DbSession& db, const RequestsParams& params)
    : m_db(db), m_params(params), m_open(std::make_unique<OtherItemsModel>(*this)),
      m_closed(std::make_unique<CachedRowsModel>())
{
    m_open->setColumns(otherItemColumns(false));
    m_closed->setColumns(otherItemColumns(true));
    for (CachedRowsModel* m : {m_open.get(), m_closed.get()})
        for (const char* f : kOtherItemFields)
            m->addField(QString::fromLatin1(f));
    // A quantity typed into a loaded line marks it changed; the line's amount (and so the
    // grid's total) follows the quantity at once: what one of the item costs (DJ0000, kept
    // on the screen only) times the quantity, to the fen.
    m_open->onFieldTyped = [this](int row, const QString& field) {
        if (field != QLatin1String("SL0000"))
            return;
        // Just "0" becomes "1". A line at "2" must stay there, because Write rebuilds the detail
        // items of "2" lines alone.
        if (text(row, "XGBZ00") == QLatin1String("0"))
            m_open->setValue(row, QStringLiteral("XGBZ00"), QStringLiteral("1"));
        // With DJ0000 12.5 and a typed quantity of 3 the amount becomes 37.50. When the price or
        // the quantity does not read as a number, the amount keeps its last value.
        const std::optional<Money> each = Money::parse(text(row, "DJ0000"));
        const QString quantity = text(row, "SL0000");
        if (each && Money::parse(quantity))
            m_open->setValue(row, QStringLiteral("ZJE000"), each->times(quantity).toString(2));
    };
}

OtherItems::~OtherItems() = default;

// Reads a field of the open grid without surrounding blanks, so that values padded to a fixed
// width compare equal to the short codes used throughout. closedText does the same for the closed
// grid.
QString OtherItems::text(int row, const char* field) const
{
    return m_open->text(row, QString::fromLatin1(field)).trimmed();
}

QString OtherItems::closedText(int row, const char* field) const
{
    return m_closed->text(row, QString::fromLatin1(field)).trimmed();
}

// The doctor is kept as well because the model's flags ask LineEditable about each cell with it;
// the page must call this again when either of the two changes.
void OtherItems::SetEditing(bool editing, int doctor)
{
    m_editing = editing;
    m_doctor = doctor;
    m_open->setEditable(editing);
}

void OtherItems::Load(const RequestVisit& visit)
{
    // Without an open visit the grids are left as they are, not emptied.
    if (!visit.isOpen())
        return;
    // One select serves both grids: %1 becomes "in" for states 0, 1 and 5 (open) and "not in" for
    // the rest (closed). SL0000>0 also keeps the division for DJ0000 away from zero: 37.50 for 3
    // pieces gives 12.5000. The "not exists" drops a line that another row of the visit names in
    // CXDJH0. The inner join on the catalogue means a line whose item is no longer there is not
    // shown. Each row starts with XGBZ00 '0', unchanged.
    const QString select = QStringLiteral(
        "select a.*, b.BMMC00 BMMC, '0' XGBZ00, COALESCE(NULLIF(trim(a.JCQZY0),''), c.JCQZYSX) JCQZYSX, c.LBBH00, "
        "COALESCE(c.JCLBID,0) JCLBID, COALESCE(c.SQDID0,0) SQDID0, '0' YJMXZT, "
        "round(COALESCE(a.ZJE000,0)/a.SL0000, 4) DJ0000, "
        "CASE WHEN a.SQID00 IS NULL THEN '未申请' ELSE '已申请:' || a.SQID00 END SQZT00 "
        "from YJ_YW0000 a left join BM_BMBM00 b on a.YJKSBH=b.BMBH00 join bm_zlzd00 c on a.zlxmid=c.zlxmid "
        "where a.MZZYBZ='0' and COALESCE(c.lbbh00,'') not in ('4') and a.ZYHGHH=? and a.SL0000>0 "
        "and a.XMZT00 %1 ('0','1','5') "
        "and not exists (select 1 from YJ_YW0000 d where d.ZYHGHH=a.ZYHGHH and d.cxdjh0=a.yjdjh0) "
        "order by a.YJDJH0");
    const QString ghh = PadKey(visit.GHH000.trimmed(), 12);
    m_open->load(m_db.exec({select.arg(QStringLiteral("in")), {ghh}}));
    m_open->setEditable(m_editing);
    m_closed->load(m_db.exec({select.arg(QStringLiteral("not in")), {ghh}}));
}

// A line without an ordering doctor is open to whoever edits, which covers a new line until
// ChooseItem writes the doctor into it. A line ordered by another doctor is closed.
bool OtherItems::LineEditable(int row, int doctor) const
{
    if (!m_editing || row < 0 || row >= m_open->rowCount())
        return false;
    const QString orderedBy = text(row, "KDYS00");
    return orderedBy.isEmpty() || orderedBy == QString::number(doctor);
}

// "0" stands for no request: the row is out of range, or the line has no number yet.
QString OtherItems::Number(int row) const
{
    if (row < 0 || row >= m_open->rowCount())
        return QStringLiteral("0");
    const QString n = text(row, "YJDJH0");
    return n.isEmpty() ? QStringLiteral("0") : n;
}

int OtherItems::NewLine(const QString& specialCode, const QString& specialName)
{
    // The number is fetched before the row is appended, so a database error here leaves no
    // half-filled line in the grid.
    const QString number = NewRequestNumber(m_db);
    const int row = m_open->appendRow();
    auto set = [&](const char* f, const QString& v) { m_open->setValue(row, QString::fromLatin1(f), v); };
    set("YJDJH0", number);
    set("JZBZ00", QStringLiteral("N"));
    set("DCBZ00", QStringLiteral("0"));
    set("XMZT00", QStringLiteral("0"));
    set("YJMXZT", QStringLiteral("0"));
    set("BH0000", specialCode);
    set("MC0000", specialName);
    // The new line has its number and YJMXZT "0", so CheckBeforeSave does not number it again.
    // XGBZ00 is still unset: it becomes "2" when an item is chosen.
    return row;
}

QString OtherItems::OnceADayQuantityRefusal()
{
    return QStringLiteral("该项目病人一天只能收一次费用,数量不能大于1！");
}

// Judges one key press, not the number it leads to. For the once-a-day item the digits 0 and 1,
// the point, the blank, backspace and enter pass; other items, or the rule switched off, let every
// key through.
bool OtherItems::QuantityKeyAllowed(int row, QChar key) const
{
    if (!m_params.YS_MJLYZCYGBRSQYCFY || text(row, "ZLXMJC") != kOnceADayItem)
        return true;
    return key == u'\b' || key == u'\r' || key == u' ' || key == u'.' || key == u'0' || key == u'1';
}

OtherItems::ChooseOutcome OtherItems::ChooseItem(int row, const ItemPick& item, const RequestVisit& visit,
                                                 const QString& specialCode, const QString& specialName)
{
    ChooseOutcome out;
    if (row < 0 || row >= m_open->rowCount())
        return out;
    // The once-a-day test comes before the first field is written, so a refused choice leaves the
    // line as it was.
    if (m_params.YS_MJLYZCYGBRSQYCFY && item.ZLXMJC.trimmed() == kOnceADayItem) {
        // Today's stored requests of the patient (any visit) and the other lines of this
        // grid, stored or not yet: the grid's lines count with what they hold now.
        QStringList gridNumbers;
        double inGrid = 0;
        for (int r = 0; r < m_open->rowCount(); ++r) {
            // The numbers of all lines, this one included, are excluded from the stored sum below.
            // Otherwise a stored line would count twice, once from the database and once from the
            // grid, and choosing the same item again on its own line would be refused.
            if (!text(r, "YJDJH0").isEmpty())
                gridNumbers << text(r, "YJDJH0");
            // Lines in state "6" do not count, which matches the condition on XMZT00 in the query.
            if (r != row && text(r, "ZLXMJC") == kOnceADayItem && text(r, "XMZT00") != QLatin1String("6"))
                inGrid += text(r, "SL0000").toDouble();
        }
        auto q = m_db.exec(
            {QStringLiteral("select COALESCE(sum(SL0000),0) from YJ_YW0000 "
                            "where kdrq00=to_char(localtimestamp,'YYYYMMDD')::bpchar and BRID00=? and ZLXMJC=? "
                            "and COALESCE(XMZT00,'0')<>'6' and not (YJDJH0 = ANY(?))"),
             {visit.BRID00.toDb(), kOnceADayItem, gridNumbers}});
        const double stored = q.next() ? q.value(0).toDouble() : 0;
        // Stored 0 and one other line with quantity 1 give 1, and the choice is refused; with 0
        // and 0 it goes on. The quantity of this line itself is not part of the sum.
        if (stored + inGrid >= 1) {
            out.result = ChooseResult::OnceADayRefused;
            return out;
        }
    }
    // The amount and the unit price both start as the item's SFJE00 because the quantity starts at
    // 1; typing another quantity multiplies DJ0000 afterwards. XGBZ00 "2" tells Write to rebuild
    // the detail items and price the line. Complaint and special history are emptied because they
    // belonged to the item chosen before.
    auto set = [&](const char* f, const QVariant& v) { m_open->setValue(row, QString::fromLatin1(f), v); };
    // The item's form and notes with what decides its executing department, in one read.
    auto d = readItemRow(item.ZLXMID);
    // An item missing from the catalogue is no error: its form id becomes "0" and its executing
    // department is searched with an empty row.
    const bool known = d.next();
    const ItemDepartmentRow deptRow = known ? departmentRowOf(d) : ItemDepartmentRow{};
    set("LBBH00", item.LBBH00.trimmed());
    set("JCLBID", item.JCLBID.trimmed().isEmpty() ? QStringLiteral("0") : item.JCLBID.trimmed());
    set("SQDID0", known && !d.isNull(0) ? d.text(0).trimmed() : QStringLiteral("0"));
    set("ZLXMJC", item.ZLXMJC.trimmed());
    set("ZLXMID", item.ZLXMID.trimmed());
    set("DW0000", item.DW0000.trimmed());
    set("ZJE000", item.SFJE00.trimmed());
    set("DJ0000", item.SFJE00.trimmed());
    set("BRID00", visit.BRID00.toDb());
    set("ZYGHID", visit.GHID00.toDb());
    set("ZYHGHH", visit.GHH000.trimmed());
    set("MZZYBZ", QStringLiteral("0"));
    set("BRXM00", visit.BRXM00);
    set("XB0000", visit.BRXB00);
    set("CSRQ00", visit.BRCSRQ);
    set("KDYS00", QString::number(visit.doctorId));
    set("KDYSXM", visit.doctorName);
    set("LRXM00", visit.doctorName);
    set("KDKSBH", QString::number(visit.deptId));
    set("YSSZKS", visit.homeDeptId);
    set("SL0000", QStringLiteral("1"));
    set("XMZT00", QStringLiteral("0"));
    set("XGBZ00", QStringLiteral("2"));
    set("ZSDYMC", QString());
    set("TSBSMC", QString());
    set("BH0000", specialCode);
    set("MC0000", specialName);
    // Fills in a diagnosis only where the line has none, so one already chosen is kept. The first
    // western diagnosis of kind "3" wins, then the first western one, and a tcm diagnosis is used
    // when there is no western one. With western kinds "1" and "3" the second is taken.
    if (m_params.YS_XMZDSFMRBLZD && text(row, "ZDMC00").isEmpty()) {
        const VisitDiagnoses dx = LoadVisitDiagnoses(m_db, visit.GHID00);
        const VisitDiagnosis* pick = nullptr;
        if (dx.western.empty()) {
            if (!dx.tcm.empty())
                pick = &dx.tcm.front();
        } else {
            pick = &dx.western.front();
            for (const VisitDiagnosis& w : dx.western)
                if (w.kind == QLatin1String("3")) {
                    pick = &w;
                    break;
                }
        }
        if (pick) {
            set("ZDMC00", pick->name);
            set("ZDID00", pick->code);
        }
    }
    if (WsParams.MZYS_ZLDSFXSSM == Yn::Yes && known)
        set("JCQZYSX", d.text(1));
    const ExecDepartment dept = executionDepartment(deptRow, item.ZLXMID, visit);
    set("YJKSBH", dept.id);
    set("BMMC", dept.name);
    // For this fee class a costly item is still chosen and the doctor just gets a notice. An
    // amount equal to the limit raises none: with a limit of 200, 200 passes silently and 201 is
    // told. A limit of 0 or less turns the notice off.
    if (visit.FBBH00.trimmed() == QLatin1String("11")) {
        const double limit = m_params.ExamApprovalLimit;
        const double amount = item.SFJE00.trimmed().toDouble();
        if (limit > 0 && amount > limit)
            out.notice =
                QStringLiteral("该项检查费用超过") + m_params.ExamApprovalLimitText + QStringLiteral("元，需审批");
    }
    return out;
}

// The callers read these columns by position: ChooseItem takes 0 and 1, departmentRowOf takes 2 to
// 4. A change to the select list has to be carried into both. The left join keeps the item's row
// when it has no fixed department.
DbResult OtherItems::readItemRow(const QString& ZLXMID)
{
    return m_db.exec({QStringLiteral("select a.SQDID0, a.JCQZYSX, a.DLKSZX, a.ZXKS00, b.BMMC00 from BM_ZLZD00 a "
                                     "left join bm_bmbm00 b on a.ZXKS00=b.BMBH00 where a.ZLXMID=?"),
                      {ZLXMID.trimmed()}});
}

OtherItems::ItemDepartmentRow OtherItems::departmentRowOf(const DbResult& q)
{
    return {q.text(2).trimmed(), q.text(3).trimmed(), q.text(4).trimmed()};
}

// Answers the same question as ChooseItem does for its line, but reads the item row itself;
// ChooseItem passes on the row it already holds and saves that query.
ExecDepartment OtherItems::GetItemExecutionDepartment(const QString& ZLXMID, const RequestVisit& visit)
{
    auto q = readItemRow(ZLXMID);
    return executionDepartment(q.next() ? departmentRowOf(q) : ItemDepartmentRow{}, ZLXMID, visit);
}

// Tries the sources in a fixed order and stops at the first that answers: the login department
// when the item is marked "Y", the item's fixed department, the departments receiving it from the
// login department, those executing it at all, and at last the login department. The result
// therefore has an id and at least one candidate in each case.
ExecDepartment OtherItems::executionDepartment(const ItemDepartmentRow& row, const QString& ZLXMID,
                                               const RequestVisit& visit)
{
    ExecDepartment out;
    const QString login = QString::number(visit.deptId);
    const QString& own = row.DLKSZX;
    const QString& fixed = row.ZXKS00;
    const QString& fixedName = row.BMMC00;
    // Puts a single department into the candidate lists too, so a caller that offers the
    // candidates needs no special case for it.
    auto one = [&](const QString& id, const QString& name) {
        out.id = id;
        out.name = name;
        out.candidateIds = {id};
        out.candidateNames = {name};
        return out;
    };
    if (own == QLatin1String("Y"))
        return one(login, visit.deptName);
    // A fixed department counts when its number is above zero; "0", like an empty value, means
    // none is set and the search goes on.
    if (!fixed.isEmpty() && fixed.toDouble() > 0)
        return one(fixed, fixedName);
    // True sorts before false under desc, so the login department comes first, then departments of
    // the same hospital, then the order of KSXMID. The first row becomes the proposal below, which
    // makes this ordering the actual choice.
    auto r = m_db.exec({QStringLiteral("select BMBH00, BMMC00 from VW_YS_YJJSKS where SQXMKS=? and ZLXMID=? "
                                       "order by (BMBH00=SQXMKS) desc, (COALESCE(YYID00,'')=?) desc, KSXMID"),
                        {login, ZLXMID.trimmed(), visit.deptHospitalId}});
    while (r.next()) {
        out.candidateIds << r.text(0).trimmed();
        out.candidateNames << r.text(1).trimmed();
    }
    if (out.candidateIds.isEmpty()) {
        // Reached when no department receives the item from the login department. The ordering
        // gains one step: after the login department and the same hospital come departments of
        // hospitals in the same group (YYFZ00), ahead of the others.
        auto e = m_db.exec(
            {QStringLiteral("select BMBH00, BMMC00 from VW_YS_YJZXKS where ZLXMID=? "
                            "order by (BMBH00=?) desc, (COALESCE(YYID00,'')=?) desc, "
                            "(COALESCE(YYFZ00,'')=COALESCE((select YYFZ00 from XT_YYXX00 where YYID00=?),'')) "
                            "desc, KSXMID"),
             {ZLXMID.trimmed(), login, visit.deptHospitalId, visit.deptHospitalId}});
        while (e.next()) {
            out.candidateIds << e.text(0).trimmed();
            out.candidateNames << e.text(1).trimmed();
        }
    }
    if (out.candidateIds.isEmpty())
        return one(login, visit.deptName);
    out.id = out.candidateIds.first();
    out.name = out.candidateNames.first();
    return out;
}

// Describes the lookup as table, condition, bound values and sort column, and leaves running it to
// the caller. The values must stand in the order of the question marks. An item not marked "Y"
// gets the plain view of receiving or executing departments; a marked one is looked up in
// BM_BMBM00 with the filter below, with the login department added if withLoginDept asks for it.
LookupSource OtherItems::DepartmentLookup(const QString& ZLXMID, const RequestVisit& visit, bool withLoginDept)
{
    const QString item = ZLXMID.trimmed();
    const QString login = QString::number(visit.deptId);
    const QString ownDept = SelectOneValue(m_db, QStringLiteral("select DLKSZX from bm_zlzd00 where ZLXMID=?"), {item});
    const bool own = ownDept.trimmed() == QLatin1String("Y");
    // Uses columns of BM_BMBM00 and is appended for that table alone; the sources that are views
    // go without it.
    const QString departments = QStringLiteral(" and ((BMXZ00='1') or(BMXZ00='5')) and CZBZ00<>'2' and FLAG00='1'");
    auto receiving =
        m_db.exec({QStringLiteral("select 1 from VW_XT_XMFWFX where SQXMKS=? and ZLXMID=? limit 1"), {login, item}});
    if (receiving.next()) {
        if (!own)
            return {QStringLiteral("VW_YS_YJJSKS"),
                    QStringLiteral("SQXMKS=? and ZLXMID=?"),
                    {login, item},
                    QStringLiteral("KSXMID")};
        // The login department is bound twice: first as a department to offer, then as the
        // requesting department of the subquery.
        if (withLoginDept)
            return {QStringLiteral("BM_BMBM00"),
                    QStringLiteral(
                        "(BMBH00=? or BMBH00 in (select BMBH00 from VW_YS_YJJSKS where SQXMKS=? and ZLXMID=?))") +
                        departments,
                    {login, login, item},
                    QStringLiteral("BMBH00")};
        return {QStringLiteral("BM_BMBM00"),
                QStringLiteral("BMBH00 in (select BMBH00 from VW_XT_XMFWFX where SQXMKS=? and ZLXMID=?)") + departments,
                {login, item},
                QStringLiteral("BMBH00")};
    }
    auto executing = m_db.exec({QStringLiteral("select 1 from VW_YS_YJZXKS where ZLXMID=? limit 1"), {item}});
    // With neither receiving nor executing departments the login department is all that is
    // offered, whatever withLoginDept says. This agrees with the last resort of
    // executionDepartment.
    if (!executing.next())
        return {
            QStringLiteral("BM_BMBM00"), QStringLiteral("BMBH00=?") + departments, {login}, QStringLiteral("BMBH00")};
    if (!own)
        return {QStringLiteral("VW_YS_YJZXKS"), QStringLiteral("ZLXMID=?"), {item}, QStringLiteral("KSXMID")};
    if (withLoginDept)
        return {QStringLiteral("BM_BMBM00"),
                QStringLiteral("(BMBH00=? or BMBH00 in (select BMBH00 from VW_YS_YJZXKS where ZLXMID=?))") +
                    departments,
                {login, item},
                QStringLiteral("BMBH00")};
    return {QStringLiteral("BM_BMBM00"),
            QStringLiteral("BMBH00 in (select BMBH00 from VW_YS_YJZXKS where ZLXMID=?)") + departments,
            {item},
            QStringLiteral("BMBH00")};
}

// The history flag switches two things together: the phrase kind ("2" or "1") and the catalogue
// column that names the item's phrase class. They have to stay paired, or phrases of one kind
// would be searched with the class of the other.
LookupSource OtherItems::PhraseLookup(const QString& ZLXMID, const RequestVisit& visit, bool history)
{
    const QString kind = history ? QStringLiteral("2") : QStringLiteral("1");
    const QString classId = SelectOneValue(m_db,
                                           history ? QStringLiteral("select BSLBID from bm_zlzd00 where ZLXMID=?")
                                                   : QStringLiteral("select ZSLBID from bm_zlzd00 where ZLXMID=?"),
                                           {ZLXMID.trimmed()})
                                .trimmed();
    const QString dept = QString::number(visit.deptId);
    // Without a class, empty or "-1", the department's own phrases remain; with one, phrases of
    // the class or of the department are offered.
    if (classId.isEmpty() || classId == QLatin1String("-1"))
        return {QStringLiteral("VW_YS_YXZSBS"), QStringLiteral("(LB0000=? and SYKS00=?)"), {kind, dept}, {}};
    return {QStringLiteral("VW_YS_YXZSBS"),
            QStringLiteral("(LB0000=? and (LBID00=? or SYKS00=?))"),
            {kind, classId, dept},
            {}};
}

LookupSource OtherItems::SpecialDiseaseLookup(const RequestVisit& visit)
{
    // A visit without ybzxlb gets a condition that is false for each row, so the lookup opens
    // empty instead of listing every special disease.
    if (visit.ybzxlb.trimmed().isEmpty())
        return {QStringLiteral("BM_TSBZB0"), QStringLiteral("1=2"), {}, QStringLiteral("PXZD00")};
    return {
        QStringLiteral("BM_TSBZB0"), QStringLiteral("ybzxlb=?"), {visit.ybzxlb.trimmed()}, QStringLiteral("PXZD00")};
}

QString OtherItems::FieldLabel(const QString& field)
{
    // Covers the six fields CheckRequestGridLines requires. A field added there but not here would
    // show its column code in the message, since an unknown field is returned as it is.
    static const QHash<QString, QString> labels = {
        {QStringLiteral("ZLXMJC"), QStringLiteral("诊疗项目名称")}, {QStringLiteral("SL0000"), QStringLiteral("数量")},
        {QStringLiteral("BMMC"), QStringLiteral("医技科室")},       {QStringLiteral("JZBZ00"), QStringLiteral("急诊")},
        {QStringLiteral("DCBZ00"), QStringLiteral("带出类别")},     {QStringLiteral("XMZT00"), QStringLiteral("状态")},
    };
    return labels.value(field, field);
}

RequestLineProblem OtherItems::CheckRequestGridLines(const RequestVisit& visit)
{
    const int rows = m_open->rowCount();
    // Drops an unused last line before checking. Of the 17 columns a fresh line fills three or
    // four (urgency, origin, state, perhaps the special disease), so 13 or more are blank and it
    // goes. Choosing an item also fills name, quantity, unit, department and amount, which brings
    // the blanks under the limit, and the line stays to be checked.
    if (rows > 0) {
        int blank = 0;
        for (const CachedRowsModel::Column& c : m_open->columns())
            if (otherBlank(m_open->text(rows - 1, c.field)))
                ++blank;
        if (blank > 10)
            m_open->deleteRow(rows - 1);
    }
    // Stops at the first empty required field and returns its row and field, so the page can lead
    // there. Lines before it already have the visit's ids written in; this is harmless to a
    // repeated check, which writes the same values. An empty message means that no problem was
    // found.
    for (int row = 0; row < m_open->rowCount(); ++row) {
        for (const char* f : {"ZLXMJC", "SL0000", "BMMC", "JZBZ00", "DCBZ00", "XMZT00"}) {
            const QString field = QString::fromLatin1(f);
            if (otherBlank(m_open->text(row, field)))
                return {row, field, FieldLabel(field) + QStringLiteral("不能为空!")};
        }
        if (text(row, "ZYHGHH").isEmpty())
            m_open->setValue(row, QStringLiteral("ZYHGHH"), visit.GHH000.trimmed());
        m_open->setValue(row, QStringLiteral("ZYGHID"), visit.GHID00.toDb());
    }
    return {};
}

bool OtherItems::LineNeedsPricing(int row, int doctor)
{
    return RequestNeedsPricing(m_db, text(row, "KDYS00"), text(row, "XMZT00"), text(row, "ZJE000"), text(row, "ZLXMID"),
                               doctor);
}

// ---- the save -----------------------------------------------------------------------------

void ApplyRequestRestriction(DbSession& db, TStoredProc& proc, DbId GHID00, const QString& YJDJH0, const QString& about,
                             const QString& caption, QStringList& notices, const SaveAnswers& answers)
{
    // Shows no box itself. Codes 1 and 3 add a notice that is told later and let the save go on,
    // code 2 stops it by throwing, code 4 puts the question to the answers object, and any other
    // code passes. A database error also becomes a SaveStopped, so callers have one way out to
    // handle.
    RestrictionAnswer a;
    try {
        a = AskRequestRestriction(db, proc, GHID00, YJDJH0);
    } catch (const DbError& e) {
        throw SaveStopped(SaveStop::database(caption, e));
    }
    switch (a.code) {
    case 1:
    case 3:
        notices << a.text;
        return;
    case 2:
        throw SaveStopped(SaveStop::error(QStringLiteral("错误：") + a.text));
    case 4:
        answers.ConfirmAbout(about, a.text, QStringLiteral("询问"));
        return;
    default:
        return;
    }
}

void CheckVisitRequestRestriction(DbSession& db, TStoredProc& proc, DbId GHID00, const QString& caption,
                                  QStringList& notices, const SaveAnswers& answers)
{
    // Number "0" asks about the visit instead of one request, and "visit" keeps its question apart
    // from those of the single lines.
    ApplyRequestRestriction(db, proc, GHID00, QStringLiteral("0"), QStringLiteral("visit"), caption, notices, answers);
}

OtherItemsSave::OtherItemsSave(OtherItems& items, RequestProcs& procs) : m_items(items), m_procs(procs) {}

namespace {
// The numbers of the lines whose requests the check reads.
QStringList requestNumbers(const OtherItems& items)
{
    // The numbers come in row order, and CheckBeforeSave compares two such lists as a whole, so
    // the order must stay the same from call to call.
    QStringList numbers;
    for (int row = 0; row < items.open().rowCount(); ++row)
        if (!items.text(row, "YJDJH0").isEmpty())
            numbers << items.text(row, "YJDJH0");
    return numbers;
}
}  // namespace

// Puts the question about charged requests ahead of the check, which can then use the answer. With
// a quoted line in the grid, or no number at all, nothing is asked and the check makes its own
// query.
void OtherItemsSave::AskChargedBeforeCheck()
{
    // Dropped first, so that an early return below cannot leave the answer of a former call in
    // place.
    m_askedCharged.reset();
    const CachedRowsModel& m = m_items.open();
    // A quoted line gets its number in the check: the numbers are not known before it.
    for (int row = 0; row < m.rowCount(); ++row)
        if (m_items.text(row, "YJMXZT") != QLatin1String("0") && !m_items.text(row, "YJMXZT").isEmpty())
            return;
    QStringList numbers = requestNumbers(m_items);
    if (numbers.isEmpty())
        return;
    DbResult read = AskChargedRequests(m_items.db(), numbers);
    m_askedCharged = AskedCharged{std::move(numbers), std::move(read)};
}

// Numbers the quoted lines, refuses when a request is already charged, then checks the required
// fields. The numbering has to come first because the charged query works on the numbers. Each
// refusal has been shown by the time false is returned.
bool OtherItemsSave::CheckBeforeSave(const RequestVisit& visit, const QString& caption)
{
    CachedRowsModel& m = m_items.open();
    DbSession& db = m_items.db();
    // What was asked before the checks serves this check only.
    std::optional<AskedCharged> asked = std::exchange(m_askedCharged, std::nullopt);
    try {
        for (int row = 0; row < m.rowCount(); ++row) {
            // "0" or empty means the line is already a request of its own; any other value marks a
            // quoted line, still to be numbered.
            if (m_items.text(row, "YJMXZT") == QLatin1String("0") || m_items.text(row, "YJMXZT").isEmpty())
                continue;
            // Turns a quoted line into a new request of the current doctor, with its own number,
            // state "0" and XGBZ00 "2" so that it gets detail items and a price. Setting YJMXZT to
            // "0" keeps a second check from giving it another number.
            auto set = [&](const char* f, const QVariant& v) { m.setValue(row, QString::fromLatin1(f), v); };
            set("YJMXZT", QStringLiteral("0"));
            set("YJDJH0", NewRequestNumber(db));
            set("JZBZ00", QStringLiteral("N"));
            set("ZYGHID", visit.GHID00.toDb());
            set("KDYS00", QString::number(visit.doctorId));
            set("KDYSXM", visit.doctorName);
            set("KDKSBH", QString::number(visit.deptId));
            set("YSSZKS", visit.homeDeptId);
            set("LRXM00", visit.doctorName);
            set("XMZT00", QStringLiteral("0"));
            set("XGBZ00", QStringLiteral("2"));
        }
        const QStringList numbers = requestNumbers(m_items);
        // The answer asked before the checks, while it was asked for these numbers.
        const QStringList charged =
            asked && asked->numbers == numbers ? ChargedRequestsOf(asked->read) : ChargedRequests(db, numbers);
        // One charged request blocks the whole save, not just its own line.
        if (!charged.isEmpty()) {
            ShowWarning(QStringLiteral("部分项目已收费无法保存!"));
            return false;
        }
    } catch (const DbError& e) {
        ShowDBError(caption, e);
        return false;
    }
    const RequestLineProblem problem = m_items.CheckRequestGridLines(visit);
    if (!problem.message.isEmpty()) {
        ShowWarning(problem.message);
        return false;
    }
    return true;
}

void OtherItemsSave::Write(const RequestVisit& visit, const QString& caption, const SaveAnswers& answers)
{
    CachedRowsModel& m = m_items.open();
    DbSession& db = m_items.db();
    // The lists are emptied at the start so that a second attempt after a stopped save does not
    // repeat the notices and numbers of the first.
    m_pricingList.clear();
    m_notices.clear();
    m_pricingErrors.clear();
    m_written.clear();
    m_formCandidates.clear();
    m_ownDepartment = false;
    const QString login = QString::number(visit.deptId);

    // The page's rows must still be open: a request the charging desk took meanwhile is
    // neither overwritten nor deleted.
    QStringList numbers;
    // A deleted line is no longer among the grid's rows, so its number has to come from the
    // pending change. The original number is used because that is what the database row still has.
    // Inserted lines have no original and are added from the grid below.
    const QList<CachedRowsModel::Change> changes = m.pendingChanges();
    for (const CachedRowsModel::Change& c : changes)
        if (c.kind != CachedRowsModel::Change::Insert)
            numbers << c.original.value(QStringLiteral("YJDJH0")).toString().trimmed();
    for (int row = 0; row < m.rowCount(); ++row)
        numbers << m_items.text(row, "YJDJH0");
    try {
        // Locking comes before the first write, and the state is judged on the locked rows, so the
        // decision still holds when the statements below run.
        for (const LockedRequest& r : LockRequests(db, numbers))
            if (!IsOpenRequestState(r.XMZT00))
                throw SaveStopped(SaveStop::warning(QStringLiteral("部分项目已收费无法保存!")));
    } catch (const DbError& e) {
        throw SaveStopped(SaveStop::database(caption, e));
    }

    // A changed line is priced again from its item: it is requested ("0") until priced.
    for (int row = 0; row < m.rowCount(); ++row)
        if (m_items.text(row, "XGBZ00") != QLatin1String("0") && m_items.text(row, "XGBZ00") != QString())
            m.setValue(row, QStringLiteral("XMZT00"), QStringLiteral("0"));

    try {
        // The changes are fetched anew because the loop above has just set states to "0"; the list
        // taken before the locking would still have the old values.
        for (const CachedRowsModel::Change& c : m.pendingChanges()) {
            auto v = [&](const char* f) { return c.values.value(QString::fromLatin1(f)); };
            if (c.kind == CachedRowsModel::Change::Delete) {
                // Deletes by the original number and moves on, so a deleted line does not take
                // part in the department test at the end of the loop.
                DeleteRequestRows(db, c.original.value(QStringLiteral("YJDJH0")).toString());
                continue;
            }
            // These 29 values open both statements in the same order; the update then adds the new
            // and the original number, the insert the number and ZYHGHH. A new column has to go
            // into this list and both column lists at one position. JCQZYSX is stored in JCQZY0.
            // The amount is not among them: what the grid shows is not written from here.
            const QVariantList values{v("YJFZH0"), v("BRID00"), v("ZYGHID"), v("MZZYBZ"),  v("ZLXMID"), v("ZLXMJC"),
                                      v("DW0000"), v("SL0000"), v("YJKSBH"), v("KDYS00"),  v("KDYSXM"), v("KDKSBH"),
                                      v("YSSZKS"), v("LRXM00"), v("JZBZ00"), v("BWMC00"),  v("ZDID00"), v("ZDMC00"),
                                      v("XMZT00"), v("YZCFID"), v("DCBZ00"), v("JCQZYSX"), v("MC0000"), v("BH0000"),
                                      v("ZSDYMC"), v("TSBSMC"), v("BZ0000"), v("BBID00"),  v("BWBH00")};
            if (c.kind == CachedRowsModel::Change::Modify) {
                QVariantList u = values;
                u << v("YJDJH0") << c.original.value(QStringLiteral("YJDJH0"));
                db.exec(
                    {QStringLiteral("update YJ_YW0000 set YJFZH0=?, BRID00=?, ZYGHID=?, MZZYBZ=?, ZLXMID=?, "
                                    "ZLXMJC=?, DW0000=?, SL0000=?, YJKSBH=?, KDYS00=?, KDYSXM=?, KDKSBH=?, YSSZKS=?, "
                                    "LRXM00=?, JZBZ00=?, BWMC00=?, ZDID00=?, ZDMC00=?, XMZT00=?, YZCFID=?, "
                                    "DCBZ00=?, JCQZY0=?, MC0000=?, BH0000=?, ZSDYMC=?, TSBSMC=?, BZ0000=?, "
                                    "BBID00=?, BWBH00=?, YJDJH0=?, KDRQ00=to_char(localtimestamp,'YYYYMMDD'), "
                                    "KDSJ00=to_char(localtimestamp,'HH24:MI:SS') where YJDJH0=?"),
                     u});
            } else {
                QVariantList i = values;
                i << v("YJDJH0") << v("ZYHGHH");
                db.exec(
                    {QStringLiteral("insert into YJ_YW0000 (YJFZH0, BRID00, ZYGHID, MZZYBZ, ZLXMID, ZLXMJC, DW0000, "
                                    "SL0000, YJKSBH, KDYS00, KDYSXM, KDKSBH, YSSZKS, LRXM00, JZBZ00, BWMC00, ZDID00, "
                                    "ZDMC00, XMZT00, YZCFID, DCBZ00, JCQZY0, MC0000, BH0000, ZSDYMC, TSBSMC, BZ0000, "
                                    "BBID00, BWBH00, YJDJH0, ZYHGHH, KDRQ00, KDSJ00) values (?, ?, ?, ?, ?, ?, ?, "
                                    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                    "to_char(localtimestamp,'YYYYMMDD'), to_char(localtimestamp,'HH24:MI:SS'))"),
                     i});
            }
            // Set when at least one inserted or modified line is executed by the login department.
            if (v("YJKSBH").toString().trimmed() == login)
                m_ownDepartment = true;
        }
    } catch (const DbError& e) {
        throw SaveStopped(SaveStop::detailBox(QStringLiteral("保存数据出错!"), QStringLiteral("诊疗项目保存出错!"), e));
    }

    try {
        for (int row = 0; row < m.rowCount(); ++row) {
            // Detail items depend on the item alone, so a line with a changed quantity ("1") keeps
            // the ones it has.
            if (m_items.text(row, "XGBZ00") != QLatin1String("2"))
                continue;
            const QString no = m_items.text(row, "YJDJH0");
            // Deleting first lets the same statements serve a new line and one whose item was
            // replaced: no details of the former item remain and none are doubled.
            db.exec({QStringLiteral("Delete from YJ_YWMX00 where YJDJH0=?"), {no}});
            db.exec({QStringLiteral("insert into YJ_YWMX00 (YJDJH0,ZLXMID,XMMC00,JGDW00,CKZ000) SELECT ?,ZXMID0,ZLXMJC,"
                                    "JGDW00,CKZ000 FROM VW_YS_YWMXXM WHERE GDXMBZ='Y' and SJXMID=? order by ZXMBH0"),
                     {no, m_items.text(row, "ZLXMID")}});
        }
    } catch (const DbError& e) {
        throw SaveStopped(SaveStop::detailBox(QStringLiteral("保存数据出错!"), QStringLiteral("项目明细保存出错!"), e));
    }

    // Runs after the rows and their details have all been written, because the procedures here are
    // given just a request number and work on what is stored under it.
    for (int row = 0; row < m.rowCount(); ++row) {
        const QString no = m_items.text(row, "YJDJH0");
        m_written << no;
        try {
            if (m_items.params().YS_JCSSZLDBCHSFZDTCGJCK.trimmed() == QLatin1String("Y") &&
                m_items.LineNeedsPricing(row, visit.doctorId))
                m_pricingList << no;
        } catch (const DbError& e) {
            throw SaveStopped(SaveStop::database(caption, e));
        }
        // Any line not marked "0" is priced. An unchanged line takes the other branch, where just
        // its special disease is passed on, so its price is left alone.
        if (m_items.text(row, "XGBZ00") != QLatin1String("0")) {
            TStoredProc& p = m_procs.SP_YS_YJ_YWJJ00;
            p.setParam(QStringLiteral("PYJDJH0"), no);
            p.setParam(QStringLiteral("PCXJJ00"), 1);
            p.setParam(QStringLiteral("AD_CZY000"), visit.doctorId);
            p.setParam(QStringLiteral("AS_CZYXM0"), visit.doctorName);
            p.setParam(QStringLiteral("AD_CZYKS0"), visit.deptId);
            p.setParam(QStringLiteral("AD_BRID00"), visit.BRID00.toString());
            p.setParam(QStringLiteral("AS_MZH000"), visit.GHH000.trimmed());
            p.setParam(QStringLiteral("AD_MZID00"), visit.GHID00.toString());
            p.setParam(QStringLiteral("PBH0000"), m_items.text(row, "BH0000"));
            // Its failure is tolerated: it runs apart from the save's one flight, under a
            // savepoint of its own, so that it undoes only itself (what was queued before it
            // goes first, outside the catch: its failure is not tolerated).
            DbSession::Apart apart(db);
            try {
                p.ExecProc(db);
            } catch (const DbError& e) {
                // A pricing error does not stop the save; it is told afterwards.
                if (m_items.params().YS_BCHZJJZ == YesNoM::Yes && !IsInsuranceFeeClass(visit.FBBH00))
                    m_pricingErrors << e.text();
            }
        } else {
            TStoredProc& p = m_procs.SP_YS_UPDTSBZ;
            p.setParam(QStringLiteral("PYJDJH0"), no);
            p.setParam(QStringLiteral("PBH0000"), m_items.text(row, "BH0000"));
            p.setParam(QStringLiteral("PBRID00"), visit.BRID00.toString());
            DbSession::Apart apart(db);  // tolerated, as the pricing above
            try {
                p.ExecProc(db);
            } catch (const DbError&) {
                // The special disease of an unchanged line is kept as it was.
            }
        }
        // The row number in the key gives each line its own question: the answer for "other
        // items:0" is not taken for "other items:1". A refusal thrown here ends the save even
        // though the rows are already written, and the caller must roll its unit back.
        ApplyRequestRestriction(db, m_procs.SP_YS_YJTSXZ, visit.GHID00, no, QStringLiteral("other items:%1").arg(row),
                                caption, m_notices, answers);
        // Collects requests whose item has a form (SQDID0 above 0) while no form is attached yet.
        if (m_items.text(row, "SQDID0").toDouble() > 0 && m_items.text(row, "SQID00").isEmpty())
            m_formCandidates << no;
    }
}

// To be called once the unit is committed. Accepting the grid's changes earlier would lose them if
// the commit failed, since a repeated save finds its work in pendingChanges. The collected texts
// are shown here, when no lock waits for the doctor to close a box.
void OtherItemsSave::AfterCommit()
{
    m_items.open().commitUpdates();
    for (const QString& text : m_notices)
        ShowWarning(text);
    for (const QString& error : m_pricingErrors)
        ShowDBError(QStringLiteral("计价错误"), error);
    m_notices.clear();
    m_pricingErrors.clear();
}

// ---- deletions ------------------------------------------------------------------------------

namespace {

// How the deletion of one request ended.
struct DeleteOutcome {
    // DetailFailed and MainFailed differ just in the step that broke and the text shown; neither
    // has committed.
    enum Kind { Deleted, Refused, DetailFailed, MainFailed } kind = Deleted;
    QString refusal;  // Refused: the change check's text
};

// One request off the page in a unit of its own: its form when unshared, its detail items,
// price lines and row, the other lines priced again when it was grouped. Decided under the
// request's lock, so a request the desk charged meanwhile is refused and stays.
DeleteOutcome deleteOneRequest(OtherItems& items, RequestProcs& procs, int row)
{
    DbSession& db = items.db();
    const QString no = items.text(row, "YJDJH0");
    // Taken from the grid line, which stays in place during the deletion; it decides whether the
    // other lines are priced again.
    const bool grouped = !items.text(row, "YJFZH0").isEmpty();
    UnitOfWork work(db);
    try {
        // An empty result means that the request has no stored row, as with a line not saved yet.
        // The change check is then skipped and the deletes find nothing to remove.
        if (!LockRequests(db, {no}).empty()) {
            const QString refusal = RequestChangeRefusal(db, no, 0);
            if (!refusal.isEmpty()) {
                // Ends the unit, and with it the lock, before the refusal is returned, so the box
                // shown afterwards does not hold up the charging desk.
                work.rollback();
                return {DeleteOutcome::Refused, refusal};
            }
        }
        db.exec({QStringLiteral("delete from YJ_YWMX00 where YJDJH0=?"), {no}});
    } catch (const DbError&) {
        return {DeleteOutcome::DetailFailed, {}};
    }
    try {
        DeleteRequestRows(db, no);
        // Prices every other stored line of the grid again, not just those with the same group
        // number. Lines still marked as inserted are passed over because the database has no row
        // to price. An error in one of them fails the deletion as a whole.
        if (grouped)
            for (int r = 0; r < items.open().rowCount(); ++r) {
                const QString other = items.text(r, "YJDJH0");
                if (r == row || other.isEmpty() || items.open().state(r) == CachedRowsModel::Inserted)
                    continue;
                procs.SP_YJ_YWJJ00.setParam(QStringLiteral("PYJDJH0"), other);
                procs.SP_YJ_YWJJ00.setParam(QStringLiteral("PCXJJ00"), 1);
                procs.SP_YJ_YWJJ00.ExecProc(db);
            }
        // The commit lies inside the try, so a failure at this last step is reported as MainFailed
        // like the statements before it.
        work.commit();
    } catch (const DbError&) {
        return {DeleteOutcome::MainFailed, {}};
    }
    return {};
}

// Tells how a deletion ended (Name prefixes the texts of a line among several); true when
// the request went.
bool showDeleteOutcome(const DeleteOutcome& o, const QString& name)
{
    switch (o.kind) {
    case DeleteOutcome::Deleted:
        return true;
    case DeleteOutcome::Refused:
        ShowError(o.refusal);
        return false;
    case DeleteOutcome::DetailFailed:
        ShowWarning(name + QStringLiteral("项目明细删除出错！"));
        return false;
    case DeleteOutcome::MainFailed:
        ShowError(name + QStringLiteral("业务主表删除出错!"));
        return false;
    }
    return false;
}

}  // namespace

// Does not take the lines out of the grid: true says that at least one request is gone from the
// database, and the caller has to load again. One row is handled with its own question and texts;
// several share one question, and their messages are prefixed with the item's name.
bool DeleteOtherItemRequests(OtherItems& items, RequestProcs& procs, const RequestVisit& visit, const QList<int>& rows)
{
    if (rows.isEmpty())
        return false;
    const QString doctor = QString::number(visit.doctorId);
    if (rows.size() == 1) {
        const int row = rows.first();
        // Stricter than LineEditable: a line without an ordering doctor does not count as the
        // doctor's own here.
        if (items.text(row, "KDYS00") != doctor) {
            ShowWarning(QStringLiteral("该项目非本医师的申请项目，无权进行删除操作！"));
            return false;
        }
        if (!AskYesNo(QStringLiteral("真的要删除吗?"), QStringLiteral("询问")))
            return false;
        // Tells a refusal before a unit is opened. deleteOneRequest checks again under the lock,
        // because the request may be charged between the two.
        if (!CheckRequestChangeAllowed(items.db(), items.text(row, "YJDJH0"), 0))
            return false;
        return showDeleteOutcome(deleteOneRequest(items, procs, row), {});
    }
    if (!AskYesNo(QStringLiteral("真的要删除所选的项目吗?"), QStringLiteral("询问")))
        return false;
    bool any = false;
    // A line that is refused or fails is told and skipped, and the others still go, since each
    // deletion has its own unit. The row indexes stay valid throughout because the grid itself is
    // not changed.
    for (int row : rows) {
        const QString name = u'"' + items.text(row, "ZLXMJC") + u'"';
        if (items.text(row, "KDYS00") != doctor) {
            ShowWarning(name + QStringLiteral("非本医师的申请项目，无权进行删除操作！"));
            continue;
        }
        if (!CheckRequestChangeAllowed(items.db(), items.text(row, "YJDJH0"), 0))
            continue;
        if (showDeleteOutcome(deleteOneRequest(items, procs, row), name))
            any = true;
    }
    return any;
}

// Takes no selection and asks nothing: it walks the whole open grid and deletes the doctor's own
// lines that are still in an open state. It does so only when both parameters are Yes and the
// visit is not of an insurance fee class.
void DeleteSelectedRequests(OtherItems& items, RequestProcs& procs, const RequestVisit& visit)
{
    if (items.params().YS_FYZLDSFZJJZ != YesNoM::Yes || items.params().YS_BCHZJJZ != YesNoM::Yes ||
        IsInsuranceFeeClass(visit.FBBH00) || items.open().rowCount() == 0)
        return;
    const QString doctor = QString::number(visit.doctorId);
    for (int row = 0; row < items.open().rowCount(); ++row) {
        if (items.text(row, "KDYS00") != doctor || !IsOpenRequestState(items.text(row, "XMZT00")))
            continue;
        // The result is not needed: a failure has been shown, and the next line is tried in any
        // case.
        showDeleteOutcome(deleteOneRequest(items, procs, row), u'"' + items.text(row, "ZLXMJC") + u'"');
    }
    // Loading after the loop, not inside it, keeps the row numbers steady while lines are deleted.
    // It runs even if nothing was deleted, and the grid then shows what the database holds.
    try {
        items.Load(visit);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
}
