// The employee's settings dialog and printer dialog, driven as a user drives them: the
// controls filled from the running program's settings, the refusals of Confirm, the rows
// of XT_YHCS00 they leave and the settings the running program takes.
#include "support/TestText.h"
#include "login/ProgramSettings.h"
#include "support/FindWidget.h"
#include "DictionaryFixture.h"
#include "dictionaries/UserSettingsWindows.h"
#include "support/BuildFolders.h"
#include "support/ScriptedDialogs.h"

#include <QFile>

#include <QCheckBox>
#include <QColorDialog>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Works the two settings windows through their controls, then compares the rows of XT_YHCS00 with
// the global WsParams, which must change together or not at all. Each test sets the WsParams
// fields it depends on before it opens a window, because they are shared by the whole program.
// Message boxes are collected in boxes, while the modal colour dialog is answered by a handler
// registered in advance. Employee 1001 is the one logged in; rows of another employee serve to
// show that nothing else is touched.
class UserSettingsTest : public DictionaryFixture {
protected:
    void SetUp() override
    {
        DictionaryFixture::SetUp();
        // The whole table is emptied, not just one employee's rows, because later checks count
        // every row in it.
        db.exec(QStringLiteral("delete from XT_YHCS00"));
        db.commit();
    }
    TfrmYs_SysParams* openSettings()
    {
        // The input methods are handed in, so the list does not depend on the machine; a name
        // outside these two counts as invalid.
        auto* w = new TfrmYs_SysParams(db, nullptr, {QStringLiteral("王码五笔型"), QStringLiteral("微软拼音")});
        // The fixture's pointer turns null when the window is deleted, so a test may delete its
        // window itself.
        window = w;
        w->show();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }
    QString value(int emp, const char* key)
    {
        return cell(QStringLiteral("select VALUE0 from XT_YHCS00 where YGBH00=? and NAME00=?"), {emp, QString::fromLatin1(key)});
    }
    // Counting tells apart what value() alone cannot: a missing row, a row with an empty value,
    // and a key stored twice.
    int rows(int emp, const char* key)
    {
        return db.scalar({QStringLiteral("select count(*) from XT_YHCS00 where YGBH00=? and NAME00=?"),
                         {emp, QString::fromLatin1(key)}})
            .toInt();
    }
    static void choose(QComboBox* c, const QString& text)
    {
        const int i = c->findText(text);
        // findText gives -1 for an unknown text, and setting that index would silently clear the
        // choice instead of failing the test.
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
    }
    static void typeInto(QComboBox* c, const QString& text)
    {
        c->setFocus();
        // The old text is removed before typing, so an empty text leaves the field truly empty.
        // The combo box must be editable, otherwise it has no line edit.
        c->lineEdit()->selectAll();
        QTest::keyClick(c->lineEdit(), Qt::Key_Delete);
        typeAsUser(c->lineEdit(), text);
    }
    ScriptedDialogs dialogs;
};

