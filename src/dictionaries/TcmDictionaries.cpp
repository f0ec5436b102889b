/*
 * Six dictionary windows run on one shared class and differ only in a constant settings record
 * each. A window's constructor fetches its record and hands it to TcmDictWindow, which keeps a
 * reference and builds its titles, grid and optional lookup from it. The overrides then turn the
 * same record into the table description, query, columns and messages that the base window asks
 * for. New rows get their starting values from two switches in the record, so the field list,
 * query and switches of a record have to agree with one another.
 */
#include "dictionaries/TcmDictionaries.h"

#include "login/Session.h"
#include "widgets/DictGrid.h"
#include "widgets/InputEditBDE.h"

namespace {

// The one code-keyed dictionary here that also has a lookup. ICD100 is saved but has no grid
// column of its own; the grid shows XYJBMC, the name joined from XT_ICD900, and the lookup fills
// both.
const TcmSettings& tcmDiseases()
{
    // A function-local static is built on the first call and lives until the program ends, which
    // the window relies on because it stores only a reference. The values are matched to the
    // members of TcmSettings by position, so they must stay in the declared order. The left join
    // keeps diseases whose ICD100 is empty or has no match; an inner join would drop them from the
    // grid.
    static const TcmSettings s{
        "frmYs_Zyjbzdwh",
        "中医疾病编码字典维护",
        "DBGridEhZyjbzd",
        "BM_ZYJB00",
        "JBBH00",
        {"JBMC00", "PYSM00", "WBSM00", "SYBZ00", "LBBZ00", "ICD100", "PXH000"},
        "select rtrim(a.JBBH00) as JBBH00,a.JBMC00,rtrim(a.PYSM00) as PYSM00,rtrim(a.WBSM00) as "
        "WBSM00,a.SYBZ00,a.LBBZ00,"
        "rtrim(a.ICD100) as ICD100,a.PXH000,b.JBMC00 as XYJBMC from BM_ZYJB00 a left join XT_ICD900 b "
        "on b.ICD900=rtrim(a.ICD100) order by a.JBBH00",
        {{"JBBH00", "疾病代码", TcmColumn::Text, 16},
         {"JBMC00", "中医疾病名称", TcmColumn::Text, 60},
         {"PYSM00", "拼音码", TcmColumn::Text, 10},
         {"WBSM00", "五笔码", TcmColumn::Text, 10},
         {"LBBZ00", "类别", TcmColumn::Flag},
         {"SYBZ00", "有效", TcmColumn::Flag},
         {"XYJBMC", "西医疾病名称(ICD10标准)", TcmColumn::Lookup},
         {"PXH000", "排序号", TcmColumn::Text, 6}},
        "JBMC00",
        true,
        false,
        "疾病代码全院唯一，不能重复！",
        "疾病代码,中医疾病名称,是否有效,是否类别不能为空！",
        {"InpEdtIcd10", "XYJBMC", "ICD100", "XT_ICD900", "JBMC00", "ICD900", "疾病名称"}};
    return s;
}

// The alias text is the key and JBBH00 an ordinary field, so several aliases may point to one
// disease, but one alias cannot point to two. Changing which disease an alias names therefore
// leaves its key alone.
const TcmSettings& tcmDiseaseAliases()
{
    // The inner join to BM_ZYJB00 supplies the disease name and leaves out aliases whose disease
    // code has no entry there. The creator is left joined, so an alias with an empty or unmatched
    // CJRBH0 still appears, with no name in CJRXM0.
    static const TcmSettings s{"frmYs_Zyjbbmwh",
                               "中医疾病别名维护",
                               "DBGridEhZyjbbm",
                               "BM_ZYJBBM",
                               "JBBMMC",
                               {"JBBH00", "PYSM00", "WBSM00", "SYBZ00", "CJRBH0"},
                               "select a.JBBMMC,rtrim(a.JBBH00) as JBBH00,rtrim(a.PYSM00) as PYSM00,rtrim(a.WBSM00) "
                               "as WBSM00,a.SYBZ00,a.CJRBH0,"
                               "b.JBMC00,c.ZWXM00 as CJRXM0 from BM_ZYJBBM a join BM_ZYJB00 b on b.JBBH00=a.JBBH00 "
                               "left join BM_YGBM00 c on c.YGBH00=a.CJRBH0 order by a.JBBH00, a.JBBMMC",
                               {{"JBBMMC", "中医疾病别名", TcmColumn::Text, 60},
                                {"PYSM00", "拼音码", TcmColumn::Text, 10},
                                {"WBSM00", "五笔码", TcmColumn::Text, 10},
                                {"SYBZ00", "有效", TcmColumn::Flag},
                                {"JBMC00", "中医疾病名称", TcmColumn::Lookup},
                                {"CJRXM0", "创建人", TcmColumn::ReadOnly}},
                               "JBBMMC",
                               false,
                               true,
                               "中医疾病别名不能重复！",
                               "中医疾病别名,是否有效不能为空！",
                               {"InpEdtZyjb", "JBMC00", "JBBH00", "bm_zyjb00", "JBMC00", "JBBH00", "疾病名称"}};
    return s;
}

// Everything shown comes from BM_ZYZH00 itself, so no join is needed. The empty braces at the end
// leave the lookup's objectName null, which makes the constructor skip the lookup.
const TcmSettings& tcmSyndromes()
{
    static const TcmSettings s{
        "frmYs_Zyzhzdwh",
        "中医症候字典维护",
        "DBGridEhZyzhzd",
        "BM_ZYZH00",
        "ZHBH00",
        {"ZHMC00", "PYSM00", "WBSM00", "SYBZ00", "LBBZ00", "PXH000"},
        "select rtrim(ZHBH00) as ZHBH00,ZHMC00,rtrim(PYSM00) as PYSM00,rtrim(WBSM00) as WBSM00,SYBZ00,LBBZ00,PXH000 "
        "from BM_ZYZH00 order by ZHBH00",
        {{"ZHBH00", "症候代码", TcmColumn::Text, 16},
         {"ZHMC00", "中医症候名称", TcmColumn::Text, 60},
         {"PYSM00", "拼音码", TcmColumn::Text, 10},
         {"WBSM00", "五笔码", TcmColumn::Text, 10},
         {"LBBZ00", "类别", TcmColumn::Flag},
         {"SYBZ00", "有效", TcmColumn::Flag},
         {"PXH000", "排序号", TcmColumn::Text, 6}},
        "ZHMC00",
        true,
        false,
        "证候代码全院唯一，不能重复！",
        "证候代码,中医证候名称,是否有效,是否类别不能为空！",
        {}};
    return s;
}

// Sorting by ZHBH00 before the alias keeps the aliases of one syndrome together. CJRBH0 is among
// the saved fields while CJRXM0 is only joined for display, which is what the creator switch in
// this record depends on.
const TcmSettings& tcmSyndromeAliases()
{
    static const TcmSettings s{"frmYs_Zyzhbmwh",
                               "中医症候别名维护",
                               "DBGridEhZyzhbm",
                               "BM_ZYZHBM",
                               "ZHBMMC",
                               {"ZHBH00", "PYSM00", "WBSM00", "SYBZ00", "CJRBH0"},
                               "select a.ZHBMMC,rtrim(a.ZHBH00) as ZHBH00,rtrim(a.PYSM00) as PYSM00,rtrim(a.WBSM00) "
                               "as WBSM00,a.SYBZ00,a.CJRBH0,"
                               "b.ZHMC00,c.ZWXM00 as CJRXM0 from BM_ZYZHBM a join BM_ZYZH00 b on b.ZHBH00=a.ZHBH00 "
                               "left join BM_YGBM00 c on c.YGBH00=a.CJRBH0 order by a.ZHBH00, a.ZHBMMC",
                               {{"ZHBMMC", "中医症候别名", TcmColumn::Text, 60},
                                {"PYSM00", "拼音码", TcmColumn::Text, 10},
                                {"WBSM00", "五笔码", TcmColumn::Text, 10},
                                {"SYBZ00", "有效", TcmColumn::Flag},
                                {"ZHMC00", "中医症候名称", TcmColumn::Lookup},
                                {"CJRXM0", "创建人", TcmColumn::ReadOnly}},
                               "ZHBMMC",
                               false,
                               true,
                               "中医证候别名不能重复！",
                               "中医证候别名,是否有效不能为空！",
                               {"InpEdtZyzh", "ZHMC00", "ZHBH00", "bm_zyzh00", "ZHMC00", "ZHBH00", "症候名称"}};
    return s;
}

// Unlike the disease and syndrome tables, this one has no PXH000 in its fields, query or columns.
const TcmSettings& tcmMethods()
{
    static const TcmSettings s{
        "frmYs_Zyzfzdwh",
        "中医治法字典维护",
        "DBGridEhZyzfzd",
        "BM_ZYZF00",
        "ZFBH00",
        {"ZFMC00", "PYSM00", "WBSM00", "SYBZ00", "LBBZ00"},
        "select rtrim(ZFBH00) as ZFBH00,ZFMC00,rtrim(PYSM00) as PYSM00,rtrim(WBSM00) as WBSM00,SYBZ00,LBBZ00 "
        "from BM_ZYZF00 order by ZFBH00",
        {{"ZFBH00", "治法代码", TcmColumn::Text, 16},
         {"ZFMC00", "中医治法名称", TcmColumn::Text, 60},
         {"PYSM00", "拼音码", TcmColumn::Text, 10},
         {"WBSM00", "五笔码", TcmColumn::Text, 10},
         {"LBBZ00", "类别", TcmColumn::Flag},
         {"SYBZ00", "有效", TcmColumn::Flag}},
        "ZFMC00",
        true,
        false,
        "治法代码全院唯一，不能重复！",
        "治法代码,中医治法名称,是否有效,是否类别不能为空！",
        {}};
    return s;
}

// The creator switch is false here because neither the fields nor the query hold CJRBH0 or CJRXM0;
// setting it to true would make NewRecord fill columns this query does not return.
const TcmSettings& tcmMethodAliases()
{
    static const TcmSettings s{"frmYs_Zyzfbmwh",
                               "中医治法别名维护",
                               "DBGridEhZyzfbm",
                               "BM_ZYZFBM",
                               "ZFBMMC",
                               {"ZFBH00", "PYSM00", "WBSM00", "SYBZ00"},
                               "select a.ZFBMMC,rtrim(a.ZFBH00) as ZFBH00,rtrim(a.PYSM00) as PYSM00,rtrim(a.WBSM00) "
                               "as WBSM00,a.SYBZ00,b.ZFMC00 "
                               "from BM_ZYZFBM a join BM_ZYZF00 b on b.ZFBH00=a.ZFBH00 order by a.ZFBH00, a.ZFBMMC",
                               {{"ZFBMMC", "中医治法别名", TcmColumn::Text, 60},
                                {"PYSM00", "拼音码", TcmColumn::Text, 10},
                                {"WBSM00", "五笔码", TcmColumn::Text, 10},
                                {"SYBZ00", "有效", TcmColumn::Flag},
                                {"ZFMC00", "中医治法名称", TcmColumn::Lookup}},
                               "ZFBMMC",
                               false,
                               false,
                               "中医治法别名不能重复！",
                               "中医治法别名,是否有效不能为空！",
                               {"InpEdtZyzf", "ZFMC00", "ZFBH00", "bm_zyzf00", "ZFMC00", "ZFBH00", "治法名称"}};
    return s;
}

}  // namespace

