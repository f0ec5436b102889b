// The work list of the treatment room driven as its nurse drives it: the patient's number
// typed and Enter, a row chosen, the count typed, "执行(&E)" clicked and the questions
// answered; several rows executed at once with the result list read back.
#include "MedTechFixture.h"
#include "core/IniFile.h"
#include "db/DataModule.h"
#include "login/LoginIni.h"
#include "medtech/MedTechRules.h"
#include "medtech/TFrmErrMsg.h"
#include "medtech/TfrmYJ_Xmzx.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestText.h"
#include "widgets/GridFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QScopeGuard>
#include <QToolButton>

namespace {

class WorkListWindow : public MedTechDb {
protected:
    void SetUp() override
    {
        MedTechDb::SetUp();
        w = new TfrmYJ_Xmzx(db);
        w->SetCardReader(reader());
        w->resize(1200, 700);
        w->show();
        QCoreApplication::processEvents();
    }
    // The chip card reader at the desk: it holds the card of the patient `card` names (none
    // while empty) and counts how often the window asks it.
    TfrmYJ_Xmzx::CardReader reader()
    {
        return [this](QString& id) {
            ++reads;
            if (card.isEmpty())
                return false;
            id = card;
            return true;
        };
    }
    void TearDown() override
    {
        delete w;
        MedTechDb::TearDown();
    }
    // The window closed and opened again (it reads the wards and Login.INI when it shows).
    void reopen()
    {
        delete w;
        w = new TfrmYJ_Xmzx(db);
        w->SetCardReader(reader());
        w->resize(1200, 700);
        w->show();
        QCoreApplication::processEvents();
    }
    // The combo stepped with the arrow keys to the entry shown as text.
    static void stepTo(QComboBox* combo, const QString& text)
    {
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        while (combo->currentText() != text && combo->currentIndex() + 1 < combo->count())
            QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentText(), text);
    }
    // An inpatient request of a ward (the ward's order), as the ward's page left it.
    void inpatient(const QString& no, qint64 patient, int ward, const QString& state = QStringLiteral("2"))
    {
        request(no, 97001, state, 1, 10, patient, patient);
        admin().exec({"UPDATE YJ_YW0000 SET MZZYBZ = '1', KDBQ00 = ?, ZYHGHH = ? WHERE YJDJH0 = ?",
                      {ward, QStringLiteral("Z%1").arg(patient), no}});
    }
    void typeNumber(const QString& number)
    {
        Find<QLineEdit>(w, "UMEdtZYHGHH")->setFocus();
        Find<QLineEdit>(w, "UMEdtZYHGHH")->selectAll();
        QTest::keyClicks(Find<QLineEdit>(w, "UMEdtZYHGHH"), number);
        QTest::keyClick(Find<QLineEdit>(w, "UMEdtZYHGHH"), Qt::Key_Return);
    }
    QStringList listed(const char* field = "YJDJH0") const
    {
        QStringList out;
        auto* m = Find<QTableView>(w, "DBGridEh1")->model();
        int col = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == QLatin1String(field))
                col = c;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, col).data().toString();
        return out;
    }
    void choose(const QString& number)
    {
        const int row = listed().indexOf(number);
        ASSERT_GE(row, 0) << number.toStdString();
        Find<QTableView>(w, "DBGridEh1")->setCurrentIndex(Find<QTableView>(w, "DBGridEh1")->model()->index(row, 0));
    }
    void typeCount(const QString& count)
    {
        Find<QLineEdit>(w, "UMEdtZxsl")->selectAll();
        QTest::keyClicks(Find<QLineEdit>(w, "UMEdtZxsl"), count);
    }

    // The texts of a grid's column named by its field, top to bottom.
    QStringList column(const char* grid, const char* field) const
    {
        QStringList out;
        auto* m = Find<QTableView>(w, grid)->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == QLatin1String(field))
                for (int r = 0; r < m->rowCount(); ++r)
                    out << m->index(r, c).data().toString().trimmed();
        return out;
    }
    QStringList texts()
    {
        QStringList out;
        for (const auto& b : boxes.take())
            out << b.text;
        return out;
    }

    TfrmYJ_Xmzx* w = nullptr;
    QString card;
    int reads = 0;
    ScriptedMessageBoxes boxes;
};

TEST_F(WorkListWindow, NumberListsThePatientsOpenRequestsOfTheDepartment)
{
    request("0000970001", 97001, "2");
    request("0000970002", 97002, "0");
    request("0000970003", 97001, "3");                                          // executed
    request("0000970004", 97005, "2", 1, 10, medtest::Patient, medtest::Visit, medtest::Laboratory);  // another dept
    request("0000970005", 97001, "2", 1, 10, medtest::OtherPatient, medtest::OtherVisit);           // another patient
    request("0000970006", 97001, "2");
    admin().exec("INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, SL0000, YJKSBH, KDRQ00, XMZT00, "
                 "CXDJH0) SELECT '0000970007', BRID00, ZYGHID, ZYHGHH, '0', ZLXMID, -1, YJKSBH, KDRQ00, '0', YJDJH0 "
                 "FROM YJ_YW0000 WHERE YJDJH0 = '0000970006'");  // reverses 0000970006
    typeNumber(QStringLiteral("97200"));
    EXPECT_EQ(Find<QLineEdit>(w, "Edtxm")->text(), QStringLiteral("刘洋"));
    EXPECT_EQ(Find<QLineEdit>(w, "EdtFb")->text(), QStringLiteral("自费"));
    EXPECT_EQ(Find<QComboBox>(w, "ECmbBoxZhye")->currentText(), QStringLiteral("门诊100"));
    EXPECT_EQ(listed(), (QStringList{"0000970001", "0000970002"}));
    EXPECT_EQ(listed("XMZT00"), (QStringList{"已收费", "已申请"}));

    Find<QToolButton>(w, "YZX")->click();
    EXPECT_EQ(listed(), (QStringList{"0000970003"}));

    // Without a number the list holds the department's requests of every patient.
    Find<QToolButton>(w, "YZX")->click();
    Find<QLineEdit>(w, "UMEdtZYHGHH")->selectAll();
    QTest::keyClick(Find<QLineEdit>(w, "UMEdtZYHGHH"), Qt::Key_Delete);
    QTest::keyClick(Find<QLineEdit>(w, "UMEdtZYHGHH"), Qt::Key_Return);
    EXPECT_EQ(listed(), (QStringList{"0000970001", "0000970002", "0000970005"}));
}

