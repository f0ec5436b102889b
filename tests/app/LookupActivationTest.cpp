// The employee's lookup settings reach the lookup edits of the main window's child
// windows and of a window of the base classes on its own whenever the doctor turns to
// that window: offscreen, against this executable's database, driven through the menus,
// the keyboard and window activation.
#include "app/MainWindow.h"
#include "widgets/InputEditBDE.h"
#include "widgets/LookupEditSettings.h"
#include "common/WsParams.h"
#include "core_ui/BaseWindows.h"
#include "db/DataModule.h"
#include "db/Parameter.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "core_ui/WindowRegistry.h"
#include "support/ManualTicks.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestDatabase.h"
#include "support/TestText.h"
#include "MainWindowFixture.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TQueryOption drugOption()
{
    TQueryOption o;
    o.TableName = QStringLiteral("BM_YD0000");
    o.FieldNumber = 3;
    o.FieldList = QStringList{QStringLiteral("YPMC00"), QStringLiteral("名称"), QStringLiteral("160"), QStringLiteral("是"),
                              QStringLiteral("YPBM00"), QStringLiteral("编码"), QStringLiteral("60"),  QStringLiteral("是"),
                              QStringLiteral("YPNM00"), QStringLiteral("内码"), QStringLiteral("0"),   QStringLiteral("否")};
    o.InputFieldBM = QStringLiteral("YPBM00");
    o.InputFieldMC = QStringLiteral("YPMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    return o;
}

// A lookup edit as the windows place it at design time: the design's own choices are
// the opposite of what the tests' employees set, so that every setting shows.
TInputEditBDE* placeLookupEdit(QWidget* window, const char* name)
{
    auto* edit = new TInputEditBDE(window);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setQueryOption(drugOption());
    edit->QueryOption().DisplayMemo = false;
    edit->QueryOption().RecordNumber = 30;
    edit->InputFieldIndex = svMC;
    edit->PPFX = pvWQPP;
    edit->EnterBh = false;
    window->layout()->addWidget(edit);
    return edit;
}

// A query window with a drug picker and a lookup edit that takes free text.
class SearchWindow : public TfrmQueryModel {
public:
    explicit SearchWindow(QWidget* parent) : TfrmQueryModel(parent)
    {
        setObjectName(QStringLiteral("frmYS_JSBL"));
        new QVBoxLayout(this);
        drug = placeLookupEdit(this, "EdtDrug");
        note = placeLookupEdit(this, "EdtNote");
        note->ActAsEdit = true;
    }
    TInputEditBDE* drug;
    TInputEditBDE* note;
};

// A business window with one lookup edit.
class RequestWindow : public TfrmOperateModel {
public:
    explicit RequestWindow(QWidget* parent) : TfrmOperateModel(parent)
    {
        setObjectName(QStringLiteral("frmYS_ZYSQ"));
        new QVBoxLayout(this);
        diagnosis = placeLookupEdit(this, "EdtDiagnosis");
        diagnosis->ActAsEdit = true;
    }
    TInputEditBDE* diagnosis;
};

// The settings a lookup edit carries, as one comparable line.
std::string settingsOf(const TInputEditBDE* e)
{
    static const char* fields[] = {"BM", "MC", "PYM", "WBM", "ALL"};
    static const char* modes[] = {"start", "anywhere", "in order"};
    return std::string(fields[e->InputFieldIndex]) + "/" + modes[e->PPFX] + "/" +
           std::to_string(e->QueryOption().RecordNumber) + (e->QueryOption().DisplayMemo ? "/memo" : "/no memo") +
           (e->EnterBh ? "/enter code" : "/no enter code");
}

// Employee 9911, a doctor of group L_DOC who may open the record search (menu 统计) and
// the admission request (menu 业务管理); five drugs 9601 … 9605 to look up.
class LookupActivationTest : public MainWindowFixture {
protected:
    LookupActivationTest() : MainWindowFixture(QStringLiteral("lookup_activation_rows")) {}
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        clear();
        addModules({{"8L01", "T_Jsbl", "检索病历", "1", "L_DOC"}, {"8L02", "P_ZYSQ", "住院申请", "1", "L_DOC"}});
        db.exec("insert into XT_YHZB00(YGBH00,ZBDM00) values(9911,'L_DOC')");
        db.exec(QStringLiteral(
            "insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, PYSM00, WBSM00) "
            "select n, c, m, g, SF_YJ_GETPYSM(m), SF_YJ_GETWBSM(m) from (values "
            "(9601, '1001', '阿莫西林胶囊', '0.25g*24粒'), (9602, '1002', '阿莫西林颗粒', '0.125g*12袋'), "
            "(9603, '1003', '阿奇霉素片', '0.25g*6片'), (9604, '1004', '阿司匹林肠溶片', '100mg*30片'), "
            "(9605, '2001', '硝苯地平控释片', '30mg*7片')) as d(n, c, m, g)"));

        logIn(9911, QStringLiteral("钱医生"));
        SysParameter = std::make_unique<Tparameter>(dm.DBHis, "8");
        LoadCachedSettings(SysParameter.get());
        RegisterWindowClass(QStringLiteral("TfrmYS_JSBL"), [](QWidget* parent) { return new SearchWindow(parent); });
        RegisterWindowClass(QStringLiteral("TfrmYS_ZYSQ"), [](QWidget* parent) { return new RequestWindow(parent); });
    }
    void TearDown() override
    {
        delete own.data();
        logOut();
        MainWindowFixture::TearDown();
        clear();
    }
    void clear()
    {
        db.exec("delete from XT_XTMK00 where MKDM00 in ('8L01','8L02')");
        db.exec("delete from XT_ZBQX00 where ZBDM00='L_DOC'");
        db.exec("delete from XT_YHZB00 where YGBH00=9911");
        db.exec("delete from XT_YHCS00 where YGBH00=9911");
        db.exec("delete from BM_YD0000 where YPNM00 between 9601 and 9605");
    }
    // The employee's stored lookup settings, as the settings window writes them.
    void storeSettings(const char* memo, const char* field, const char* mode, const char* rows, const char* enterCode)
    {
        db.exec("delete from XT_YHCS00 where YGBH00=9911");
        const std::pair<const char*, const char*> values[] = {
            {"YS_XSYPSC", memo}, {"FZSRF0", field}, {"IPTDRT", mode}, {"RTNRUM", rows}, {"YS_INPUTBMDIRECT", enterCode}};
        for (const auto& [name, value] : values)
            db.exec({"insert into XT_YHCS00(YGBH00,NAME00,VALUE0) values(9911,?,?)", {name, QString::fromUtf8(value)}});
    }
    void showMain()
    {
        main = CreateMainWindow(*frmDB);
        ASSERT_TRUE(activate(main));
    }
    // Clicks a menu item by the names of the menu and of its command.
    void clickMenuItem(const char* menuName, const char* actionName)
    {
        QAction* item = main->action(QString::fromUtf8(actionName));
        ASSERT_TRUE(item->isEnabled()) << actionName;
        MainWindowFixture::clickMenuItem(QString::fromUtf8(menuName), item);
        QCoreApplication::processEvents();
    }
    // The platform hands the activation to a window (the doctor clicks it, or the window
    // in front of it closes); true once the application sees it active.
    static bool activate(QWidget* window)
    {
        if (!QTest::qWaitForWindowExposed(window))
            return false;
        window->activateWindow();
        return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
    }
    QWidget* activeChild() const
    {
        QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }
    // The names the drug picker lists for what the doctor types, the list then closed with
    // Esc so that the earlier choice comes back.
    QStringList listedFor(TInputEditBDE* edit, const QString& typed)
    {
        edit->setFocus();
        QTest::keyClick(edit, typed.at(0).toLatin1());
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = edit->hintWindow();
        if (!hint->isVisible())
            return {QStringLiteral("(no list)")};
        QTest::keyClicks(hint->SearchEdit(), typed.mid(1));
        QStringList names;
        for (int r = 0; r < hint->rowCount(); ++r)
            names << hint->cellText(r, 0);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        return names;
    }

    QPointer<QWidget> own;
};