// The settings must outlive the window, since only the reference is kept. It is bound before the
// body runs, so virtual calls made from the body reach the overrides below with the settings
// ready.
TcmDictWindow::TcmDictWindow(DbSession& db, const TcmSettings& settings, QWidget* parent)
    : DictStateWindow(db, parent), m_settings(settings)
{
    setObjectName(QString::fromLatin1(settings.objectName));
    // Captions, titles and messages hold Chinese text and need fromUtf8; fromLatin1 would turn
    // each byte into a character of its own. Object, table and field names are plain ASCII, so
    // fromLatin1 is enough for them.
    setWindowTitle(QString::fromUtf8(settings.caption));
    DBGridEh1->setObjectName(QString::fromLatin1(settings.gridName));
    const TcmLookup& l = settings.lookup;
    if (l.objectName) {
        TInputEditBDE* e =
            SetUpLookup(QString::fromLatin1(l.objectName), QString::fromLatin1(l.display), QString::fromLatin1(l.code));
        TQueryOption o;
        o.TableName = QString::fromLatin1(l.table);
        o.RecordNumber = 30;
        // A flat list of sixteen strings, four for each of four fields: field name, title, a
        // number and "是". Adding or dropping a single string would shift all the groups after it.
        // The name and code fields come from the settings, but PYSM00 and WBSM00 are fixed, so a
        // table used for a lookup must have both columns.
        o.FieldList = QStringList{QString::fromLatin1(l.nameField),
                                  QString::fromUtf8(l.nameTitle),
                                  QStringLiteral("200"),
                                  QStringLiteral("是"),
                                  QString::fromLatin1(l.codeField),
                                  QStringLiteral("编码"),
                                  QStringLiteral("80"),
                                  QStringLiteral("是"),
                                  QStringLiteral("PYSM00"),
                                  QStringLiteral("拼音码"),
                                  QStringLiteral("70"),
                                  QStringLiteral("是"),
                                  QStringLiteral("WBSM00"),
                                  QStringLiteral("五笔码"),
                                  QStringLiteral("70"),
                                  QStringLiteral("是")};
        o.FieldNumber = 4;
        o.InputFieldBM = QString::fromLatin1(l.codeField);
        o.InputFieldMC = QString::fromLatin1(l.nameField);
        o.InputFieldPYM = QStringLiteral("PYSM00");
        o.InputFieldWBM = QStringLiteral("WBSM00");
        e->setQueryOption(o);
    }
    SetUpGrid();
    UseGridTools({QStringLiteral("过滤(&F)"), QStringLiteral("打印(&P)"), true, true, true});
}