// "过滤(&F)" narrows the list to the current cell's value of its column, as the doctor
// confirms it in the look-for dialog.
TEST_F(WorkListWindow, TheFilterButtonNarrowsTheListToTheCurrentColumnsValue)
{
    request("0000970001", 97001, "2");
    request("0000970002", 97002, "2");
    request("0000970003", 97001, "2");
    // The window's conditions outlive it (they belong to its name): gone after the test.
    const auto forget = qScopeGuard([] { GridFilterConditions().clear(); });
    typeNumber(QStringLiteral("97200"));
    QStringList all = listed();
    all.sort();
    ASSERT_EQ(all, (QStringList{"0000970001", "0000970002", "0000970003"}));
    auto* grid = Find<QTableView>(w, "DBGridEh1");
    auto* m = grid->model();
    int item = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == QLatin1String("ZLXMJC"))
            item = c;
    ASSERT_GE(item, 0);
    grid->setCurrentIndex(m->index(listed().indexOf(QStringLiteral("0000970002")), item));
    ScriptedDialogs dialogs;
    dialogs.expect(QStringLiteral("FrmLookFor_GridEh"), [](QWidget* d) {
        auto* text = ScriptedDialogs::child<QLineEdit>(d, QStringLiteral("EdtString"));
        EXPECT_EQ(text->text(), QStringLiteral("换药")) << "the current cell";
        QTest::keyClick(text, Qt::Key_Return);
        return int(QDialog::Accepted);
    });
    Find<QToolButton>(w, "TBtnFilter")->click();
    EXPECT_EQ(listed(), (QStringList{"0000970002"}));
}

// A request derived from a prescription shows, beside the list, the drug lines of the
// prescription whose usage brought it; an ordinary request shows its detail items.
TEST_F(WorkListWindow, ADerivedRequestShowsTheDrugLinesItCameFrom)
{
    admin().exec("INSERT INTO YF_MZCF00 (CFLSH0, BRID00, CFZT00, SRRQ00) VALUES ('RX00000003', 97100, '1', '20261214')");
    admin().exec("INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPMC00, YPGG00, YFID00, CSL000, JLDW00, YYSJ00, YYSJDW, ZB0000) "
                 "VALUES (970301, 'RX00000003', '生理盐水', '250ml', '301', 250, 'ml', 3, '天', '1'), "
                 "(970302, 'RX00000003', '维生素C片', '0.1g', '001', 1, '片', 3, '天', '2')");
    admin().exec("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, PCMC00, YPYFMC) VALUES (970301, 'RX00000003', '每日一次', '静滴'), "
                 "(970302, 'RX00000003', '每日三次', '口服')");
    admin().exec("INSERT INTO MZ_DCXMGZ (ID0000, CSLY00, LYXMID, XMLB00, DCXMID, CJFS00) VALUES "
                 "(97003, '0', '301', 1, 97001, '0')");
    request("0000970001", 97001, "2");
    admin().exec("UPDATE YJ_YW0000 SET YZCFID = 'RX00000003', DCBZ00 = '1' WHERE YJDJH0 = '0000970001'");
    request("0000970002", 97002, "2");
    typeNumber(QStringLiteral("97200"));
    choose(QStringLiteral("0000970001"));
    const QWidget* shown = Find<QTabWidget>(w, "PageControl")->currentWidget();
    auto* drugs = Find<QTableView>(w, "DBGridCfmx")->model();
    QStringList cells;
    for (int r = 0; r < drugs->rowCount(); ++r)
        for (int c = 0; c < drugs->columnCount(); ++c)
            cells << drugs->index(r, c).data().toString().trimmed();
    const int lines = drugs->rowCount();
    choose(QStringLiteral("0000970002"));
    const QWidget* ordinary = Find<QTabWidget>(w, "PageControl")->currentWidget();
    admin().exec("DELETE FROM MZ_DCXMGZ WHERE ID0000 = 97003");
    admin().exec("DELETE FROM YF_MZCFMX WHERE CFLSH0 = 'RX00000003'");
    admin().exec("DELETE FROM YS_CFMX00 WHERE CFLSH0 = 'RX00000003'");
    admin().exec("DELETE FROM YF_MZCF00 WHERE CFLSH0 = 'RX00000003'");
    EXPECT_EQ(shown, Find<QTableView>(w, "DBGridCfmx"));
    EXPECT_EQ(lines, 1) << cells.join(u' ').toStdString();
    EXPECT_TRUE(cells.contains(QStringLiteral("生理盐水"))) << cells.join(u' ').toStdString();
    EXPECT_FALSE(cells.contains(QStringLiteral("维生素C片"))) << "a drug of another usage brought nothing here";
    EXPECT_NE(ordinary, Find<QTableView>(w, "DBGridCfmx"));
}

TEST_F(WorkListWindow, UnknownNumberShowsTheErrorAndListsTheWholeScope)
{
    request("0000970001", 97001, "2");
    typeNumber(QStringLiteral("12345"));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, -1);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("门诊号\"12345\"不存在"))) << shown[0].text.toStdString();
    EXPECT_EQ(listed(), (QStringList{"0000970001"}));
}

