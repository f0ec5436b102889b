// The rules under the dictionary windows, without a screen: the statements of a table's
// update object, the order of number keys, the start-time check, the search codes and
// the cached rows with their pending changes.
#include "support/TestText.h"
#include "DictionaryFixture.h"
#include "db/DataModule.h"
#include "db/UnitOfWork.h"
#include "dictionaries/DictionaryRules.h"

namespace {

// The rules are called directly, with the fixture's database behind those that read or write rows.
// A CachedRowsModel is loaded from a query, made editable and changed, and its pending changes are
// listed. They are then either written by ApplyCachedUpdates inside a UnitOfWork or given up one
// at a time with abandonChange. After a write the model is told by commitUpdates, once the unit of
// work has committed, and then holds no pending change.
class DictionaryRulesTest : public DictionaryFixture {};

CachedRowsModel::Column col(const char* field, const char* title)
{
    CachedRowsModel::Column c;
    c.field = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    return c;
}

TEST_F(DictionaryRulesTest, TheUpdateObjectKeysEveryStatementByTheOldKey)
{
    // A named sequence fills the key inside the insert, so the insert binds two values. The update
    // binds four: the new key, the two fields and, last, the old key.
    const DictUpdateStatements seq =
        DictStatements({"BM_ZDMS00", "ZDMSH0", "SQ_BM_ZDMS00_ZDMSH0", {"ZDMSMC", "PYSM00"}});
    EXPECT_EQ(s(seq.modify), "update BM_ZDMS00 set ZDMSH0=?,ZDMSMC=?,PYSM00=? where ZDMSH0=?");
    EXPECT_EQ(s(seq.insert),
              "insert into BM_ZDMS00 (ZDMSH0,ZDMSMC,PYSM00) values (nextval('SQ_BM_ZDMS00_ZDMSH0')::text,?,?)");
    EXPECT_EQ(s(seq.remove), "delete from BM_ZDMS00 where ZDMSH0=?");
    // Without a sequence the key is typed by the user and becomes the first bound value of the
    // insert.
    const DictUpdateStatements typed =
        DictStatements({"BM_BBZD00", "BBID00", {}, {"BBMC00"}});
    EXPECT_EQ(s(typed.insert), "insert into BM_BBZD00 (BBID00,BBMC00) values (?,?)");
}

TEST_F(DictionaryRulesTest, AChangedTypedKeyMovesTheRowAndDeletionsGoFirst)
{
    given(QStringLiteral("insert into BM_BBZD00 (BBID00, BBMC00) values ('01', '血清'), ('02', '全血')"));
    CachedRowsModel m;
    m.setColumns({col("BBID00", "标本编号"), col("BBMC00", "标本名称")});
    // BZ0000 has no column in the grid but is among the fields written below, so the model gets it
    // separately.
    m.addField(QStringLiteral("BZ0000"));
    m.load(db.exec(QStringLiteral("select * from BM_BBZD00 order by BBID00")));
    m.setEditable(true);
    // Row 01 becomes 09; row 02 is deleted and a new row takes its code.
    ASSERT_TRUE(m.setData(m.index(0, 0), QStringLiteral("09")));
    m.deleteRow(1);
    const int added = m.appendRow();
    m.setData(m.index(added, 0), QStringLiteral("02"));
    m.setData(m.index(added, 1), QStringLiteral("尿液"));
    // The edits were made as change, delete, insert, yet the delete is listed first. Were the
    // insert of 02 written before it, the delete keyed by 02 would take the new row as well.
    const auto changes = m.pendingChanges();
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[0].kind, CachedRowsModel::Change::Delete);
    EXPECT_EQ(changes[2].kind, CachedRowsModel::Change::Insert);
    {
        UnitOfWork uow(db);
        ApplyCachedUpdates(db, {"BM_BBZD00", "BBID00", {}, {"BBMC00", "BZ0000"}}, m);
        uow.commit();
    }
    m.commitUpdates();
    EXPECT_FALSE(m.hasPendingChanges());
    EXPECT_EQ(s(cell(QStringLiteral("select string_agg(BBID00 || BBMC00, ',' order by BBID00) from BM_BBZD00"))),
              "02尿液,09血清");
}

TEST_F(DictionaryRulesTest, TheDefaultStartTime)
{
    // 23:59 is the last time accepted. One blank among digits is Bad, while blanks around the
    // colon alone count as Empty.
    const struct {
        const char* value;
        StartTimeCheck result;
    } cases[] = {{"08:00", StartTimeCheck::Ok},  {"23:59", StartTimeCheck::Ok},  {"00:00", StartTimeCheck::Ok},
                 {"24:00", StartTimeCheck::Bad}, {"12:60", StartTimeCheck::Bad}, {"8 :00", StartTimeCheck::Bad},
                 {"08:0 ", StartTimeCheck::Bad}, {"  :  ", StartTimeCheck::Empty}, {"", StartTimeCheck::Empty},
                 {"ab:cd", StartTimeCheck::Bad}};
    for (const auto& c : cases)
        EXPECT_EQ(CheckStartTime(QString::fromLatin1(c.value)), c.result) << c.value;
}

TEST_F(DictionaryRulesTest, SearchCodesOfNamesWithQuotesAndLongNames)
{
    QString py, wb;
    // The quote adds no letter and the Latin C stays as c, so six characters give five letters.
    GetSearchCodes(db, frmDB->SP_GetPYWB, QStringLiteral("维生素C'片"), py, wb);
    EXPECT_EQ(s(py), "wsscp");
    EXPECT_FALSE(wb.isEmpty());
    // Thirteen characters would give thirteen letters; both codes stop at ten.
    GetSearchCodes(db, frmDB->SP_GetPYWB, QStringLiteral("复方氨基酸注射液十八种成分"), py, wb);
    EXPECT_EQ(py.size(), 10) << "cut to the width of the code columns";
    EXPECT_EQ(wb.size(), 10);
    EXPECT_FALSE(db.inTransaction()) << "fetching codes opens no transaction";
}

TEST_F(DictionaryRulesTest, AFailedChangeIsAbandonedAsTheUpdateErrorHandlerWants)
{
    given(QStringLiteral("insert into BM_ZDMS00 (ZDMSH0, ZDMSMC) values ('1', '待查'), ('2', '疑似')"));
    CachedRowsModel m;
    m.setColumns({col("ZDMSMC", "辅助医嘱")});
    m.load(db.exec(QStringLiteral("select * from BM_ZDMS00 order by ZDMSH0")));
    m.setEditable(true);
    m.setData(m.index(0, 0), QStringLiteral("复诊"));
    m.deleteRow(1);
    // The list is taken once, before anything is abandoned. The delete stands at 0 and the changed
    // row at 1, and each uid still finds its change after the other is gone.
    const auto changes = m.pendingChanges();
    ASSERT_EQ(changes.size(), 2);
    // A changed row gets its read values back; a deleted one comes back into the grid.
    EXPECT_EQ(m.abandonChange(changes[1].uid), 0);
    EXPECT_EQ(s(m.text(0, QStringLiteral("ZDMSMC"))), "待查");
    EXPECT_EQ(m.abandonChange(changes[0].uid), 1);
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_FALSE(m.hasPendingChanges());
}

}  // namespace