// The key is given apart from the other fields, and only columns of the table itself are listed.
// Joined names such as XYJBMC or CJRXM0 stay out, as they belong to other tables.
DictTable TcmDictWindow::Table() const
{
    DictTable t;
    t.table = m_settings.table;
    t.keyField = m_settings.key;
    t.fields = m_settings.fields;
    return t;
}

QString TcmDictWindow::SelectSql() const
{
    return QString::fromUtf8(m_settings.select);
}

// Columns keep the order of the settings. A kind given without a width passes on 0, as the Flag,
// Lookup and ReadOnly entries do.
QList<CachedRowsModel::Column> TcmDictWindow::Columns() const
{
    QList<CachedRowsModel::Column> cols;
    for (const TcmColumn& c : m_settings.columns) {
        CachedRowsModel::Column col;
        col.field = QString::fromLatin1(c.field);
        col.title = QString::fromUtf8(c.title);
        col.maxColumns = c.width;
        // A Lookup column is read-only although its value can change: it shows a joined name, and
        // typing over it would not alter the code that is saved. The entry is changed through the
        // lookup, which sets the code field too.
        col.readOnly = c.kind == TcmColumn::ReadOnly || c.kind == TcmColumn::Lookup;
        // The two lists pair up by position, so they must be kept in the same order: a stored "1"
        // stands for "是" and a stored "0" for "否".
        if (c.kind == TcmColumn::Flag) {
            col.pickCodes = QStringList{QStringLiteral("1"), QStringLiteral("0")};
            col.pickNames = QStringList{QStringLiteral("是"), QStringLiteral("否")};
        }
        cols << col;
    }
    return cols;
}