TEST_F(WorkListWindow, CountUpToTheRemainingIsExecutedOneMoreIsRefused)
{
    request("0000970001", 97001, "2", 3);
    typeNumber(QStringLiteral("97200"));
    EXPECT_EQ(Find<QLineEdit>(w, "UMEdtZxsl")->text(), QStringLiteral("3"));
    typeCount(QStringLiteral("1"));
    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(w, "TBtnExec")->click();
    EXPECT_EQ(boxes.take().size(), 2u);  // the question and "执行完毕"
    EXPECT_EQ(committed("SELECT ZXSL00 || '/' || XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000970001'"), QStringLiteral("1.00/2"));
    EXPECT_EQ(Find<QLineEdit>(w, "UMEdtZxsl")->text(), QStringLiteral("2"));

    typeCount(QStringLiteral("3"));
    Find<QToolButton>(w, "TBtnExec")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("执行数量太大,必须小于2"));

    typeCount(QStringLiteral("2"));
    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(w, "TBtnExec")->click();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("是否执行项目：静脉注射？\r执行数量为：2"));
    EXPECT_EQ(shown[1].text, QStringLiteral("执行完毕"));
    EXPECT_EQ(committed("SELECT ZXSL00 || '/' || XMZT00 || '/' || ZXRXM0 FROM YJ_YW0000 WHERE YJDJH0 = '0000970001'"),
              QStringLiteral("3.00/3/王护士"));
    EXPECT_EQ(committed("SELECT string_agg(ZXCS00 || ':' || ZXSL00, ',' ORDER BY ZXCS00) FROM YJ_YWZXJL"),
              QStringLiteral("1:1.00,2:2.00"));
    // Fully executed, it has left the open list.
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(WorkListWindow, UnchargedRequestNeedsThePatientsCard)
{
    request("0000970002", 97002, "1", 1, 30);
    typeNumber(QStringLiteral("97200"));
    Find<QToolButton>(w, "TBtnExec")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("门诊未收费的项目必须读卡之后才能扣费并执行！"));

    card = QString::number(medtest::Patient);
    w->BtnReadCardClick();
    ASSERT_EQ(w->CardState(), 1);
    EXPECT_EQ(Find<QComboBox>(w, "ECmbBoxZhye")->count(), 2);
    EXPECT_EQ(listed(), (QStringList{"0000970002"}));

    // Another patient's card in the reader is refused.
    card = QString::number(medtest::OtherPatient);
    Find<QToolButton>(w, "TBtnExec")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("读卡错误，请将该病人的IC卡放入读卡器，再执行(并扣费)项目！"));
    EXPECT_EQ(committed("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000970002'"), QStringLiteral("1"));

    card = QString::number(medtest::Patient);
    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(w, "TBtnExec")->click();
    EXPECT_EQ(boxes.take().size(), 2u);
    EXPECT_EQ(committed("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000970002'"), QStringLiteral("3"));
    // Charged on the way: the deposit lost the request's amount on one charge document.
    EXPECT_EQ(committed("SELECT ZYE000 || '/' || KYJE00 FROM SF_BRZHXX WHERE BRID00 = 97100"), QStringLiteral("70.00/70.00"));
    EXPECT_EQ(committed("SELECT count(*) FROM SF_BRFY00 f JOIN YJ_YW0000 y ON y.SFDJH0 = f.DJH000 WHERE f.HJJE00 = 30"),
              QStringLiteral("1"));
}

// An uncharged request of no amount is executed without any charge: no charge document,
// the deposit untouched, and no charge number on the request, since a number would name a
// document that does not exist (the cashier's and the refund's look-ups follow it).
TEST_F(WorkListWindow, AnUnchargedRequestOfNoAmountTakesNoChargeNumber)
{
    request("0000970002", 97002, "1", 1, 0);
    card = QString::number(medtest::Patient);
    w->BtnReadCardClick();
    ASSERT_EQ(w->CardState(), 1);
    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(w, "TBtnExec")->click();
    boxes.take();
    EXPECT_EQ(committed("SELECT XMZT00 || '/' || ZXSL00 || '/' || COALESCE(SFDJH0, 0) FROM YJ_YW0000 "
                        "WHERE YJDJH0 = '0000970002'"),
              QStringLiteral("3/1.00/0"));
    EXPECT_EQ(committed("SELECT count(*) FROM SF_BRFY00"), QStringLiteral("0"));
    EXPECT_EQ(committed("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 97100"), QStringLiteral("100.00"));
    EXPECT_FALSE(frmDB->DBHis.inTransaction());
}

TEST_F(WorkListWindow, DepositTooSmallIsShownAndNothingChanges)
{
    request("0000970002", 97002, "1", 1, 300);
    card = QString::number(medtest::Patient);
    w->BtnReadCardClick();
    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(w, "TBtnExec")->click();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].kind, -1);
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("病人预交金不足,差额为:200.00"))) << shown[1].text.toStdString();
    EXPECT_EQ(committed("SELECT XMZT00 || '/' || ZXSL00 FROM YJ_YW0000 WHERE YJDJH0 = '0000970002'"), QStringLiteral("1/0.00"));
    EXPECT_EQ(committed("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 97100"), QStringLiteral("100.00"));
    EXPECT_FALSE(frmDB->DBHis.inTransaction());
}

TEST_F(WorkListWindow, DetailItemIsExecutedAloneWhenChosen)
{
    request("0000970005", 97005, "2", 1, 11, medtest::Patient, medtest::Visit, medtest::Treatment);
    detail("0000970005", 97051, "白细胞计数");
    detail("0000970005", 97052, "红细胞计数");
    typeNumber(QStringLiteral("97200"));
    Find<QTableView>(w, "DBGridMx")->setCurrentIndex(Find<QTableView>(w, "DBGridMx")->model()->index(1, 0));
    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(w, "TBtnExec")->click();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("是否执行子项目：红细胞计数？\r按“是”执行子项目:红细胞计数\r按“否”执行父项目:血常规"
                                            "\r按“取消”不执行任何项目"));
    EXPECT_EQ(committed("SELECT string_agg(XMMC00 || ':' || COALESCE(ZXRXM0, '-'), ',' ORDER BY ID0000) FROM YJ_YWMX00"),
              QStringLiteral("白细胞计数:-,红细胞计数:王护士"));
    EXPECT_EQ(committed("SELECT ZLXMID FROM YJ_YWZXJL"), QStringLiteral("97052"));

    // Cancel executes nothing.
    request("0000970006", 97005, "2", 1, 11);
    detail("0000970006", 97051, "白细胞计数");
    detail("0000970006", 97052, "红细胞计数");
    w->TBtnRefreshClick();
    choose(QStringLiteral("0000970006"));
    boxes.answer(IMessageBoxes::Cancel);
    Find<QToolButton>(w, "TBtnExec")->click();
    EXPECT_EQ(boxes.take().size(), 1u);
    EXPECT_EQ(committed("SELECT count(*) FROM YJ_YWZXJL WHERE YJDJH0 = '0000970006'"), QStringLiteral("0"));
}