TEST_F(UserSettingsTest, ConfirmStoresEverySettingOnceAndTheProgramTakesItAtOnce)
{
    // Set explicitly because the visibility checks below depend on it: with this switch off CbJJMS
    // is hidden, with the next one on CbJCZLFL is shown.
    WsParams.YS_SFXSJJMS = false;
    WsParams.YS_JCSSZLLRFL = true;
    WsParams.IPTDRT = LookupMatch::Anywhere;
    // The digit is the position in the list, so '1' shows 科室常用字典 and 个人常用字典 is stored as '2'.
    WsParams.YS_ZDCYZD = '1';
    auto* w = openSettings();
    EXPECT_EQ(s(w->windowTitle()), "系统参数设置");
    EXPECT_EQ(s(Find<QComboBox>(w, "edPPFX00")->currentText()), "前后模糊匹配");
    EXPECT_EQ(s(Find<QComboBox>(w, "CmbZdzd")->currentText()), "科室常用字典") << "the entry at the digit of the scope";
    EXPECT_TRUE(Find<QCheckBox>(w, "CheckBoxzdjz")->isChecked()) << "no row: automatic calling is on";
    EXPECT_FALSE(Find<QCheckBox>(w, "CbJJMS")->isVisible()) << "simple mode is not offered here";
    EXPECT_TRUE(Find<QCheckBox>(w, "CbJCZLFL")->isVisible());

    choose(Find<QComboBox>(w, "edInputMethod"), QStringLiteral("微软拼音"));
    choose(Find<QComboBox>(w, "edPPFX00"), QStringLiteral("完全模糊匹配"));
    choose(Find<QComboBox>(w, "CmbZdzd"), QStringLiteral("个人常用字典"));
    choose(Find<QComboBox>(w, "CmbXcyzd"), QStringLiteral("科室常用字典"));
    Find<QSpinBox>(w, "edJLS000")->setValue(50);
    Find<QCheckBox>(w, "ChkYfmr")->setChecked(false);
    Find<QCheckBox>(w, "CbJCZLFL")->setChecked(false);
    Find<QCheckBox>(w, "CheckBoxzdjz")->setChecked(false);
    // The answer has to be registered before the click, since the modal dialog runs inside it.
    dialogs.expect(QStringLiteral("ColorDialog1"), [](QWidget* d) {
        static_cast<QColorDialog*>(d)->setCurrentColor(QColor(0x11, 0x22, 0x33));
        return int(QDialog::Accepted);
    });
    clickEnabled(Find<QPushButton>(w, "button1"));
    // Red is the lowest byte here: red 0x11, green 0x22 and blue 0x33 give 0x332211, the reverse
    // of Qt's usual RGB order.
    EXPECT_EQ(w->ReadOnlyColour(), 0x332211) << "$00BBGGRR";
    // Twice: each key keeps one row.
    for (int i = 0; i < 2; ++i) {
        QPointer<TfrmYs_SysParams> guard(w);
        clickEnabled(Find<QPushButton>(w, "BtnConfirm"));
        ASSERT_EQ(boxes.pending(), 0u);
        EXPECT_EQ(w->result(), QDialog::Accepted);
        // The first Confirm closes the dialog, so it is shown again for the second round on the
        // same window.
        if (i == 0)
            w->show();
    }

    EXPECT_EQ(s(value(1001, "HZSRF0")), "微软拼音");
    EXPECT_EQ(s(value(1001, "IPTDRT")), "X");
    EXPECT_EQ(s(value(1001, "RTNRUM")), "50");
    // The test never touched this field; Confirm stores it all the same.
    EXPECT_EQ(s(value(1001, "FZSRF0")), "拼音码");
    EXPECT_EQ(s(value(1001, "YS_ZDCYZD")), "2");
    EXPECT_EQ(s(value(1001, "YS_XCYCYZD")), "1");
    EXPECT_EQ(s(value(1001, "YS_YPMRSZ")), "N");
    // 0x332211 written in decimal: 51 x 65536 + 34 x 256 + 17 = 3351057.
    EXPECT_EQ(s(value(1001, "YS_READONLYCOLOR")), "3351057");
    // Off is stored as 0 for this key but as N for the other boxes, so the two forms must not be
    // mixed.
    EXPECT_EQ(s(value(1001, "YS_zdjz00")), "0");
    EXPECT_EQ(s(value(1001, "YH_YS_JCZLFL")), "N");
    EXPECT_EQ(rows(1001, "YH_YS_JJMS"), 0) << "a hidden box writes no row";
    EXPECT_EQ(s(cell(QStringLiteral("select BZ0000 from XT_YHCS00 where YGBH00=1001 and NAME00='YS_zdjz00'"))), "自动叫诊设置");
    for (const char* k : {"HZSRF0", "IPTDRT", "YS_ZDCYZD", "YS_zdjz00", "YS_READONLYCOLOR"})
        EXPECT_EQ(rows(1001, k), 1) << k;
    EXPECT_FALSE(db.inTransaction());

    // The rows alone would not show that the running program follows the change without a new
    // login.
    EXPECT_EQ(s(WsParams.HZSRF0), "微软拼音");
    EXPECT_EQ(WsParams.IPTDRT, LookupMatch::Whole);
    EXPECT_EQ(s(WsParams.RTNRUM), "50");
    EXPECT_EQ(WsParams.YS_ZDCYZD, '2');
    EXPECT_EQ(WsParams.YS_READONLYCOLOR, 0x332211);
    EXPECT_FALSE(WsParams.YS_zdjz00);
    EXPECT_FALSE(WsParams.YH_YS_JCZLFL);

    // Next time the dialog shows what was stored, the switched-off call included.
    delete w;
    auto* again = openSettings();
    // The box was ticked at the start with no row stored, so an unticked box here shows that the
    // choice was kept.
    EXPECT_FALSE(Find<QCheckBox>(again, "CheckBoxzdjz")->isChecked());
    EXPECT_EQ(s(Find<QComboBox>(again, "edPPFX00")->currentText()), "完全模糊匹配");
    EXPECT_EQ(s(Find<QComboBox>(again, "CmbZdzd")->currentText()), "个人常用字典");
}

