// The department's windows against the charging desk: the desk charges a request between
// the window's read of it and the window's write, its charge committing while the window
// waits for the row. Every such window decides under the row's lock and refuses with its
// text; the request stays as the desk charged it (checked from the desk's connection).
#include "MedTechFixture.h"
#include "db/DataModule.h"
#include "medtech/PriceLineGrid.h"
#include "medtech/TfrmYJ_XmEdit.h"
#include "medtech/TfrmYJ_Xmjj.h"
#include "medtech/TfrmYJ_Xmzx.h"
#include "support/FindWidget.h"
#include "support/ConcurrentChange.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBoxes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

class ChargedMeanwhile : public MedTechDb {
protected:
    void SetUp() override
    {
        MedTechDb::SetUp();
        request("0000970031", 97002, "1", 1, 8);
        admin().exec("INSERT INTO YJ_YWJJ00 (YJDJH0, SFXMID, SL0000, SFCS00, JJJE00, GDBZ00) VALUES "
                     "('0000970031', 97901, 1, 1, 8, 'Y')");
    }
    // The desk's charge of the request, its unit left open.
    static void charge(DbSession& desk)
    {
        desk.exec("UPDATE YJ_YW0000 SET XMZT00 = '2', SFDJH0 = 31 WHERE YJDJH0 = '0000970031'");
    }
    // What the desk's connection sees of the request: state, document, price lines.
    static QString seen(DbSession& desk)
    {
        auto q = desk.exec("SELECT XMZT00 || '/' || SFDJH0 || '/' || (SELECT count(*) FROM YJ_YWJJ00 "
                           "WHERE YJDJH0 = '0000970031') FROM YJ_YW0000 WHERE YJDJH0 = '0000970031'");
        return q.next() ? q.text(0) : QStringLiteral("gone");
    }
    static QString shownText(const std::vector<ScriptedMessageBoxes::Shown>& shown)
    {
        QStringList out;
        for (const auto& b : shown)
            out << b.text + b.details;
        return out.join(u'|');
    }
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
};