TEST_F(WorkListWindow, MultipleExecutionGoesOnPastAFailureAndListsIt)
{
    request("0000970001", 97001, "2", 2);
    request("0000970002", 97002, "2");
    request("0000970003", 97001, "2");
    typeNumber(QStringLiteral("97200"));
    ASSERT_EQ(listed().size(), 3);
    // Another workstation executes the middle one after the list was read.
    admin().exec("UPDATE YJ_YW0000 SET XMZT00 = '3', ZXSL00 = 1 WHERE YJDJH0 = '0000970002'");
    Find<QTableView>(w, "DBGridEh1")->selectAll();
    ScriptedDialogs dialogs;
    QStringList failureRows, allRows;
    dialogs.expect(QStringLiteral("FrmErrMsg"), [&](QWidget* d) {
        auto* grid = ScriptedDialogs::child<QTableWidget>(d, QStringLiteral("SG"));
        auto* box = ScriptedDialogs::child<QCheckBox>(d, QStringLiteral("ChkBoxYZX"));
        for (int r = 0; r < grid->rowCount(); ++r)
            failureRows << grid->item(r, 4)->text() + QLatin1Char(':') + grid->item(r, 3)->text();
        EXPECT_FALSE(box->isChecked());
        box->click();
        box->click();
        box->click();  // ticked again: the executed rows come once
        for (int r = 0; r < grid->rowCount(); ++r)
            allRows << grid->item(r, 0)->text() + QLatin1Char(' ') + grid->item(r, 4)->text();
        return 0;
    });
    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(w, "TBtnExec")->click();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("您所选择的项目汇总如下，是否继续执行？\r\n\r\n\r\n   项  目  简  称")));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("\r\n1、静脉注射"))) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("\r\n2、换药")));
    ASSERT_EQ(failureRows.size(), 1);
    EXPECT_TRUE(failureRows[0].startsWith(QStringLiteral("0000970002:\"换药\"已经执行或已作废"))) << failureRows[0].toStdString();
    // The executed rows follow the failure, numbered on (their order among themselves is
    // the registration number's, the same for both).
    ASSERT_EQ(allRows.size(), 3);
    EXPECT_EQ(allRows[0], QStringLiteral("1 0000970002"));
    EXPECT_TRUE(allRows.contains(QStringLiteral("2 0000970001")) || allRows.contains(QStringLiteral("3 0000970001")));
    EXPECT_TRUE(allRows.contains(QStringLiteral("2 0000970003")) || allRows.contains(QStringLiteral("3 0000970003")));
    EXPECT_EQ(committed("SELECT string_agg(YJDJH0 || '=' || ZXSL00, ',' ORDER BY YJDJH0) FROM YJ_YW0000 WHERE XMZT00 = '3'"),
              QStringLiteral("0000970001=2.00,0000970002=1.00,0000970003=1.00"));
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(WorkListWindow, MultipleExecutionNeedsSeveralRows)
{
    request("0000970001", 97001, "2");
    typeNumber(QStringLiteral("97200"));
    w->tbtnMultiExecClick();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("请先选择多个项目，再点击此按钮"));
}

// Inpatients by ward: "住院" brings the ward combo; a ward chosen shows the arrears combo
// with its label and lists that ward's requests; "欠费" keeps the patients whose inpatient
// deposit is spent, "未欠费" those who have some left; the executed list does not ask
// about arrears; the blank ward hides the arrears combo and lists every ward again.
TEST_F(WorkListWindow, TheWardAndItsArrearsNarrowTheInpatientList)
{
    admin().exec("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BMXZ00, FLAG00, CZBZ00) VALUES (7301, '一病区', '9', '1', '0'), "
                 "(7302, '二病区', '9', '1', '0')");
    admin().exec("INSERT INTO ZY_BRZHXX (BRID00, JFLBID, ZYE000) VALUES (97100, '2', -20), (97101, '2', 300)");
    const auto clean = qScopeGuard([this] {
        admin().exec("DELETE FROM ZY_BRZHXX WHERE BRID00 IN (97100, 97101)");
        admin().exec("DELETE FROM BM_BMBM00 WHERE BMBH00 IN (7301, 7302)");
    });
    reopen();
    inpatient("0000970011", medtest::Patient, 7301);
    inpatient("0000970012", medtest::OtherPatient, 7301);
    inpatient("0000970013", medtest::Patient, 7302);
    inpatient("0000970015", medtest::OtherPatient, 7301, QStringLiteral("3"));
    request("0000970014", 97001, "2");  // the outpatient's
    auto* ward = Find<QComboBox>(w, "CmbBoxBQ");
    auto* arrears = Find<QComboBox>(w, "CmbBoxQF");
    auto sortedList = [this] {
        QStringList l = listed();
        l.sort();
        return l;
    };
    EXPECT_FALSE(ward->isVisible()) << "no wards for outpatients";

    stepTo(Find<QComboBox>(w, "CmbBoxBrlb"), QStringLiteral("住院"));
    EXPECT_TRUE(ward->isVisible());
    QStringList wards;
    for (int i = 0; i < ward->count(); ++i)
        wards << ward->itemText(i);
    EXPECT_EQ(wards, (QStringList{QString(), QStringLiteral("一病区"), QStringLiteral("二病区")}));
    EXPECT_FALSE(arrears->isVisible()) << "no arrears before a ward is chosen";
    QTest::keyClick(Find<QLineEdit>(w, "UMEdtZYHGHH"), Qt::Key_Return);
    EXPECT_EQ(sortedList(), (QStringList{"0000970011", "0000970012", "0000970013"})) << "every ward's inpatients";

    stepTo(ward, QStringLiteral("一病区"));
    EXPECT_TRUE(arrears->isVisible());
    EXPECT_TRUE(Find<QLabel>(w, "LblQF")->isVisible());
    EXPECT_EQ(Find<QLabel>(w, "LblQF")->text(), QStringLiteral("欠费"));
    EXPECT_EQ(arrears->itemText(1) + u',' + arrears->itemText(2), QStringLiteral("未欠费,欠费"));
    Find<QToolButton>(w, "TBtnRefresh")->click();
    EXPECT_EQ(sortedList(), (QStringList{"0000970011", "0000970012"})) << "the ward's own";

    stepTo(arrears, QStringLiteral("欠费"));
    Find<QToolButton>(w, "TBtnRefresh")->click();
    EXPECT_EQ(listed(), (QStringList{"0000970011"})) << "the deposit spent";
    stepTo(arrears, QStringLiteral("未欠费"));
    Find<QToolButton>(w, "TBtnRefresh")->click();
    EXPECT_EQ(listed(), (QStringList{"0000970012"})) << "some deposit left";
    stepTo(arrears, QStringLiteral("欠费"));
    Find<QToolButton>(w, "YZX")->click();
    EXPECT_EQ(listed(), (QStringList{"0000970015"})) << "the executed list of the ward, arrears or not";
    Find<QToolButton>(w, "YZX")->click();

    stepTo(ward, QString());
    EXPECT_FALSE(arrears->isVisible());
    EXPECT_FALSE(Find<QLabel>(w, "LblQF")->isVisible());
    Find<QToolButton>(w, "TBtnRefresh")->click();
    EXPECT_EQ(sortedList(), (QStringList{"0000970011", "0000970012", "0000970013"})) << "the arrears no longer apply";
}

