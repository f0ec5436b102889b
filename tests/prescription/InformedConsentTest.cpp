// The informed consent of a herbal prescription with doses above the drugs' maxima: the
// drug text as the form and its print show it, the opener after the save (new, re-edit,
// removal), the form's save stored once per prescription, and its printout.
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "prescription/InformedConsent.h"
#include "prescription/TFrmYS_CFZQTYS.h"
#include "print/TFrm_Tpl_Preview.h"
#include "print/TPrintPreview.h"
#include "support/FindWidget.h"
#include "support/BuildFolders.h"
#include "support/DataModuleSuite.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBoxes.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs the informed consent of one herbal prescription, number 5001, from its stored lines to its
// printout. SetUp writes the patient, the doctor, the drugs with their maxima and three lines; a
// test may change some of these rows and commit before it calls EditInformedConsent. Handlers
// scripted beforehand then act as the doctor inside the dialogs this call opens, so dialogs and
// answers have to be queued before the call. The outcome is read back from YS_ZQTYS0, from the
// texts gathered in asked and from a PDF of the print.
class InformedConsentTest : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        // These tables are emptied completely because later checks read YS_ZQTYS0 without a where
        // clause and rely on finding only the row the test stored.
        for (const char* t : {"YS_ZQTYS0", "YS_CFMX00", "YS_CFXXB0", "YS_BRZDXX"})
            db.exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
        db.exec("delete from BM_YD0000 where YPNM00 between 7701 and 7704");
        db.exec("delete from BM_BRXXB0 where BRID00 in (530001, 530002)");
        db.exec("delete from BM_YGBM00 where YGBH00 = 3201");
        db.exec("delete from BM_BMBM00 where BMBH00 = 131");
        db.exec("delete from IC_YHXX00 where BRID00 = 530001");
        // Taken from the server's date so that the expected age does not drift with the calendar.
        // Forty years and three months must show as 41岁, so the year already begun counts as a
        // full one.
        const QDate birth = ServerNow().date().addYears(-40).addMonths(-3);
        db.exec({"insert into BM_BRXXB0 (BRID00, BRXM00, BRXB00, BRCSRQ) values (530001, '孙丽', '女', ?), "
                "(530002, '周医生', '男', '19700101')",
                {birth.toString("yyyyMMdd")}});
        // The telephone belongs to the patient record 530002, which the doctor's staff row points
        // to through BRID00. The form offers it as the contact, and without it the form's title
        // asks for it.
        db.exec("update BM_BRXXB0 set BRDH00 = '13800001111' where BRID00 = 530002");
        db.exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('C530001', 530001, '1')");
        db.exec("insert into BM_YGBM00 (YGBH00, ZWXM00, BMBH00, BRID00) values (3201, '周医生', 131, 530002)");
        db.exec("insert into BM_BMBM00 (BMBH00, BMMC00) values (131, '中医科')");
        db.exec("insert into BM_YD0000 (YPNM00, YPMC00, ZDXL00) values (7701, '制附子', 15), (7702, '细辛', 3), "
                "(7703, '甘草', 0), (7704, '川乌头', 20)");
        db.exec("insert into YS_CFXXB0 (CFLSH0, GHID00, GHH000, BRID00, YSGZH0, GHKS00, YPDLBH, CFXZ00, SRRQ00) "
                "values ('5001', 620001, '620001', 530001, 3201, 131, '2', '0', '20240520')");
        line(1, 7701, "制附子", "30");
        line(2, 7703, "甘草", "60");
        line(3, 7702, "细辛", "100.5");
        // The row with ZZDBZ0 '1' has the higher ZDXXID on purpose: the diagnosis text must still
        // begin with 痹证, so the order of entry does not decide.
        db.exec("insert into YS_BRZDXX (ZDXXID, GHID00, ZZDBZ0, ZDMC00) values (1, 620001, '2', '寒痹'), "
                "(2, 620001, '1', '痹证')");
        db.commit();
        Login().HospitalName = QStringLiteral("测试中医院");
        // QFile::copy never overwrites, so SetUp fails here if the program folder already holds
        // the layout.
        ASSERT_TRUE(QFile::copy(SourceFolder() + "/resources/layouts/知情同意书.fr3", ProgramFile("知情同意书.fr3")));
    }
    void line(int id, int drug, const char* name, const char* dose)
    {
        db.exec({"insert into YS_CFMX00 (CFID00, CFLSH0, YPNM00, YPMC00, CSL000) values (?, '5001', ?, ?, ?)",
                {id, drug, QString::fromUtf8(name), QString::fromLatin1(dose)}});
    }
    int consents() { return db.scalar("select count(*) from YS_ZQTYS0 where trim(CFLSH0) = '5001'").toInt(); }

    // The form as the doctor fills it: the contact typed when asked, "保存", the print
    // question answered.
    void expectForm(bool printIt, const QString& phone = {}, QStringList* seen = nullptr)
    {
        // The handler runs after expectForm has returned, hence the capture by value. The list
        // behind seen is still the caller's and has to outlive the opener's call.
        dialogs.expect("TFrmYS_CFZQTYS", [=, this](QWidget* d) {
            auto* f = qobject_cast<TFrmYS_CFZQTYS*>(d);
            // The order is fixed, as the tests go by index: 0 title, 1 name, 2 age, 3 card, 4
            // department, 5 date, 6 diagnoses, 7 drug text, 8 contact, 9 doctor.
            if (seen)
                *seen << f->windowTitle() << Find<QLineEdit>(f, "edt_hzxm")->text() << Find<QLineEdit>(f, "edt_nl")->text() << Find<QLineEdit>(f, "edt_kh")->text()
                      << Find<QLineEdit>(f, "edt_ks")->text() << Find<QLineEdit>(f, "edt_sj")->text() << Find<QPlainTextEdit>(f, "mmo_jbzd")->toPlainText()
                      << Find<QPlainTextEdit>(f, "mmo_bqxy")->toPlainText() << Find<QLineEdit>(f, "edt_lxfs")->text() << Find<QLineEdit>(f, "edt_ysxm")->text();
            // A null phone keeps the contact the form offers, whereas an empty but non-null string
            // would clear it.
            if (!phone.isNull())
                Find<QLineEdit>(f, "edt_lxfs")->setText(phone);
            // Queued before the click because the print question comes up while the save is still
            // running inside it.
            boxes.answer(printIt ? IMessageBoxes::Yes : IMessageBoxes::No);
            QTest::mouseClick(Find<QPushButton>(f, "btn_ok"), Qt::LeftButton);
            // Also collects what was shown before the form opened, such as the question about
            // editing again, so asked holds the whole sequence.
            for (const auto& b : boxes.take())
                asked << b.text;
            return f->result();
        });
    }

    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    QStringList asked;  // the boxes shown up to the form's save, in order
};