QString TcmDictWindow::NameField() const
{
    return QString::fromLatin1(m_settings.nameField);
}

// SYBZ00 is in all six tables and so is required everywhere. LBBZ00 exists only in the three
// code-keyed tables, which is why it depends on the category switch.
QList<DictStateWindow::RequiredColumn> TcmDictWindow::RequiredColumns() const
{
    QList<RequiredColumn> r{{QStringLiteral("SYBZ00"), QStringLiteral("是否有效必须选择！")}};
    if (m_settings.category)
        r << RequiredColumn{QStringLiteral("LBBZ00"), QStringLiteral("是否类别必须选择！")};
    return r;
}

QString TcmDictWindow::DuplicateMessage() const
{
    return QString::fromUtf8(m_settings.duplicate);
}

QString TcmDictWindow::MissingMessage() const
{
    return QString::fromUtf8(m_settings.missing);
}

// The starting values already meet RequiredColumns. A new disease row gets SYBZ00 "1" and LBBZ00
// "0", shown as "是" and "否", while a new treatment method alias gets only SYBZ00 "1". The key is
// left for the user to type.
void TcmDictWindow::NewRecord(int row)
{
    Model()->setInitial(row, QStringLiteral("SYBZ00"), QStringLiteral("1"));
    if (m_settings.category)
        Model()->setInitial(row, QStringLiteral("LBBZ00"), QStringLiteral("0"));
    if (m_settings.creator) {
        // Both the number and the name are set, because CJRXM0 otherwise comes from the query's
        // join, which has not run for a row just added. Only CJRBH0 is among the saved fields.
        Model()->setInitial(row, QStringLiteral("CJRBH0"), Login().CurEmpNo);
        Model()->setInitial(row, QStringLiteral("CJRXM0"), Login().CurEmpName);
    }
}

// The six windows add nothing but their choice of settings, so a change to TcmDictWindow affects
// them all, and a difference between them belongs in the settings record.
TfrmYs_Zyjbzdwh::TfrmYs_Zyjbzdwh(DbSession& db, QWidget* parent) : TcmDictWindow(db, tcmDiseases(), parent) {}
TfrmYs_Zyjbbmwh::TfrmYs_Zyjbbmwh(DbSession& db, QWidget* parent) : TcmDictWindow(db, tcmDiseaseAliases(), parent) {}
TfrmYs_Zyzhzdwh::TfrmYs_Zyzhzdwh(DbSession& db, QWidget* parent) : TcmDictWindow(db, tcmSyndromes(), parent) {}
TfrmYs_Zyzhbmwh::TfrmYs_Zyzhbmwh(DbSession& db, QWidget* parent) : TcmDictWindow(db, tcmSyndromeAliases(), parent) {}
TfrmYs_Zyzfzdwh::TfrmYs_Zyzfzdwh(DbSession& db, QWidget* parent) : TcmDictWindow(db, tcmMethods(), parent) {}
TfrmYs_Zyzfbmwh::TfrmYs_Zyzfbmwh(DbSession& db, QWidget* parent) : TcmDictWindow(db, tcmMethodAliases(), parent) {}