// The page beside the list follows the row: with "显示病情说明" the condition (the visit's
// record from its complaint up to its handling, the examinations left out, and the
// request's description); an inpatient's request derived from a drug usage the lines of
// its ward order, one derived from a skin test that test's order line; otherwise the
// request's detail items.
TEST_F(WorkListWindow, ThePageBesideTheListShowsTheConditionOrTheWardOrdersTheRowCameFrom)
{
    const QString ini = LoginIniPath();
    auto showCondition = [&](const char* yn) {
        IniFile f(ini);
        f.writeString(QStringLiteral("打印参数"), QStringLiteral("显示病情说明"), QString::fromLatin1(yn));
        ASSERT_TRUE(f.save(ini));
    };
    admin().exec({"INSERT INTO YS_BRBL00 (GHID00, GHH000, BRID00, BLNR00) VALUES (97200, '97200', 97100, ?)",
                  {QStringLiteral("门诊病历 刘洋\n主诉：头痛两天\n现病史：受凉后头痛\n辅助检查：血常规正常\n初步诊断：感冒\n"
                                  "处理：休息")
                       .toUtf8()}});
    admin().exec("INSERT INTO BQ_YPYZMX (YZMXID, YZID00, YPMC00, YPGG00, MCSL00, JLDW00, LYL000, ZYFYDW) VALUES "
                 "(9801, 980, '生理盐水', '250ml', 250, 'ml', 1, '瓶'), (9802, 980, '维生素C注射液', '0.5g', 1, 'g', 2, '支'), "
                 "(9803, 981, '青霉素皮试液', '1ml', 1, 'ml', 1, '支'), (9804, 982, '葡萄糖注射液', '500ml', 500, 'ml', 1, '瓶')");
    const auto clean = qScopeGuard([&] {
        admin().exec("DELETE FROM BQ_YPYZMX WHERE YZMXID BETWEEN 9801 AND 9804");
        admin().exec("DELETE FROM YS_BRBL00 WHERE GHID00 = 97200");
        IniFile f(ini);
        f.writeString(QStringLiteral("打印参数"), QStringLiteral("显示病情说明"), QStringLiteral("N"));
        f.save(ini);
    });
    request("0000970001", 97002, "2");
    admin().exec("UPDATE YJ_YW0000 SET SM0000 = '夜间加重' WHERE YJDJH0 = '0000970001'");
    detail("0000970001", 97002, QStringLiteral("换药"));
    inpatient("0000970002", medtest::Patient, 7101);
    admin().exec("UPDATE YJ_YW0000 SET YZCFID = '980', DCBZ00 = '1' WHERE YJDJH0 = '0000970002'");
    inpatient("0000970003", medtest::Patient, 7101);
    admin().exec("UPDATE YJ_YW0000 SET YZCFID = '9803', DCBZ00 = '2' WHERE YJDJH0 = '0000970003'");

    auto cells = [this](const char* grid) {
        QStringList out;
        auto* m = Find<QTableView>(w, grid)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString().trimmed();
        return out;
    };
    auto shown = [this] { return Find<QTabWidget>(w, "PageControl")->currentWidget()->objectName(); };

    for (const char* yn : {"Y", "N"}) {
        SCOPED_TRACE(yn);
        showCondition(yn);
        reopen();
        typeNumber(QStringLiteral("97200"));
        choose(QStringLiteral("0000970001"));
        if (QLatin1String(yn) == QLatin1String("Y")) {
            EXPECT_EQ(shown(), QStringLiteral("MemoBQ"));
            const QString text = Find<QPlainTextEdit>(w, "MemoBQ")->toPlainText();
            EXPECT_TRUE(text.startsWith(QStringLiteral("主诉：头痛两天"))) << s(text);
            EXPECT_TRUE(text.contains(QStringLiteral("现病史：受凉后头痛"))) << s(text);
            EXPECT_TRUE(text.contains(QStringLiteral("初步诊断：感冒"))) << s(text);
            EXPECT_FALSE(text.contains(QStringLiteral("辅助检查"))) << s(text);
            EXPECT_FALSE(text.contains(QStringLiteral("处理"))) << s(text);
            EXPECT_TRUE(text.endsWith(QStringLiteral("说明:夜间加重"))) << s(text);
        } else {
            EXPECT_EQ(shown(), QStringLiteral("DBGridMx"));
            EXPECT_EQ(cells("DBGridMx"), (QStringList{QStringLiteral("换药")}));
        }
    }

    // The ward's orders, whatever the condition switch: the inpatient list without a number.
    stepTo(Find<QComboBox>(w, "CmbBoxBrlb"), QStringLiteral("住院"));
    Find<QLineEdit>(w, "UMEdtZYHGHH")->setFocus();
    Find<QLineEdit>(w, "UMEdtZYHGHH")->selectAll();
    QTest::keyClick(Find<QLineEdit>(w, "UMEdtZYHGHH"), Qt::Key_Delete);
    QTest::keyClick(Find<QLineEdit>(w, "UMEdtZYHGHH"), Qt::Key_Return);
    choose(QStringLiteral("0000970002"));
    EXPECT_EQ(shown(), QStringLiteral("DBGridYzmx"));
    EXPECT_EQ(cells("DBGridYzmx"), (QStringList{QStringLiteral("生理盐水"), QStringLiteral("维生素C注射液")}))
        << "the lines of the order whose usage brought it";
    choose(QStringLiteral("0000970003"));
    EXPECT_EQ(shown(), QStringLiteral("DBGridYzmx"));
    EXPECT_EQ(cells("DBGridYzmx"), (QStringList{QStringLiteral("青霉素皮试液")})) << "the skin test's own line";
}

// A card read with the button is read again for every single execution, whatever the
// request's state: the second execution finds another patient's card in the reader, or
// none, and is refused; the patient's own card lets it through. After an execution the
// patient is looked up again (the card read once more), so the header shows the balance
// the charge left, and the list stays on the next request.
TEST_F(WorkListWindow, EveryExecutionReadsTheCardAgainAndAnotherPatientsCardStopsIt)
{
    request("0000970001", 97001, "1", 1, 30);  // not charged yet: charged by the execution
    request("0000970002", 97002, "2", 1, 10);  // charged at the cashier's
    card = QString::number(medtest::Patient);
    Find<QToolButton>(w, "TBtnReadICK")->click();
    ASSERT_EQ(w->CardState(), 1);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(Find<QComboBox>(w, "ECmbBoxZhye")->currentText(), QStringLiteral("门诊100"));
    ASSERT_EQ(listed(), (QStringList{"0000970001", "0000970002"}));

    choose(QStringLiteral("0000970001"));
    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(w, "TBtnExec")->click();
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("是否执行项目：静脉注射？\r执行数量为：1"), QStringLiteral("执行完毕")}));
    EXPECT_EQ(committed("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000970001'"), QStringLiteral("3"));
    EXPECT_EQ(reads, 3) << "the card before the execution, and again for the patient after it";
    EXPECT_EQ(Find<QComboBox>(w, "ECmbBoxZhye")->currentText(), QStringLiteral("门诊70")) << "the balance after the charge";
    EXPECT_EQ(w->CurrentRow().YJDJH0, QStringLiteral("0000970002")) << "the list goes on with the next request";

    struct Held {
        const char* what;
        QString card;
        QString refusal;
    };
    const Held cases[] = {
        {"another patient's card", QString::number(medtest::OtherPatient),
         QStringLiteral("读卡错误，请将该病人的IC卡放入读卡器，再执行(并扣费)项目！")},
        {"no card", QString(), QStringLiteral("请将该病人的IC卡放入读卡器，再执行(并扣费)项目！")},
    };
    for (const Held& c : cases) {
        SCOPED_TRACE(c.what);
        card = c.card;
        const int before = reads;
        Find<QToolButton>(w, "TBtnExec")->click();
        boxes.expectOne(IMessageBoxes::Information, c.refusal);
        EXPECT_EQ(reads, before + 1) << "asked at this execution";
        EXPECT_EQ(committed("SELECT XMZT00 || '/' || ZXSL00 FROM YJ_YW0000 WHERE YJDJH0 = '0000970002'"),
                  QStringLiteral("2/0.00"));
        EXPECT_EQ(committed("SELECT count(*) FROM YJ_YWZXJL WHERE YJDJH0 = '0000970002'"), QStringLiteral("0"));
        EXPECT_EQ(w->CardState(), 1) << "the card read stands";
    }

    card = QString::number(medtest::Patient);
    const int before = reads;
    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(w, "TBtnExec")->click();
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("是否执行项目：换药？\r执行数量为：1"), QStringLiteral("执行完毕")}));
    EXPECT_EQ(reads, before + 2);
    EXPECT_EQ(committed("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000970002'"), QStringLiteral("3"));
    EXPECT_FALSE(frmDB->DBHis.inTransaction());
}