TEST_F(UserSettingsTest, ConfirmRefusesWhatIsNoSettingAndWritesNothing)
{
    // Each case spoils one field and leaves the other two valid, so the message tells which check
    // refused. Missing input has the caption 系统提示, an entry outside the list 提示. The last case
    // shows that a single blank counts as missing.
    const struct {
        const char* method;
        const char* field;
        const char* direction;
        const char* message;
        const char* caption;
    } cases[] = {
        {"", "拼音码", "向后模糊匹配", "请输入汉字输入法的内容!", "系统提示"},
        {"王码五笔型", "", "向后模糊匹配", "请输入辅助输入法的查询方式!", "系统提示"},
        {"搜狗", "拼音码", "向后模糊匹配", "请所选择的汉字输入法不是有效的输入法,请重新输入!", "提示"},
        {"王码五笔型", "拼音首码", "向后模糊匹配", "请所选择的辅助输入法的查询方式不是有效的方式,请重新输入!", "提示"},
        {"王码五笔型", "拼音码", " ", "请输入匹配方向!", "系统提示"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto* w = openSettings();
        typeInto(Find<QComboBox>(w, "edInputMethod"), QString::fromUtf8(c.method));
        typeInto(Find<QComboBox>(w, "edInputMethodType"), QString::fromUtf8(c.field));
        typeInto(Find<QComboBox>(w, "edPPFX00"), QString::fromUtf8(c.direction));
        clickEnabled(Find<QPushButton>(w, "BtnConfirm"));
        const auto shown = boxes.take();
        // Exactly one box: the refusal ends Confirm.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(s(shown[0].text), c.message);
        EXPECT_EQ(s(shown[0].caption), c.caption);
        EXPECT_TRUE(w->isVisible()) << "the dialog stays open";
        EXPECT_EQ(count(QStringLiteral("XT_YHCS00")), 0);
        // The next case needs a fresh dialog, not one holding the spoiled text.
        delete w;
    }
}

TEST_F(UserSettingsTest, AFailedStoreKeepsTheOldRowsAndTheProgramsSettings)
{
    // This value has to survive, so it differs from the '2' that the dialog is about to store.
    given(QStringLiteral("insert into XT_YHCS00 (YGBH00, NAME00, VALUE0) values (1001, 'YS_ZDCYZD', '1')"));
    // The session fails at the stored procedure, after every row of the dialog was written.
    given(QStringLiteral("create or replace function SP_BQ_YHCS00(P_YGBH00 numeric, P_HZSRF0 text, P_FZSRF0 text, P_RTNRUM text, P_IPTDRT text) returns void "
                         "language plpgsql as $$ begin raise exception '参数表已锁定'; end; $$"));
    // The delivered routine comes back whatever the test finds.
    struct Restore {
        // given belongs to the fixture, so it is passed in as a function. The object dies at the
        // end of the test body, while the fixture is still alive.
        std::function<void(const QString&)> run;
        // Being a destructor, it also runs when an ASSERT leaves the test early. The routine's
        // text is read from the source folder, which must be reachable at run time.
        ~Restore()
        {
            QFile f(SourceFolder() + QStringLiteral("/db/routines/SP_BQ_YHCS00.sql"));
            if (f.open(QIODevice::ReadOnly))
                run(QString::fromUtf8(f.readAll()));
        }
    } restore{[this](const QString& sql) { given(sql); }};
    WsParams.YS_ZDCYZD = '1';
    auto* w = openSettings();
    choose(Find<QComboBox>(w, "CmbZdzd"), QStringLiteral("个人常用字典"));
    clickEnabled(Find<QPushButton>(w, "BtnConfirm"));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(s(shown[0].caption), "调用用户参数存储过程出错");
    // Only a part is compared, because the database may add its own words around the raised text.
    EXPECT_TRUE(s(shown[0].text).find("参数表已锁定") != std::string::npos);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(s(value(1001, "YS_ZDCYZD")), "1") << "rolled back whole";
    // The dialog's other keys were written before the failure, so a count of one shows that they
    // went too.
    EXPECT_EQ(count(QStringLiteral("XT_YHCS00")), 1);
    EXPECT_EQ(WsParams.YS_ZDCYZD, '1');
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(UserSettingsTest, ThePrinterDialogStoresTheRecordPrinterAlwaysAndThePrescriptionPrinterWhenNamed)
{
    Program().StartPrinterName = QStringLiteral("HP-前台");
    // Both employees hold the same key, so a store or delete that forgot the employee number would
    // show up in the row of 1002.
    given(QStringLiteral("insert into XT_YHCS00 (YGBH00, NAME00, VALUE0) values (1001, 'YS_CFPrinter', '旧处方机'), "
                         "(1002, 'YS_CFPrinter', '别人的')"));
    WsParams.YS_CFPrinter = QStringLiteral("旧处方机");
    auto* w = new TfrmYS_SetupPrinters(db, nullptr, {QStringLiteral("HP-前台"), QStringLiteral("EPSON-处方")});
    auto* prescriptions = Find<QComboBox>(w, "cbPrinters_txm");
    window = w;
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(s(Find<QLineEdit>(w, "lvlPrinter")->text()), "HP-前台");
    EXPECT_EQ(s(Find<QComboBox>(w, "cbPrinters")->currentText()), "HP-前台") << "no record printer yet: the default";
    // The stored printer is not among the two offered, yet it is shown and not replaced by one of
    // them.
    EXPECT_EQ(s(prescriptions->currentText()), "旧处方机");

    prescriptions->setCurrentIndex(prescriptions->findText(QStringLiteral("EPSON-处方")));
    clickEnabled(Find<QPushButton>(w, "BtnSave"));
    EXPECT_TRUE(w->isVisible()) << "Apply keeps the dialog open";
    EXPECT_EQ(s(value(1001, "YS_CFPrinter")), "EPSON-处方");
    // The default that was merely displayed is stored too, although nobody chose it.
    EXPECT_EQ(s(value(1001, "YS_BLPrinter")), "HP-前台");
    EXPECT_EQ(s(WsParams.YS_CFPrinter), "EPSON-处方");

    // A blank prescription printer takes its row away; a blank record printer keeps one.
    prescriptions->setCurrentText(QString());
    Find<QComboBox>(w, "cbPrinters")->setCurrentText(QString());
    clickEnabled(Find<QPushButton>(w, "BtnConfirm"));
    // An ordinary round of event processing may leave deferred deletes waiting, so they are sent
    // explicitly. After this line w and prescriptions must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "Confirm closes and frees the dialog";
    EXPECT_EQ(rows(1001, "YS_CFPrinter"), 0);
    EXPECT_EQ(rows(1001, "YS_BLPrinter"), 1);
    // The row is still there with an empty value, unlike the prescription printer, whose row is
    // gone.
    EXPECT_EQ(s(value(1001, "YS_BLPrinter")), "");
    EXPECT_EQ(s(value(1002, "YS_CFPrinter")), "别人的");
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace
