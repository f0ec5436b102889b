// "验光处方录入" driven as the eye clinic's doctor does: add a frame prescription by keyboard
// and save it, reopen it for the visit, the checks of the base and dominant eye, the far
// and near codes, printing once, the choice among several, the contact-lens page and the
// delete refused once the optical shop has charged.
#include "common/VisitContext.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "prescription/TfrmYS_YGCFLR.h"
#include "print/TPrintPreview.h"
#include "support/BuildFolders.h"
#include "support/DataModuleSuite.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UserTyping.h"
#include "support/TestLogin.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QAbstractItemView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Operates the optometry prescription window through its widgets and compares the fields, the edit
// mode and the buttons with what lands in YS_YGCFB0. SetUp prepares two registrations and a visit,
// open shows a window on them, and the helpers click, type and pick the doctor much as a user
// would. Edit mode 0 is browsing, 1 adding and 2 modifying; saving brings the window back to 0.
// Message boxes and the choice dialog are scripted, and the dialog's handler must be queued before
// open, because the choice is made while the window opens.
class OptometryWindow : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        db.exec("delete from YS_YGCFB0");
        // Only rows linked to an optometry prescription are removed; a leftover one could make the
        // delete test meet a charge it did not enter.
        db.exec("delete from YF_MZCF00 where YGLSH0 is not null");
        db.exec("delete from SF_BRXXB0 where GHID00 in (640001, 640002)");
        db.exec("delete from BM_YGBM00 where YGBH00 = 3401");
        db.exec("delete from BM_BMBM00 where BMBH00 = 141");
        db.exec("insert into BM_BMBM00 (BMBH00, BMMC00) values (141, '眼科')");
        db.exec("insert into BM_YGBM00 (YGBH00, XKH000, ZWXM00, PYSM00, BMBH00) values (3401, 'E3401', '吴眼', 'wy', 141)");
        // Both registrations are dated today and differ in THBZ00, '1' for 640001 and '0' for
        // 640002. Adding works with the first and is refused with the second.
        db.exec("insert into SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00) values (640001, '640001', 540001, '1', "
                "to_char(localtimestamp,'YYYYMMDD')), (640002, '640002', 540002, '0', to_char(localtimestamp,'YYYYMMDD'))");
        db.commit();
        // Clearing comes first, as it would wipe the values set below; fields not set here then
        // hold nothing from elsewhere.
        ClearCurGhxx(visit.CurGhxx);
        ClearBrxx(visit.CurBrxx);
        visit.CurGhxx.GHID00 = DbId(640001);
        visit.CurGhxx.GHH000 = "640001";
        visit.CurBrxx.BRID00 = DbId(540001);
        visit.CurBrxx.BRXM00 = "郑明";
        visit.CurBrxx.BRXB00 = "男";
        visit.CurBrxx.BRCSRQ = "19900101";
        // The logged-in doctor is the operator expected in CZY000, and his department 141 is the
        // one expected in the stored row.
        LogInDoctor(3401, QStringLiteral("吴眼"), 141, QStringLiteral("眼科"));
        // One layout is for frames and one for contact lenses. The result of the copy is not
        // checked, and a file already there is kept.
        for (const char* f : {"配镜单.fr3", "隐形眼镜配镜单.fr3"})
            QFile::copy(SourceFolder() + "/resources/layouts/" + QString::fromUtf8(f), ProgramFile(QString::fromUtf8(f)));
    }

    std::unique_ptr<TfrmYS_YGCFLR> open(const QString& ghh = "640001")
    {
        auto w = std::make_unique<TfrmYS_YGCFLR>(nullptr, db, visit);
        // The registration number is in place before the window is shown, since tests expect the
        // visit's prescription to be loaded, or the choice to have been offered, as soon as open
        // returns.
        Find<QLineEdit>(w.get(), "EditGHH")->setText(ghh);
        Find<QLineEdit>(w.get(), "EditBRXX")->setText("郑明 男 34岁");
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
    static void click(QPushButton* b)
    {
        // A click on a disabled button would do nothing and the failure would surface somewhere
        // later. ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    template <class W>
    static W* box(TfrmYS_YGCFLR* w, const char* name)
    {
        // The lookup is by object name and type together. As the function returns a value it can
        // only EXPECT, so a wrong name is reported here and null is still handed to the caller.
        W* b = w->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // Types into the focused box and presses Enter, as at the keyboard.
    static void type(const QString& text)
    {
        // The target is whatever has the focus, so a series of calls also checks the order in
        // which Enter moves through the boxes. An empty text presses Enter alone and leaves the
        // box as it is.
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        if (!text.isEmpty())
            typeAsUser(f, text);
        QTest::keyClick(f, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // The doctor picked in the lookup by his badge number.
    static void pickDoctor(TfrmYS_YGCFLR* w)
    {
        Find<TInputEditBDE>(w, "IEdtYS")->setFocus();
        // The first letter opens the lookup's hint window. The release goes to whichever widget
        // has the focus by then, as the hint window may have taken it over.
        QTest::keyPress(Find<TInputEditBDE>(w, "IEdtYS"), 'E');
        QTest::keyRelease(QApplication::focusWidget(), 'E');
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(w, "IEdtYS")->hintWindow();
        ASSERT_TRUE(hint->isVisible());
        // Together with the E this makes E34, the beginning of the badge number E3401 from SetUp.
        // Enter then takes the row offered.
        QTest::keyClicks(hint->SearchEdit(), "34");
        ASSERT_GE(hint->rowCount(), 1);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    QString stored(const char* columns)
    {
        // concat_ws skips nulls along with their separator, so an empty column shortens the result
        // instead of leaving a gap. There is no where clause, so the answer is definite only while
        // the table holds a single row.
        return db.scalar(QStringLiteral("select concat_ws('|', %1) from YS_YGCFB0").arg(QString::fromLatin1(columns))).toString();
    }

    // The encounter's visit the window is opened for.
    VisitContext visit;
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
};

TEST_F(OptometryWindow, AFramePrescriptionTypedAtTheKeyboardIsSavedAndReopened)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "验光处方录入");
    EXPECT_EQ(w->EditMode(), 0) << "a visit without optometry prescriptions opens in browse mode";
    EXPECT_FALSE(Find<QPushButton>(w.get(), "BtnPrint")->isEnabled());
    click(Find<QPushButton>(w.get(), "BtnAdd"));
    EXPECT_EQ(w->EditMode(), 1);
    // The number is given out when adding starts, before anything is saved, and the user cannot
    // change it. It is kept to find the same prescription again after reopening.
    const QString number = Find<QLineEdit>(w.get(), "EditYGCFH")->text();
    EXPECT_FALSE(number.isEmpty());
    EXPECT_TRUE(Find<QLineEdit>(w.get(), "EditYGCFH")->isReadOnly());
    EXPECT_EQ(QApplication::focusWidget(), Find<TInputEditBDE>(w.get(), "IEdtYS"));
    pickDoctor(w.get());
    EXPECT_EQ(Find<TInputEditBDE>(w.get(), "IEdtYS")->text(), "吴眼");
    EXPECT_EQ(QApplication::focusWidget(), Find<QLineEdit>(w.get(), "EditLXDH"));
    type("13900002222");
    type("杭州市西湖区");
    // The right eye, its far box ticked by default (a cleared window ticks all six).
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "EditYYQJ");
    // The four entries are stored in turn as YYQJ00, YYZJ00, YYZX00 and YYJZSL, with the digits
    // exactly as typed, so 1.0 stays "1.0".
    type("-2.50");
    type("-0.75");
    type("180");
    type("1.0");
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "ChBTJYYY");
    type("");
    type("32");
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "ChBTJYYJ");
    // Unticking near while far stays ticked gives the code 1 in YYSLFX. The near distance can
    // still be entered: the 30 typed next is stored in YYJSTJ.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);  // near unticked
    type("");
    type("30");
    type("");   // near addition
    type("");   // prism
    auto* base = box<QComboBox>(w.get(), "EcmbYYDX");
    EXPECT_TRUE(base->view()->isVisible()) << "the base's list drops down";
    // The open list would take the keys itself, so it is closed and the focus put back before
    // Enter moves on. Nothing is picked, and the value stored is 上.
    base->hidePopup();
    base->setFocus();
    type("");
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "EditZYQJ");
    type("-3.00");
    // The dominant eye typed wrong is refused at save, its combo opened.
    box<QComboBox>(w.get(), "EcmbZDY")->setEditText("中");
    click(Find<QPushButton>(w.get(), "BtnSave"));
    boxes.expectOne(IMessageBoxes::Warning, "主导眼选择错误！");
    EXPECT_EQ(w->EditMode(), 1);
    EXPECT_EQ(db.scalar("select count(*) from YS_YGCFB0").toInt(), 0);
    box<QComboBox>(w.get(), "EcmbZDY")->setCurrentIndex(1);  // 右
    click(Find<QPushButton>(w.get(), "BtnSave"));
    EXPECT_EQ(w->EditMode(), 0);
    // After the address come CFZT00 0, CFLX00 0 for a frame prescription and SFYDY0 N for not yet
    // printed.
    EXPECT_EQ(stored("YGLSH0, GHID00, trim(GHH000), BRID00, BRXM00, YSGZH0, YSXM00, SSKS00, GHKS00, LXDH00, ADD000, "
                     "CFZT00, CFLX00, SFYDY0, CZY000"),
              number + "|640001|640001|540001|郑明|3401|吴眼|141|141|13900002222|杭州市西湖区|0|0|N|3401");
    // YYSLFX is 1 from the unticked near box, while the left eye's code and SYSLFX keep the
    // default 3, far and near both ticked.
    EXPECT_EQ(stored("YYQJ00, YYZJ00, YYZX00, YYJZSL, YYTJ00, YYJSTJ, YYSLFX, YYDX00, ZYQJ00, ZYSLFX, SYSLFX, ZDY000"),
              "-2.50|-0.75|180|1.0|32|30|1|上|-3.00|3|3|右");
    EXPECT_TRUE(Find<QPushButton>(w.get(), "BtnPrint")->isEnabled());
    EXPECT_FALSE(db.inTransaction());

    // Opened again for the visit: its one open prescription is there, in modify mode.
    auto again = open();
    EXPECT_EQ(again->EditMode(), 2);
    EXPECT_EQ(Find<QLineEdit>(again.get(), "EditYGCFH")->text(), number);
    EXPECT_EQ(box<QLineEdit>(again.get(), "EditYYQJ")->text(), "-2.50");
    EXPECT_TRUE(box<QCheckBox>(again.get(), "ChBTJYYY")->isChecked());
    EXPECT_FALSE(box<QCheckBox>(again.get(), "ChBTJYYJ")->isChecked()) << "code 1: far only";
    EXPECT_EQ(box<QComboBox>(again.get(), "EcmbZDY")->currentText(), "右");
    EXPECT_EQ(Find<TInputEditBDE>(again.get(), "IEdtYS")->text(), "吴眼");
}