// The page beside the list, one case a row: a request derived from an outpatient
// prescription shows the prescription's lines that brought it (the skin test's, the
// usage's, or the whole prescription's), also with the condition switched on and also for
// an inpatient's request derived from a whole outpatient prescription; one derived from a
// ward order shows the order's lines; otherwise, with related items kept, the visit's
// related requests when there are any, else the condition (the record from the complaint
// to the diagnosis without the examinations, and the request's description) when it is
// switched on, else the request's detail items.
TEST_F(WorkListWindow, ThePageBesideTheListFollowsWhereTheRequestCameFrom)
{
    const QString ini = LoginIniPath();
    auto showCondition = [&](bool on) {
        IniFile f(ini);
        f.writeString(QStringLiteral("打印参数"), QStringLiteral("显示病情说明"), on ? QStringLiteral("Y") : QStringLiteral("N"));
        ASSERT_TRUE(f.save(ini));
    };
    admin().exec("INSERT INTO YF_MZCF00 (CFLSH0, BRID00, CFZT00, SRRQ00) VALUES ('RX00000004', 97100, '1', '20261214'), "
                 "('RX00000005', 97100, '1', '20261214')");
    admin().exec("INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPMC00, YPGG00, YFID00, PSLBID, CSL000, JLDW00, YYSJ00, YYSJDW, ZB0000) "
                 "VALUES (970401, 'RX00000004', '生理盐水', '250ml', '301', NULL, 250, 'ml', 3, '天', '1'), "
                 "(970402, 'RX00000004', '青霉素钠', '80万U', '002', '5', 1, '支', 3, '天', '2')");
    admin().exec("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPMC00, PCMC00, YPYFMC, ZB0000) VALUES "
                 "(970401, 'RX00000004', '生理盐水', '每日一次', '静滴', '1'), "
                 "(970402, 'RX00000004', '青霉素钠', '每日两次', '肌注', '2'), "
                 "(970501, 'RX00000005', '葡萄糖注射液', '每日一次', '静滴', '1'), "
                 "(970502, 'RX00000005', '头孢呋辛钠', '每日一次', '静滴', '1')");
    admin().exec("INSERT INTO MZ_DCXMGZ (ID0000, CSLY00, LYXMID, XMLB00, DCXMID, CJFS00) VALUES "
                 "(97004, '0', '301', 1, 97001, '0'), (97005, '1', '5', 1, 97002, '0')");
    admin().exec("INSERT INTO BQ_YPYZMX (YZMXID, YZID00, YPMC00, YPGG00, MCSL00, JLDW00, LYL000, ZYFYDW) VALUES "
                 "(9811, 983, '氯化钾注射液', '10ml', 10, 'ml', 1, '支'), (9812, 983, '葡萄糖注射液', '500ml', 500, 'ml', 1, '瓶')");
    admin().exec({"INSERT INTO YS_BRBL00 (GHID00, GHH000, BRID00, BLNR00) VALUES (97200, '97200', 97100, ?)",
                  {QStringLiteral("门诊病历 刘洋\n主诉：头痛两天\n现病史：受凉后头痛\n辅助检查：血常规正常\n初步诊断：感冒\n"
                                  "处理：休息")
                       .toUtf8()}});
    const auto clean = qScopeGuard([&] {
        admin().exec("DELETE FROM XT_ZLDCZL WHERE ID0000 IN (97001, 97002)");
        admin().exec("DELETE FROM YS_BRBL00 WHERE GHID00 = 97200");
        admin().exec("DELETE FROM BQ_YPYZMX WHERE YZMXID IN (9811, 9812)");
        admin().exec("DELETE FROM MZ_DCXMGZ WHERE ID0000 IN (97004, 97005)");
        admin().exec("DELETE FROM YF_MZCFMX WHERE CFLSH0 IN ('RX00000004', 'RX00000005')");
        admin().exec("DELETE FROM YS_CFMX00 WHERE CFLSH0 = 'RX00000004'");
        admin().exec("DELETE FROM YF_MZCF00 WHERE CFLSH0 IN ('RX00000004', 'RX00000005')");
        IniFile f(ini);
        f.writeString(QStringLiteral("打印参数"), QStringLiteral("显示病情说明"), QStringLiteral("N"));
        f.save(ini);
    });

    enum class Links { None, Unrelated, Related };
    struct PageCase {
        const char* name;
        bool inpatient;
        int item;
        const char* DCBZ00;
        const char* YZCFID;
        const char* ZLDCCF;
        bool condition;
        Links links;
        const char* page;   // the widget shown
        const char* field;  // its column read back (none: the text of the condition)
        QStringList shown;
    };
    const QString condition = QStringLiteral("主诉：头痛两天\n现病史：受凉后头痛\n初步诊断：感冒\n说明:夜间加重");
    const PageCase cases[] = {
        {"skin test of an outpatient prescription", false, 97002, "2", "RX00000004", "", true, Links::None, "DBGridCfmx",
         "YPMC00", {QStringLiteral("青霉素钠")}},
        {"usage of an outpatient prescription", false, 97001, "1", "RX00000004", "", true, Links::None, "DBGridCfmx",
         "YPMC00", {QStringLiteral("生理盐水")}},
        {"a whole outpatient prescription", false, 97001, "0", "", "RX00000005", true, Links::Related, "DBGridCfmx",
         "YPMC00", {QStringLiteral("葡萄糖注射液"), QStringLiteral("头孢呋辛钠")}},
        {"an inpatient's request of a whole outpatient prescription", true, 97001, "0", "", "RX00000005", false,
         Links::None, "DBGridCfmx", "YPMC00", {QStringLiteral("葡萄糖注射液"), QStringLiteral("头孢呋辛钠")}},
        {"usage of a ward order", true, 97001, "1", "983", "", true, Links::None, "DBGridYzmx", "YPMC00",
         {QStringLiteral("氯化钾注射液"), QStringLiteral("葡萄糖注射液")}},
        {"related items kept, none for this request: the condition", false, 97001, "", "", "", true, Links::Unrelated,
         "MemoBQ", nullptr, condition.split(u'\n')},
        {"the visit's related request", false, 97001, "", "", "", true, Links::Related, "DBGridRelated", "YJDJH0",
         {QStringLiteral("0000970009")}},
        {"the condition switched off: the detail items", false, 97005, "", "", "", false, Links::None, "DBGridMx",
         "XMMC00", {QStringLiteral("白细胞计数"), QStringLiteral("红细胞计数")}},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        admin().exec("DELETE FROM YJ_YWMX00");
        admin().exec("DELETE FROM YJ_YW0000");
        admin().exec("DELETE FROM XT_ZLDCZL WHERE ID0000 IN (97001, 97002)");
        if (c.links == Links::Unrelated)
            admin().exec("INSERT INTO XT_ZLDCZL (ID0000, ZLXMID, DCXMID) VALUES (97001, 97002, 97005)");
        if (c.links == Links::Related)
            admin().exec("INSERT INTO XT_ZLDCZL (ID0000, ZLXMID, DCXMID) VALUES (97002, 97002, 97001)");
        if (c.inpatient)
            inpatient("0000970001", medtest::Patient, 7101);
        else
            request("0000970001", c.item, "2");
        admin().exec({"UPDATE YJ_YW0000 SET ZLXMID = ?, DCBZ00 = NULLIF(?, ''), YZCFID = NULLIF(?, ''), "
                      "ZLDCCF = NULLIF(?, ''), SM0000 = '夜间加重' WHERE YJDJH0 = '0000970001'",
                      {c.item, QString::fromLatin1(c.DCBZ00), QString::fromLatin1(c.YZCFID), QString::fromLatin1(c.ZLDCCF)}});
        if (c.item == 97005) {
            detail("0000970001", 97051, QStringLiteral("白细胞计数"));
            detail("0000970001", 97052, QStringLiteral("红细胞计数"));
        }
        request("0000970009", 97002, "2");  // the visit's other request
        showCondition(c.condition);
        reopen();
        if (c.inpatient) {
            stepTo(Find<QComboBox>(w, "CmbBoxBrlb"), QStringLiteral("住院"));
            QTest::keyClick(Find<QLineEdit>(w, "UMEdtZYHGHH"), Qt::Key_Return);
        } else {
            typeNumber(QStringLiteral("97200"));
        }
        choose(QStringLiteral("0000970001"));
        auto* pages = Find<QTabWidget>(w, "PageControl");
        EXPECT_EQ(pages->currentWidget()->objectName(), QLatin1String(c.page));
        for (int t = 1; t < pages->count(); ++t)
            EXPECT_EQ(pages->isTabVisible(t), pages->widget(t) == pages->currentWidget()) << "only its own page offered";
        if (c.field)
            EXPECT_EQ(column(c.page, c.field), c.shown);
        else
            EXPECT_EQ(Find<QPlainTextEdit>(w, "MemoBQ")->toPlainText().split(u'\n'), c.shown);

        // The other category resets the window: back on the detail items' page, nothing of the row left.
        stepTo(Find<QComboBox>(w, "CmbBoxBrlb"), c.inpatient ? QStringLiteral("门诊") : QStringLiteral("住院"));
        EXPECT_EQ(pages->currentWidget()->objectName(), QLatin1String("DBGridMx"));
        for (int t = 1; t < pages->count(); ++t)
            EXPECT_FALSE(pages->isTabVisible(t)) << pages->tabText(t).toStdString();
        EXPECT_TRUE(Find<QPlainTextEdit>(w, "MemoBQ")->toPlainText().isEmpty());
        EXPECT_TRUE(listed().isEmpty());
    }
}