TEST_F(InformedConsentTest, TheDrugTextCutsNamesAndDosesToTheirColumns)
{
    // A name fills 16 columns with a Chinese character counting as two: these ten characters are
    // cut to eight, while 细辛 takes four columns and gets twelve blanks. A dose fills four
    // characters, so 30 gets two blanks and 100.5 becomes "100.".
    db.exec("update YS_CFMX00 set YPMC00 = '制附子黑顺片炮制品种' where CFID00 = 1");
    db.commit();
    InformedConsent consent(db);
    EXPECT_EQ(consent.DrugText("5001"), QString("制附子黑顺片炮制,用量为:30  ;\r\n细辛            ,用量为:100.;"));
    EXPECT_EQ(consent.DiagnosisText("620001"), "痹证;寒痹;");
    EXPECT_TRUE(consent.HasOverDoseLine("5001"));
    // The commit above ended the test's own transaction, so one found open here would have been
    // left by the three reads.
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(InformedConsentTest, ANewConsentIsStoredOnceAndPrintsTheDrugsAndTheAge)
{
    QTemporaryDir out;
    const QString pdf = out.filePath("consent.pdf");
    QStringList seen;
    expectForm(true, {}, &seen);
    // The preview comes after the form, so its handler is queued second. The PDF path is set just
    // around the print action and then cleared, so no later print lands in this file.
    dialogs.expect("TFrm_Tpl_Preview", [&](QWidget* d) {
        auto* p = qobject_cast<TFrm_Tpl_Preview*>(d);
        SetTemplatePdfOutput(pdf);
        Find<QAction>(p, "actPrintAll")->trigger();
        SetTemplatePdfOutput({});
        return int(QDialog::Rejected);
    });
    EditInformedConsent(nullptr, db, "5001", "3201");
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(asked, QStringList({"是否进行知情同意书的打印？"}));
    ASSERT_EQ(seen.size(), 10);
    EXPECT_EQ(seen[0], "知情同意书") << "the doctor's own card has a telephone";
    // The text box returns its line breaks as a plain \n, although DrugText joins the lines with
    // \r\n.
    EXPECT_EQ(seen.mid(1), QStringList({"孙丽", "41岁", "C530001", "中医科", "20240520", "痹证;寒痹;",
                                        "制附子          ,用量为:30  ;\n细辛            ,用量为:100.;", "13800001111",
                                        "周医生"}));
    EXPECT_EQ(consents(), 1);
    auto row = db.exec("select JBZD00, CFMX00, YSLXDH, CZY000, YSGZH0, CFKJKS, GHID00, BRID00 from YS_ZQTYS0");
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.text(0), "痹证;寒痹;");
    EXPECT_TRUE(row.text(1).contains("制附子")) << row.text(1).toStdString();
    EXPECT_EQ(row.text(2), "13800001111");
    EXPECT_EQ(row.text(3) + "|" + row.text(4) + "|" + row.text(5) + "|" + row.text(6) + "|" + row.text(7),
              "3201|3201|131|620001|530001");

    // The printout: the drug text and the age as the form shows them.
    ASSERT_TRUE(QFile::exists(pdf));
    // Needs pdftotext on the path; the "-" sends the text to standard output. If the program
    // cannot start, waitForFinished returns false and the test ends there.
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("41岁")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("制附子")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("用量为:100.")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("特殊中药饮片使用同意书"));
    EXPECT_FALSE(db.inTransaction());

    // After a change of dose the opener offers the re-edit; the drug text is rebuilt, the
    // row stays one, its operator changes.
    db.exec("update YS_CFMX00 set CSL000 = 25 where CFID00 = 1");
    db.commit();
    // This Yes is for the question before the form; the No for printing is queued later, by the
    // form's handler.
    boxes.answer(IMessageBoxes::Yes);
    asked.clear();
    QStringList again;
    expectForm(false, "0571-1234", &again);
    EditInformedConsent(nullptr, db, "5001", "3301");
    EXPECT_EQ(asked, QStringList({"处方 5001 存在已经编辑过的使用知情同意书，请问是否进行重新编辑？",
                                  "是否进行知情同意书的打印？"}));
    ASSERT_EQ(again.size(), 10);
    EXPECT_EQ(again[7], "制附子          ,用量为:25  ;\n细辛            ,用量为:100.;");
    EXPECT_EQ(again[8], "13800001111") << "the stored contact is offered";
    EXPECT_EQ(consents(), 1);
    EXPECT_EQ(db.scalar("select YSLXDH || '|' || CZY000 from YS_ZQTYS0").toString(), "0571-1234|3301");

    // No line over its maximum any more: the consent goes.
    db.exec("update YS_CFMX00 set CSL000 = 1 where CFID00 in (1, 3)");
    db.commit();
    EditInformedConsent(nullptr, db, "5001", "3201");
    EXPECT_EQ(consents(), 0);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(InformedConsentTest, WithoutAContactNothingIsSavedAndClosingAsksFirst)
{
    db.exec("update BM_BRXXB0 set BRDH00 = null where BRID00 = 530002");
    db.commit();
    dialogs.expect("TFrmYS_CFZQTYS", [this](QWidget* d) {
        auto* f = qobject_cast<TFrmYS_CFZQTYS*>(d);
        EXPECT_EQ(f->windowTitle(), "知情同意书--(医生本院就诊卡信息里面没有联系电话,请维护！)");
        QTest::mouseClick(Find<QPushButton>(f, "btn_ok"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Information, "没有疾病诊断信息或者医生联系方式！");
        EXPECT_EQ(consents(), 0);
        // Closing unsaved asks; No keeps the form, Yes lets it go.
        boxes.answer(IMessageBoxes::No);
        QTest::mouseClick(Find<QPushButton>(f, "btn_close"), Qt::LeftButton);
        EXPECT_TRUE(f->isVisible());
        auto asked = boxes.take();
        // A fatal ASSERT cannot be used in a lambda that returns a value, so the size is only
        // expected and the access below has its own check.
        EXPECT_EQ(asked.size(), 1u);
        if (!asked.empty()) {
            EXPECT_EQ(asked.front().defaultAnswer, IMessageBoxes::No);
        }
        boxes.answer(IMessageBoxes::Yes);
        QTest::mouseClick(Find<QPushButton>(f, "btn_close"), Qt::LeftButton);
        // Takes the second closing question off the record, so it is not left over once the form
        // has gone.
        boxes.take();
        EXPECT_FALSE(f->isVisible());
        return f->result();
    });
    EditInformedConsent(nullptr, db, "5001", "3201");
    EXPECT_EQ(consents(), 0);
}

TEST_F(InformedConsentTest, AMissingLayoutIsReportedAndTheConsentStaysSaved)
{
    QFile::remove(ProgramFile("知情同意书.fr3"));
    // Printing is answered with Yes but no preview is scripted: the missing layout is reported
    // during the save click, and the row must be stored all the same.
    expectForm(true);
    EditInformedConsent(nullptr, db, "5001", "3201");
    EXPECT_EQ(asked, QStringList({"是否进行知情同意书的打印？", "”知情同意书“模板文件不存在，请和管理员联系！"}));
    EXPECT_EQ(consents(), 1);
}

}  // namespace