TEST_F(OptometryWindow, PrintsOnceThenThePrintButtonIsDisabled)
{
    auto w = open();
    click(Find<QPushButton>(w.get(), "BtnAdd"));
    pickDoctor(w.get());
    // Set directly rather than typed, since the keyboard path has its own test; the emptied base
    // below must be refused at save.
    box<QLineEdit>(w.get(), "EditYYQJ")->setText("-1.25");
    box<QComboBox>(w.get(), "EcmbYYDX")->setEditText("");
    QTemporaryDir out;
    const QString pdf = out.filePath("glasses.pdf");
    // Set before the print click and cleared after it, so the printout goes to the file that is
    // read below.
    SetTemplatePdfOutput(pdf);
    click(Find<QPushButton>(w.get(), "BtnSave"));
    boxes.expectOne(IMessageBoxes::Warning, "右眼底向选择错误！");
    box<QComboBox>(w.get(), "EcmbYYDX")->setCurrentIndex(2);  // 左
    click(Find<QPushButton>(w.get(), "BtnSave"));
    ASSERT_EQ(w->EditMode(), 0);
    click(Find<QPushButton>(w.get(), "BtnPrint"));
    SetTemplatePdfOutput({});
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_FALSE(Find<QPushButton>(w.get(), "BtnPrint")->isEnabled());
    EXPECT_EQ(stored("SFYDY0"), "Y");
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("验光处方号：" + Find<QLineEdit>(w.get(), "EditYGCFH")->text())) << printed.toStdString();
    EXPECT_TRUE(printed.contains("-1.25")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("郑明"));
    // Loaded again, a printed prescription cannot be printed from this window.
    auto again = open();
    // Refresh brings the window to browse mode, where a saved but unprinted prescription has its
    // print button enabled. Here it must stay disabled because the stored SFYDY0 is Y.
    click(Find<QPushButton>(again.get(), "BtnRefresh"));
    EXPECT_EQ(again->EditMode(), 0);
    EXPECT_FALSE(Find<QPushButton>(again.get(), "BtnPrint")->isEnabled());
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(OptometryWindow, ContactLensesSeveralToChooseFromAndTheDelete)
{
    auto w = open();
    click(Find<QPushButton>(w.get(), "BtnAdd"));
    pickDoctor(w.get());
    w->ShowFramePage(false);
    // Index 2 is O-K镜 and index 7 is ROSE-K, as the stored row shows. A change to the order of
    // either list breaks this test.
    box<QComboBox>(w.get(), "EcmbYYLX")->setCurrentIndex(2);
    box<QComboBox>(w.get(), "EcmbYYSJ")->setCurrentIndex(7);
    box<QLineEdit>(w.get(), "EditYYZJ00")->setText("10.6");
    box<QLineEdit>(w.get(), "EditBZ1")->setText("夜戴");
    click(Find<QPushButton>(w.get(), "BtnSave"));
    const QString lens = Find<QLineEdit>(w.get(), "EditYGCFH")->text();
    // Must be read before the second prescription is saved, as stored expects one row. CFLX00 is 1
    // for contact lenses, and the closing t says that the untouched frame value was stored as
    // null.
    EXPECT_EQ(stored("CFLX00, YYLX00, YYSJ00, YYZJ01, BZ0000, YYQJ00 is null"), "1|O-K镜|ROSE-K|10.6|夜戴|t");
    click(Find<QPushButton>(w.get(), "BtnAdd"));
    pickDoctor(w.get());
    w->ShowFramePage(true);
    click(Find<QPushButton>(w.get(), "BtnSave"));
    const QString frame = Find<QLineEdit>(w.get(), "EditYGCFH")->text();
    ASSERT_NE(lens, frame);

    // Two open prescriptions: the choice dialog lists both; Cancel leaves the window empty.
    QStringList lines;
    // Runs inside open below, while lines is still in scope. Cancelling must leave an empty window
    // in mode 0, not one of the two prescriptions.
    dialogs.expect("TfrmYS_YXCFXZ", [&](QWidget* d) {
        auto* c = qobject_cast<TfrmYS_YXCFXZ*>(d);
        for (int i = 0; i < Find<QListWidget>(c, "LBox")->count(); ++i)
            lines << Find<QListWidget>(c, "LBox")->item(i)->text();
        EXPECT_EQ(Find<QListWidget>(c, "LBox")->currentRow(), 0);
        return int(QDialog::Rejected);
    });
    auto cancelled = open();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(lens + "     ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(" 非框架镜"));
    EXPECT_TRUE(lines[1].endsWith(" 框架镜"));
    EXPECT_TRUE(Find<QLineEdit>(cancelled.get(), "EditYGCFH")->text().isEmpty());
    EXPECT_EQ(cancelled->EditMode(), 0);

    // Choosing the contact lenses shows their page.
    dialogs.expect("TfrmYS_YXCFXZ", [&](QWidget* d) {
        // Row 0 is the contact lens prescription, as the first listing has just shown.
        Find<QListWidget>(qobject_cast<TfrmYS_YXCFXZ*>(d), "LBox")->setCurrentRow(0);
        return int(QDialog::Accepted);
    });
    auto chosen = open();
    EXPECT_FALSE(chosen->FramePage());
    EXPECT_EQ(box<QComboBox>(chosen.get(), "EcmbYYSJ")->currentText(), "ROSE-K");
    EXPECT_EQ(box<QLineEdit>(chosen.get(), "EditBZ1")->text(), "夜戴");
    click(Find<QPushButton>(chosen.get(), "BtnRefresh"));

    // The optical shop charged it: no delete. Another state: deleted after the question.
    db.exec({"insert into YF_MZCF00 (CFLSH0, YGLSH0, CFZT00) values ('YG1', ?, '1')", {lens.toLongLong()}});
    db.commit();
    click(Find<QPushButton>(chosen.get(), "BtnDelete"));
    boxes.expectOne(IMessageBoxes::Warning, "对不起！该处方已配镜，你无法进行删除操作！");
    db.exec("update YF_MZCF00 set CFZT00 = '3' where CFLSH0 = 'YG1'");
    db.commit();
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QPushButton>(chosen.get(), "BtnDelete"));
    auto q = boxes.take();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].text, "删除当前验光处方，真的吗?");
    // No is the default, so pressing Enter by habit does not delete.
    EXPECT_EQ(q[0].defaultAnswer, IMessageBoxes::No);
    EXPECT_EQ(db.scalar({"select count(*) from YS_YGCFB0 where YGLSH0 = ?", {lens.toLongLong()}}).toInt(), 0);
    EXPECT_TRUE(Find<QLineEdit>(chosen.get(), "EditYGCFH")->text().isEmpty());
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(OptometryWindow, AddingNeedsAValidRegistration)
{
    // Only the number box differs from the other tests, as the visit still carries 640001. The
    // refusal therefore follows the number shown in the window.
    auto w = open("640002");
    click(Find<QPushButton>(w.get(), "BtnAdd"));
    boxes.expectOne(IMessageBoxes::Warning, "没有有效挂号，请挂号！");
    EXPECT_EQ(w->EditMode(), 0);
}

TEST_F(OptometryWindow, FarNearCodes)
{
    // The code is not a pair of bits: near alone is 0 and neither is 2, so a cleared pair must not
    // be written as 0.
    EXPECT_EQ(FarNearCode(true, true), "3");
    EXPECT_EQ(FarNearCode(true, false), "1");
    EXPECT_EQ(FarNearCode(false, true), "0");
    EXPECT_EQ(FarNearCode(false, false), "2");
    EXPECT_TRUE(NearTicked("0") && !FarTicked("0"));
    EXPECT_TRUE(FarTicked("3") && NearTicked("3"));
}

}  // namespace