// A click on a column's title filters that column like "过滤(&F)": the clicked column
// becomes current, so the dialog offers the current row's value of it, and whole-row
// selection is off while the dialog runs and on again after it.
TEST_F(WorkListWindow, ATitleClickFiltersTheClickedColumnOfTheCurrentRow)
{
    request("0000970001", 97001, "2");
    request("0000970002", 97002, "2");
    request("0000970003", 97001, "2");
    const auto forget = qScopeGuard([] { GridFilterConditions().clear(); });
    typeNumber(QStringLiteral("97200"));
    auto* grid = Find<QTableView>(w, "DBGridEh1");
    choose(QStringLiteral("0000970002"));
    ASSERT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    int item = -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == QLatin1String("KDYSXM"))
            item = c;
    ASSERT_GE(item, 0);
    QHeaderView* titles = grid->horizontalHeader();
    grid->scrollTo(grid->model()->index(0, item));
    ScriptedDialogs dialogs;
    QString offered;
    QAbstractItemView::SelectionBehavior during = QAbstractItemView::SelectRows;
    int currentColumn = -1;
    dialogs.expect(QStringLiteral("FrmLookFor_GridEh"), [&](QWidget* d) {
        auto* text = ScriptedDialogs::child<QLineEdit>(d, QStringLiteral("EdtString"));
        offered = text->text();
        during = grid->selectionBehavior();
        currentColumn = grid->currentIndex().column();
        QTest::keyClick(text, Qt::Key_Return);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(item) + titles->sectionSize(item) / 2, titles->height() / 2));
    EXPECT_EQ(offered, QStringLiteral("张医生")) << "the current row's value of the clicked column";
    EXPECT_EQ(currentColumn, item);
    EXPECT_EQ(during, QAbstractItemView::SelectItems);
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QStringList left = listed();
    left.sort();
    EXPECT_EQ(left, (QStringList{"0000970001", "0000970002", "0000970003"})) << "every request is 张医生's";

    // Another column's title: the item of the current row.
    int name = -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == QLatin1String("ZLXMJC"))
            name = c;
    choose(QStringLiteral("0000970003"));
    grid->scrollTo(grid->model()->index(0, name));
    dialogs.expect(QStringLiteral("FrmLookFor_GridEh"), [&](QWidget* d) {
        auto* text = ScriptedDialogs::child<QLineEdit>(d, QStringLiteral("EdtString"));
        offered = text->text();
        QTest::keyClick(text, Qt::Key_Return);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(name) + titles->sectionSize(name) / 2, titles->height() / 2));
    EXPECT_EQ(offered, QStringLiteral("静脉注射"));
    left = listed();
    left.sort();
    EXPECT_EQ(left, (QStringList{"0000970001", "0000970003"}));
}

// The header's keys: Enter in the category goes on to the number. A magnetic card swiped
// into the card edit (its stripe typed faster than a hand types, then Enter) lists its
// patient with the patient's own fee class (a chip card shows the insurance's), and an
// execution then asks the chip card reader nothing.
TEST_F(WorkListWindow, ACardSwipedIntoTheCardEditListsItsPatientAndIsNotReadAgain)
{
    MagneticCardDesk cards(admin());
    request("0000970002", 97002, "1", 1, 30);
    request("0000970005", 97001, "2", 1, 10, medtest::OtherPatient, medtest::OtherVisit);
    reopen();

    auto* category = Find<QComboBox>(w, "CmbBoxBrlb");
    category->setFocus();
    QTest::keyClick(category, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), Find<QLineEdit>(w, "UMEdtZYHGHH")) << "Enter in the category goes on to the number";

    auto* cardEdit = Find<QLineEdit>(w, "EdtKH");
    ASSERT_FALSE(cardEdit->isReadOnly()) << "a hospital with magnetic cards swipes them into the edit";
    cardEdit->setFocus();
    QTest::keyClicks(cardEdit, QStringLiteral(";900002=1?"));
    QTest::keyClick(cardEdit, Qt::Key_Return);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(w->CardState(), 2);
    EXPECT_EQ(cardEdit->text(), QStringLiteral("F900002")) << "the card's face number";
    EXPECT_EQ(Find<QLineEdit>(w, "Edtxm")->text(), QStringLiteral("刘洋"));
    EXPECT_EQ(Find<QLineEdit>(w, "EdtFb")->text(), QStringLiteral("自费")) << "the patient's own fee class";
    EXPECT_EQ(Find<QComboBox>(w, "ECmbBoxZhye")->count(), 2) << "both balances";
    EXPECT_EQ(listed(), QStringList{"0000970002"}) << "the card's patient's requests";

    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(w, "TBtnExec")->click();
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("是否执行项目：换药？\r执行数量为：1"), QStringLiteral("执行完毕")}));
    EXPECT_EQ(committed("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000970002'"), QStringLiteral("3"));
    EXPECT_EQ(reads, 0) << "a swiped card is not asked for at the reader";

    // The same patient's chip card shows the insurance's name of his fee class.
    card = QString::number(medtest::Patient);
    Find<QToolButton>(w, "TBtnReadICK")->click();
    EXPECT_EQ(w->CardState(), 1);
    EXPECT_EQ(Find<QLineEdit>(w, "EdtFb")->text(), QStringLiteral("市医保"));
}

}  // namespace