TEST_F(LookupActivationTest, EachChildWindowTakesTheSettingsWhenTheDoctorTurnsToIt)
{
    storeSettings("N", "拼音码", "Y", "3", "N");
    showMain();

    clickMenuItem("Cxtj", "T_Jsbl");
    auto* search = dynamic_cast<SearchWindow*>(activeChild());
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(settingsOf(search->drug), "PYM/start/3/no memo/no enter code");
    EXPECT_EQ(settingsOf(search->note), "PYM/start/3/no memo/no enter code");
    // The pinyin initials at the start, three rows at most.
    EXPECT_EQ(listedFor(search->drug, QStringLiteral("a")),
              (QStringList{QStringLiteral("阿莫西林胶囊"), QStringLiteral("阿莫西林颗粒"), QStringLiteral("阿奇霉素片")}));
    // The doctor chooses a drug and types a note.
    search->drug->setFocus();
    QTest::keyClick(search->drug, Qt::Key_A);
    QCoreApplication::processEvents();
    QTest::keyClicks(search->drug->hintWindow()->SearchEdit(), QStringLiteral("sp"));
    QTest::keyClick(search->drug->hintWindow()->SearchEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(s(search->drug->text()), "阿司匹林肠溶片");
    search->note->setFocus();
    QTest::keyClicks(search->note, QStringLiteral("tt3d"));
    // Opening the drug list again and leaving it stays within the window: the note is kept.
    EXPECT_NE(listedFor(search->drug, QStringLiteral("x")), QStringList{QStringLiteral("(no list)")});
    EXPECT_EQ(s(search->note->text()), "tt3d");
    EXPECT_EQ(s(search->drug->text()), "阿司匹林肠溶片");

    clickMenuItem("P1", "P_ZYSQ");
    auto* request = dynamic_cast<RequestWindow*>(activeChild());
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(settingsOf(request->diagnosis), "PYM/start/3/no memo/no enter code");
    request->diagnosis->setFocus();
    QTest::keyClicks(request->diagnosis, QStringLiteral("gxy"));

    // The employee's settings change (a user switch loads them again): nothing changes
    // until the doctor turns to a window.
    storeSettings("Y", "编码", "N", "2", "Y");
    LoadUserParams();
    EXPECT_EQ(settingsOf(request->diagnosis), "PYM/start/3/no memo/no enter code");
    EXPECT_EQ(s(search->note->text()), "tt3d");

    // Back to the search through its menu item: the open window comes forward and takes
    // the new settings; the chosen drug stays, the typed note goes.
    clickMenuItem("Cxtj", "T_Jsbl");
    ASSERT_EQ(activeChild(), search);
    EXPECT_EQ(settingsOf(search->drug), "BM/anywhere/2/memo/enter code");
    EXPECT_EQ(settingsOf(search->note), "BM/anywhere/2/memo/enter code");
    EXPECT_EQ(s(search->drug->text()), "阿司匹林肠溶片");
    EXPECT_EQ(s(search->note->text()), "");
    EXPECT_EQ(s(request->diagnosis->text()), "gxy");  // the other window is not active
    // With the Enter lookup on, a typed code is looked up when Enter is pressed.
    search->drug->setFocus();
    QTest::keyClick(search->drug, Qt::Key_Backspace);
    QTest::keyClicks(search->drug, QStringLiteral("1002"));
    QTest::keyClick(search->drug, Qt::Key_Return);
    EXPECT_EQ(s(search->drug->text()), "阿莫西林颗粒");
    EXPECT_EQ(s(search->drug->SelectedValues.value(2)), "9602");

    // And to the request window by a click into it once both are tiled.
    main->mdiArea()->tileSubWindows();  // what the window menu's 平铺 does
    QCoreApplication::processEvents();
    QTest::mouseClick(request->diagnosis, Qt::LeftButton);
    ASSERT_EQ(activeChild(), request);
    EXPECT_EQ(settingsOf(request->diagnosis), "BM/anywhere/2/memo/enter code");
    EXPECT_EQ(s(request->diagnosis->text()), "");

    // The doctor types again and stays in the window: clicking around in it and a message
    // box in between do not activate it again, so the text stays.
    QTest::keyClicks(request->diagnosis, QStringLiteral("tnb"));
    QTest::mouseClick(request, Qt::LeftButton, {}, QPoint(5, 5));
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("已保存"), QMessageBox::Ok, main);
    box.show();
    ASSERT_TRUE(activate(&box));
    box.close();
    ASSERT_TRUE(activate(main));
    EXPECT_EQ(s(request->diagnosis->text()), "tnb");

    // Closing the active window hands over to the other one, which is activated.
    storeSettings("N", "五笔码", "Y", "", "N");
    LoadUserParams();
    search->note->setText(QStringLiteral("复诊"));
    QPointer<QWidget> closing = request;
    main->mdiArea()->activeSubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    ASSERT_EQ(activeChild(), search);
    // No row count: kept; the memo and the Enter lookup, switched on by the earlier "Y",
    // stay on: only "Y" switches them.
    EXPECT_EQ(settingsOf(search->drug), "WBM/start/2/memo/enter code");
    EXPECT_EQ(s(search->note->text()), "");
}