// "疑退", "删单" and the price lines' save of the pricing window.
TEST_F(ChargedMeanwhile, ThePricingWindowRefusesARequestTheDeskTook)
{
    struct Case {
        const char* name;
        std::function<void(TfrmYJ_Xmjj&)> act;
        const char* question;  // asked before the write, answered Yes
        const char* refusal;
    };
    const Case cases[] = {
        {"疑退", [](TfrmYJ_Xmjj& w) { Find<QToolButton>(&w, "TBtnBack")->click(); }, "您是否要疑退项目:换药？", "该项目已经改变,请刷新后再操作！"},
        {"删单", [](TfrmYJ_Xmjj& w) { Find<QToolButton>(&w, "ToolButton8")->click(); }, "您是否要删除诊疗项目申请单:换药？",
         "该项目已经改变,请刷新后再操作！"},
        {"保存", [](TfrmYJ_Xmjj& w) { Find<QToolButton>(&w, "TBtnSave")->click(); }, nullptr, "已经收过费或作废"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        admin().exec("UPDATE YJ_YW0000 SET XMZT00 = '1', SFDJH0 = 0 WHERE YJDJH0 = '0000970031'");
        TfrmYJ_Xmjj w(db);
        w.show();
        Find<QLineEdit>(&w, "UMEdtZYHGHH")->setText(QStringLiteral("97200"));
        QTest::keyClick(Find<QLineEdit>(&w, "UMEdtZYHGHH"), Qt::Key_Return);
        ASSERT_EQ(Find<QTableView>(&w, "DBGridEhYw")->model()->rowCount(), 1) << "read while open";
        TConcurrentChange desk(QStringLiteral("desk_pricing"));
        desk.Begin(charge);
        if (c.question)
            boxes.answer(IMessageBoxes::Yes);
        EXPECT_TRUE(desk.Run([&] { c.act(w); })) << "the window waited for the desk's row";
        const auto shown = boxes.take();
        ASSERT_EQ(shown.size(), c.question ? 2u : 1u) << shownText(shown).toStdString();
        if (c.question) {
            EXPECT_EQ(shown[0].text, QString::fromUtf8(c.question));
        }
        EXPECT_TRUE(shownText({shown.back()}).contains(QString::fromUtf8(c.refusal))) << shownText(shown).toStdString();
        EXPECT_FALSE(frmDB->DBHis.inTransaction());
        EXPECT_EQ(seen(desk.other()), QStringLiteral("2/31/1")) << "charged once, its lines kept";
    }
}

// "删单" of a request whose group-mate is charged: the group's price lines are the charge's;
// nothing goes and no charged member is opened again.
TEST_F(ChargedMeanwhile, DeletingAGroupMateOfAChargedRequestIsRefused)
{
    request("0000970032", 97002, "2", 1, 8);
    admin().exec("UPDATE YJ_YW0000 SET YJFZH0 = 970031 WHERE YJDJH0 IN ('0000970031', '0000970032')");
    admin().exec("UPDATE YJ_YWJJ00 SET YJFZH0 = 970031");
    EXPECT_EQ(DeleteOwnRequest(frmDB->DBHis, QStringLiteral("0000970031"), 970031), OwnDeleteResult::Changed);
    EXPECT_EQ(committed("SELECT string_agg(YJDJH0 || ':' || XMZT00, ',' ORDER BY YJDJH0) FROM YJ_YW0000"),
              QStringLiteral("0000970031:1,0000970032:2"));
    EXPECT_EQ(committed("SELECT count(*) FROM YJ_YWJJ00"), QStringLiteral("1"));
    // Without the charged mate the request goes and only its open mates are requested again.
    admin().exec("UPDATE YJ_YW0000 SET XMZT00 = '5' WHERE YJDJH0 = '0000970032'");
    request("0000970033", 97002, "1", 1, 8);
    admin().exec("UPDATE YJ_YW0000 SET YJFZH0 = 970031 WHERE YJDJH0 = '0000970033'");
    EXPECT_EQ(DeleteOwnRequest(frmDB->DBHis, QStringLiteral("0000970031"), 970031), OwnDeleteResult::Deleted);
    EXPECT_EQ(committed("SELECT string_agg(YJDJH0 || ':' || XMZT00, ',' ORDER BY YJDJH0) FROM YJ_YW0000"),
              QStringLiteral("0000970032:5,0000970033:0"));
    EXPECT_FALSE(frmDB->DBHis.inTransaction());
}

// The request editor of the work list: the request read open, charged while it is edited.
TEST_F(ChargedMeanwhile, TheRequestEditorRefusesARequestTheDeskTook)
{
    TfrmYJ_Xmzx w(db);
    w.show();
    Find<QLineEdit>(&w, "UMEdtZYHGHH")->setText(QStringLiteral("97200"));
    QTest::keyClick(Find<QLineEdit>(&w, "UMEdtZYHGHH"), Qt::Key_Return);
    ASSERT_EQ(w.RowCount(), 1);
    TConcurrentChange desk(QStringLiteral("desk_edit"));
    bool waited = false;
    dialogs.expect(QStringLiteral("frmYJ_XmEdit"), [&](QWidget* dlg) {
        auto* d = static_cast<TfrmYJ_XmEdit*>(dlg);
        desk.Begin(charge);
        waited = desk.Run([&] { Find<QPushButton>(d, "BtnSave")->click(); });
        return d->result();
    });
    Find<QToolButton>(&w, "TBtnEdit")->click();
    EXPECT_TRUE(waited);
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shownText(shown).contains(QStringLiteral("该项目已经改变,请刷新后再操作！"))) << shownText(shown).toStdString();
    EXPECT_FALSE(frmDB->DBHis.inTransaction());
    EXPECT_EQ(seen(desk.other()), QStringLiteral("2/31/1"));
}

}  // namespace
