// The rules of the drug requests without the screen: unit prices, the unit switch, the
// check before a save, the list's dates, the deletion and the save itself.
#include "RequestFixture.h"
#include "dept_requests/DrugRequestLines.h"
#include "dept_requests/DrugRequestList.h"
#include "dept_requests/DrugRequestSave.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace reqtest;

namespace {

// The prices and units need no database, but run in the one environment all the same.
class RequestUnitPrices : public TestEnvironment {};

TEST_F(RequestUnitPrices, StockPricesConvertToTheUnitsExactly)
{
    // The two functions round at different points. For half a base unit, 10.00 × 100 ÷ 3 × 0.5 is
    // 166.67: rounded up at the end it gives 167 cents, or 1.67, while rounding only the stock
    // price leaves 1000 cents and gives 1.6667. With 12.345 both round 1234.5 up to 1235 cents. A
    // rate of 0 gives a price of 0 instead of a division by zero.
    const struct {
        const char* what;
        const char* price;
        const char* rate;
        const char* unitRate;
        const char* roundedUp;       // ⌈price × 100 ÷ rate × unit⌉ ÷ 100
        const char* ofRoundedStock;  // ⌈price × 100⌉ ÷ rate × unit ÷ 100
    } cases[] = {
        {"a third of a box", "10.00", "3", "1", "3.34", "3.3333"},
        {"the box itself", "10.00", "3", "3", "10", "10"},
        {"half a base unit", "10.00", "3", "0.5", "1.67", "1.6667"},
        {"a price of more cents", "12.345", "1", "1", "12.35", "12.35"},
        {"an even division", "35.60", "3", "0.25", "2.97", "2.9667"},
        {"no rate in the dictionary", "10.00", "0", "1", "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Money price = Money::parseOr0(QString::fromLatin1(c.price));
        // Compared as decimal text without trailing zeros, so 10.00 is expected as "10" and no
        // binary fraction can blur a cent.
        EXPECT_EQ(s(UnitPriceRoundedUp(price, c.rate, c.unitRate).toDb().toString()), c.roundedUp);
        EXPECT_EQ(s(UnitPriceOfRoundedStock(price, c.rate, c.unitRate).toDb().toString()), c.ofRoundedStock);
    }
    // The edge of rounding up: a tenth of a cent too much adds a whole cent, while an exact amount
    // of cents stays as it is.
    EXPECT_EQ(s(RoundUpToCent(Money::parseOr0("12.341")).toDb().toString()), "12.35");
    EXPECT_EQ(s(RoundUpToCent(Money::parseOr0("12.34")).toDb().toString()), "12.34");
}

TEST_F(RequestUnitPrices, F12GoesRoundTheDrugsUnitsAndSkipsTheUnitInUse)
{
    // The stock price belongs to the unit with rate 3, the box. One 板 with rate 1 therefore costs
    // 10.00 ÷ 3, rounded up to 3.34, and 8.00 ÷ 3 gives the purchase price 2.67.
    const DrugUnits capsule{"盒", "板", "粒", "3", "1", "0.5", "10.00", "8.00"};
    t_CKDWXX u = UnitsOfPickedDrug(capsule);
    ASSERT_TRUE(u.Filled);
    // A picked drug starts at index 0, which holds the second unit of the dictionary entry; the
    // first, the box, comes at index 1 and the third at index 2.
    EXPECT_EQ(u.Index, 0);
    EXPECT_EQ(s(u.Units[0].Unit), "板");
    EXPECT_EQ(s(u.Units[0].Retail.toDb().toString()), "3.34");
    EXPECT_EQ(s(u.Units[0].Purchase.toDb().toString()), "2.67");
    EXPECT_EQ(s(u.Units[1].Unit), "盒");
    EXPECT_EQ(s(u.Units[1].Rate), "3");
    EXPECT_EQ(s(u.Units[2].Retail.toDb().toString()), "1.67");

    QString unit = u.Units[0].Unit;
    QStringList visited;
    for (int i = 0; i < 3; ++i) {
        const int next = NextUnitIndex(u, unit);
        ASSERT_GE(next, 0);
        // NextUnitIndex only answers with a position, so the caller stores the index and the unit
        // name itself. Three steps lead from 板 over 盒 and 粒 back to 板.
        u.Index = next;
        unit = u.Units[size_t(next)].Unit;
        visited << unit;
    }
    EXPECT_EQ(visited.join(u','), QStringLiteral("盒,粒,板"));

    // Two units of the same name count as one.
    const t_CKDWXX twoNames = UnitsOfPickedDrug({"盒", "盒", "粒", "3", "3", "1", "9", "9"});
    // Indexes 0 and 1 are both 盒, so the step from 盒 passes over 1 and lands on 2.
    EXPECT_EQ(NextUnitIndex(twoNames, QStringLiteral("盒")), 2);
    // With one name for all three units there is nothing to switch to, and the answer is -1.
    EXPECT_EQ(NextUnitIndex(UnitsOfPickedDrug({"片", "片", "片", "1", "1", "1", "2", "2"}), QStringLiteral("片")), -1);
    EXPECT_EQ(NextUnitIndex(t_CKDWXX{}, QStringLiteral("盒")), -1) << "a line without a picked drug stays";
}

TEST_F(RequestUnitPrices, TheModifyWindowFindsTheLinesUnitByName)
{
    const DrugUnits capsule{"盒", "板", "粒", "3", "1", "0.5", "10.00", "8.00"};
    // The line stores only the unit's name, so the index is found by comparing names. The last
    // argument is the index to keep when no name fits.
    EXPECT_EQ(UnitsOfDictionaryDrug(capsule, QStringLiteral("盒"), 0).Index, 1);
    EXPECT_EQ(UnitsOfDictionaryDrug(capsule, QStringLiteral("粒"), 0).Index, 2);
    // A name that is found wins over the index passed in, here 0 over 2.
    EXPECT_EQ(UnitsOfDictionaryDrug(capsule, QStringLiteral("板"), 2).Index, 0);
    EXPECT_EQ(UnitsOfDictionaryDrug(capsule, QStringLiteral("瓶"), 2).Index, 2) << "an unknown unit keeps the index";
    // The same drug shows 3.34 when picked and 3.3333 here, because this function uses the price
    // that isn't rounded up to the cent.
    EXPECT_EQ(s(UnitsOfDictionaryDrug(capsule, QStringLiteral("盒"), 0).Units[0].Retail.toDb().toString()), "3.3333");
}

// Fixture for the rules that work on the database and a RequestLinesModel without a window. The
// same functions serve borrowings and claims; the family traits passed in decide which tables and
// fields they use.
class DrugRequestRules : public RequestDb {
protected:
    // The model belongs to owner, so callers don't delete it. The quantity column takes its field
    // name from the family: CKSL00 for borrowings, QLSL00 for claims.
    RequestLinesModel* linesOf(const DrugRequestFamilyTraits& f)
    {
        return new RequestLinesModel(f, {{QStringLiteral("YPMC00"), QStringLiteral("药品名称"), true},
                                          {f.QuantityField.text(), QStringLiteral("申请数量"), false}},
                                      &owner);
    }
    QObject owner;
};

TEST_F(DrugRequestRules, TheCheckBeforeSavingStopsAtTheFirstIncompleteLine)
{
    // Blanks count as empty, and so does a lone point, which is no number. The limit lies between
    // 999999, which passes, and 1000000, which is too large.
    const struct {
        const char* what;
        const char* name;
        const char* quantity;
        const char* field;  // empty: the line passes
        const char* message;
    } cases[] = {
        {"a complete line", "测试胶囊", "5", "", ""},
        {"the largest quantity", "测试胶囊", "999999", "", ""},
        {"a name of blanks", "  ", "5", "YPMC00", "药品名称不能为空!"},
        {"no quantity", "测试胶囊", " ", "CKSL00", "药品申请数量不能为空!"},
        {"a lone point", "测试胶囊", ".", "CKSL00", "药品申请数量不能为空!"},
        {"one too many", "测试胶囊", "1000000", "CKSL00", "药品申请数量太大!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RequestLinesModel* lines = linesOf(BorrowingFamily());
        lines->appendLine();  // a complete line first: the check goes on to the next
        lines->setValue(0, "YPMC00", QStringLiteral("头孢片"));
        lines->setValue(0, "CKSL00", QStringLiteral("1"));
        const int row = lines->appendLine();
        lines->setValue(row, "YPMC00", QString::fromUtf8(c.name));
        lines->setValue(row, "CKSL00", QString::fromUtf8(c.quantity));
        const LineProblem p = CheckRequestLines(*lines, QStringLiteral("0000000000000077"));
        if (*c.field == 0) {
            // Row is -1 when no line has a problem; otherwise it counts from 0, so the second line
            // is reported as 1.
            EXPECT_EQ(p.Row, -1);
        } else {
            EXPECT_EQ(p.Row, 1);
            EXPECT_EQ(s(p.Field), c.field);
            EXPECT_EQ(s(p.Message), c.message);
        }
        // The check also writes: it puts the document number and CXBZ00 'Z' into the lines it goes
        // through. The first line has them even when the second is refused.
        EXPECT_EQ(s(lines->text(0, "CKDH00")), "0000000000000077");
        EXPECT_EQ(s(lines->text(0, "CXBZ00")), "Z");
    }
}

TEST_F(DrugRequestRules, TheListShowsTheWardsDocumentsOfTheTickedDates)
{
    // B1 is from today and unconfirmed. B2 was entered yesterday and confirmed today, B3 entered
    // five days ago and confirmed four days ago. B4 belongs to another ward and must not appear in
    // any result.
    addBorrowing("B1", today());
    addBorrowing("B2", day(-1), "1", Ward, day(0));
    addBorrowing("B3", day(-5), "1", Ward, day(-4));
    addBorrowing("B4", today(), "0", OtherWard);
    addClaim("C1", today());
    auto numbers = [&](const DrugRequestFamilyTraits& f, const RequestListFilter& filter) {
        DbResult q = LoadRequestList(db, f, Ward, filter);
        QStringList out;
        while (q.next())
            out << q.value(f.NumberField.text()).toString().trimmed();
        // Sorted here, so the test says which documents are found but not in which order the list
        // has them.
        out.sort();
        return out.join(u',');
    };
    const QDate t = QDate::fromString(today(), "yyyyMMdd");
    // Each date range has its own switch in front: the first is for the entry date, the second for
    // the confirmation date.
    RequestListFilter todayOnly{true, t, t, false, {}, {}};
    EXPECT_EQ(s(numbers(BorrowingFamily(), todayOnly)), "B1");
    // Both switches are off, so the dates given are ignored and all documents of the ward appear.
    EXPECT_EQ(s(numbers(BorrowingFamily(), {false, t, t, false, {}, {}})), "B1,B2,B3");
    // B3 was confirmed on the first day of the range, so the limits are included. B1 has no
    // confirmation date and drops out.
    EXPECT_EQ(s(numbers(BorrowingFamily(), {false, {}, {}, true, t.addDays(-4), t})), "B2,B3");
    // With both ranges on, a document must meet both: B1 fits the entry dates but is not
    // confirmed, and B3 was entered too early.
    EXPECT_EQ(s(numbers(BorrowingFamily(), {true, t.addDays(-1), t, true, t, t})), "B2");
    EXPECT_EQ(s(numbers(ClaimFamily(), todayOnly)), "C1");
}

TEST_F(DrugRequestRules, ADeletionTakesLinesAndHeaderOrNothing)
{
    addBorrowing("B1", today());
    addBorrowingLine("B1", Capsule, "2");
    addBorrowingLine("B1", Cefalo, "1");
    addBorrowing("B2", today(), "1");
    addBorrowingLine("B2", Capsule, "3");

    EXPECT_EQ(DeleteRequest(db, BorrowingFamily(), "B1"), RequestDeletion::Deleted);
    EXPECT_EQ(count("SELECT count(*) FROM YF_YPCKD0 WHERE CKDH00 = 'B1'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM YF_YPCKMX WHERE CKDH00 = 'B1'"), 0);
    // Confirmed by the pharmacy: the lines stay with their header.
    EXPECT_EQ(DeleteRequest(db, BorrowingFamily(), "B2"), RequestDeletion::Confirmed);
    EXPECT_EQ(count("SELECT count(*) FROM YF_YPCKMX WHERE CKDH00 = 'B2'"), 1);
    EXPECT_EQ(DeleteRequest(db, BorrowingFamily(), "B9"), RequestDeletion::Missing);
    // Checked after a deletion, a refusal and a missing number: none of these ways out may leave a
    // transaction open.
    EXPECT_FALSE(db.inTransaction());

    addClaim("C1", today());
    addClaimLine("C1", Cefalo, "4");
    EXPECT_EQ(DeleteRequest(db, ClaimFamily(), "C1"), RequestDeletion::Deleted);
    EXPECT_EQ(count("SELECT count(*) FROM YK_YPQLMX"), 0);
}

TEST_F(DrugRequestRules, ANewBorrowingIsWrittenUnconfirmedWithItsLines)
{
    const QString number = NewRequestNumber(db, BorrowingFamily());
    EXPECT_EQ(number.size(), 16);
    EXPECT_FALSE(db.inTransaction()) << "a number needs no transaction";
    RequestLinesModel* lines = linesOf(BorrowingFamily());
    for (int drug : {Capsule, Cefalo}) {
        const int row = lines->appendLine();
        lines->setValue(row, "YPNM00", QString::number(drug));
        lines->setValue(row, "YPMC00", drug == Capsule ? QStringLiteral("测试胶囊") : QStringLiteral("头孢片"));
        lines->setValue(row, "CKDW00", QStringLiteral("板"));
        lines->setValue(row, "ZHL000", QStringLiteral("1"));
        lines->setValue(row, "LSDJ00", QStringLiteral("3.34"));
        lines->setValue(row, "CKSL00", QStringLiteral("6"));
    }
    // The check must run before the save, because it fills in the document number and the 'Z' that
    // the count of saved lines looks for below.
    ASSERT_EQ(CheckRequestLines(*lines, number).Row, -1);
    const RequestHeader header{number, QString::number(Central), Ward, 1001};
    // An empty text means the save succeeded; otherwise it is the message for the user. The false
    // asks for a new document, true would change an existing one.
    EXPECT_EQ(s(SaveRequest(db, BorrowingFamily(), false, header, *lines)), "");
    EXPECT_FALSE(db.inTransaction());

    EXPECT_EQ(s(committed("SELECT YFBMBH || '|' || CKBMBH || '|' || CKLXBH || '|' || CKZT00 || '|' || JYSFGH || '|' || "
                          "CZY000 || '|' || SRRQ00 FROM YF_YPCKD0 WHERE CKDH00 = ?",
                          {number})),
              s(QStringLiteral("403|101|08|0|N|1001|") + today()));
    // The numbers are compared in SQL, so the way the database writes its decimals doesn't matter.
    EXPECT_EQ(count("SELECT count(*) FROM YF_YPCKMX WHERE CKDH00 = ? AND CXBZ00 = 'Z' AND CKSL00 = 6 AND LSDJ00 = 3.34",
                    {number}),
              2);
    // Saving marks the lines as unchanged and gives them their stored ids, so the model matches
    // the database without being loaded again.
    EXPECT_EQ(lines->state(0), RequestLinesModel::Unchanged);
    EXPECT_EQ(lines->oldId(0).toString(),
              committed("SELECT min(YPCKPC) FROM YF_YPCKMX WHERE CKDH00 = ?", {number}))
        << "the new lines take their ids from the sequence";

    // A save without lines writes the header alone.
    RequestLinesModel* none = linesOf(ClaimFamily());
    const QString claim = NewRequestNumber(db, ClaimFamily());
    EXPECT_EQ(s(SaveRequest(db, ClaimFamily(), false, {claim, QString::number(Western), Ward, 1001}, *none)), "");
    EXPECT_EQ(s(committed("SELECT YKBMBH || '|' || CKQXBH || '|' || CKLXBH || '|' || QLZT00 || '|' || CZYBH0 "
                          "FROM YK_YPQLD0 WHERE YPQLDH = ?",
                          {claim})),
              "501|101|05|0|1001");
    EXPECT_TRUE(RequestNumberExists(db, ClaimFamily(), claim));
    EXPECT_FALSE(RequestNumberExists(db, ClaimFamily(), "9999999999999999"));
}

TEST_F(DrugRequestRules, AModificationRewritesAnOpenDocumentAndLeavesAConfirmedOne)
{
    addClaim("C1", day(-2));
    addClaimLine("C1", Capsule, "2");
    addClaimLine("C1", Cefalo, "4");
    RequestLinesModel* lines = linesOf(ClaimFamily());
    lines->load(LoadRequestLines(db, ClaimFamily(), "C1"));
    ASSERT_EQ(lines->lineCount(), 2);
    // One line is changed, one removed and one added, so a single save has to update, delete and
    // insert.
    lines->setValue(0, "QLSL00", QStringLiteral("5"));
    lines->removeLine(1);
    const int row = lines->appendLine();
    lines->setValue(row, "YPNM00", QString::number(SameUnits));
    lines->setValue(row, "YPMC00", QStringLiteral("同名片"));
    lines->setValue(row, "QLSL00", QStringLiteral("1"));
    ASSERT_EQ(CheckRequestLines(*lines, "C1").Row, -1);
    Login().CurEmpNo = 1002;
    EXPECT_EQ(s(SaveRequest(db, ClaimFamily(), true, {"C1", QString::number(Herbal), OtherWard, 1002}, *lines)), "");
    // The header is rewritten too: store, ward, operator and the date, which moves from two days
    // ago to today.
    EXPECT_EQ(s(committed("SELECT YKBMBH || '|' || CKQXBH || '|' || CZYBH0 || '|' || QLRQ00 FROM YK_YPQLD0 "
                          "WHERE YPQLDH = 'C1'")),
              s(QStringLiteral("502|102|1002|") + today()));
    EXPECT_EQ(s(committed("SELECT string_agg(YPNM00 || ':' || QLSL00::numeric(8), ',' ORDER BY YPNM00) FROM YK_YPQLMX "
                          "WHERE YPQLDH = 'C1'")),
              "9001:5,9002:1");

    // Confirmed by the store since the list let it through: nothing is written over.
    admin().exec("UPDATE YK_YPQLD0 SET QLZT00 = '1' WHERE YPQLDH = 'C1'");
    // The change is made in the model after the store has confirmed, so the save must look at the
    // state in the database again before writing.
    lines->setValue(0, "QLSL00", QStringLiteral("9"));
    EXPECT_EQ(s(SaveRequest(db, ClaimFamily(), true, {"C1", QString::number(Western), Ward, 1001}, *lines)),
              "未确认的领药申请单才可以修改！");
    EXPECT_FALSE(db.inTransaction());
    // The largest quantity is still 5, so the refused 9 reached no line.
    EXPECT_EQ(s(committed("SELECT max(QLSL00)::numeric(8) FROM YK_YPQLMX WHERE YPQLDH = 'C1'")), "5");
    // A document that doesn't exist gets its own message with its number, instead of being created
    // by a modification.
    EXPECT_EQ(s(SaveRequest(db, BorrowingFamily(), true, {"B7", QString::number(Central), Ward, 1001}, *lines)),
              "该B7号借药单不存在");
}

}  // namespace