TEST_F(LookupActivationTest, AWindowOfItsOwnAndTheChildBehindItAreEachActivatedWhenTheyTakeOver)
{
    storeSettings("N", "拼音码", "Y", "3", "N");
    showMain();
    clickMenuItem("Cxtj", "T_Jsbl");
    auto* search = dynamic_cast<SearchWindow*>(activeChild());
    ASSERT_NE(search, nullptr);
    search->note->setFocus();
    QTest::keyClicks(search->note, QStringLiteral("ks"));

    // The employee's settings change, then a window of the base classes opens on its own
    // (a dialog of the search window).
    storeSettings("N", "五笔码", "N", "4", "Y");
    LoadUserParams();
    auto* dialog = new TfrmRootModel(search);
    dialog->setWindowFlags(Qt::Dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    new QVBoxLayout(dialog);
    TInputEditBDE* picker = placeLookupEdit(dialog, "EdtPicker");
    picker->ActAsEdit = true;
    picker->setText(QStringLiteral("旧值"));
    own = dialog;
    dialog->show();
    ASSERT_TRUE(activate(dialog));
    EXPECT_EQ(settingsOf(picker), "WBM/anywhere/4/no memo/enter code");
    EXPECT_EQ(s(picker->text()), "");
    // The search window behind it and its note are left alone.
    EXPECT_EQ(settingsOf(search->note), "PYM/start/3/no memo/no enter code");
    EXPECT_EQ(s(search->note->text()), "ks");

    // The doctor types in the dialog, looks at the main window and comes back: each
    // window is activated as it takes over.
    picker->setFocus();
    QTest::keyClicks(picker, QStringLiteral("xz"));
    ASSERT_TRUE(activate(main));
    EXPECT_EQ(s(picker->text()), "xz");  // the dialog's edits are its own
    EXPECT_EQ(settingsOf(search->note), "WBM/anywhere/4/no memo/enter code");
    EXPECT_EQ(s(search->note->text()), "");
    EXPECT_EQ(s(search->drug->text()), "");
    ASSERT_TRUE(activate(dialog));
    EXPECT_EQ(s(picker->text()), "");

    // The dialog closes: the search window comes back to the front with what the
    // employee set in between.
    storeSettings("Y", "所有", "Y", "6", "N");
    LoadUserParams();
    search->note->setText(QStringLiteral("发热"));
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(own.isNull());
    ASSERT_TRUE(activate(main));
    EXPECT_EQ(settingsOf(search->note), "ALL/start/6/memo/enter code");  // "N" leaves the Enter lookup on
    EXPECT_EQ(s(search->note->text()), "");
}

}  // namespace
