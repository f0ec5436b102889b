// The show of the encounter window: for each parameter, the sheets, buttons, captions and
// layout it gives, on the real window offscreen.
#include "EncounterWindowFixture.h"
#include "common/PageTag.h"
#include "login/ProgramSettings.h"
#include "EncounterWindowParts.h"
#include "encounter/EncounterShowSteps.h"
#include "encounter/StatusTimer.h"
#include "widgets/TFrmShowMsg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include "widgets/InputControls.h"
#include "support/FindWidget.h"
#include <cctype>
#include <functional>

namespace {

using C = EncounterCommand;

// Tests isHidden() and not isVisible(): a widget that was not itself hidden counts as shown even
// when its tab page is not in front. A null pointer counts as not shown.
bool visible(QWidget* w)
{
    return w && !w->isHidden();
}

// One row: what the parameters are, and what the shown window must give.
struct ShowCase {
    // Becomes the test name through CaseName. googletest refuses duplicate names, so two texts may
    // not differ in blanks or punctuation alone.
    const char* what;
    // Runs before the window opens; null when a row takes the fixture's settings as they are. The
    // inline class keyword declares the fixture, which is defined further down.
    std::function<void(class EncounterShowTest&)> given;
    std::function<void(TfrmYS_CFLR&)> then;
};

// systemParameter and rows() are public because the given lambdas live outside the class and reach
// the fixture only through the reference they are handed.
class EncounterShowTest : public EncounterWindowFixture, public ::testing::WithParamInterface<ShowCase> {
public:
    using EncounterWindowFixture::systemParameter;
    TestSession& rows() { return rowSession; }
    // Removes by key what the table inserts: department 399 and places 5001 and 5002. It runs
    // after each case, matching nothing where nothing was inserted. A case that inserts another
    // key needs its delete here.
    void tearDownRows()
    {
        rowSession.exec(QStringLiteral("delete from BM_BMBM00 where BMBH00=399"));
        rowSession.exec(QStringLiteral("delete from BM_BRXXZD where XXZDID in (5001, 5002)"));
    }

protected:
    TestSession rowSession{QStringLiteral("encounter_show_rows"), true};
};

// The order matters: given must run before openWindow, since the window takes its layout from the
// parameters and rows it finds while it is shown. The rows go only after the checks.
TEST_P(EncounterShowTest, GivesItsLayout)
{
    const ShowCase& c = GetParam();
    if (c.given)
        c.given(*this);
    TfrmYS_CFLR& w = openWindow();
    c.then(w);
    tearDownRows();
    // Boxes a row expects are taken in its check; none may be left.
    EXPECT_EQ(boxes.pending(), 0u) << c.what;
}

// googletest accepts only letters, digits and underscores in a parameter name, so "address panel
// one line" becomes address_panel_one_line.
std::string CaseName(const ::testing::TestParamInfo<ShowCase>& info)
{
    std::string n;
    for (const char* p = info.param.what; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

// Gives Values a finished ShowCase. Values deduces its argument types, so a bare braced list of a
// name and lambdas could not be passed to it.
ShowCase Case(const char* what, std::function<void(EncounterShowTest&)> given, std::function<void(TfrmYS_CFLR&)> then)
{
    return {what, std::move(given), std::move(then)};
}

// A row names only the parameters it changes, so its result also rests on the fixture's values for
// the others. Sheets are compared as a string of tag numbers in page-control order, which is 0 1 2
// 3 5 8 4 10 6 7 and not ascending.
INSTANTIATE_TEST_SUITE_P(
    Parameters, EncounterShowTest,
    ::testing::Values(
        Case("defaults", nullptr,
             [](TfrmYS_CFLR& w) {
                 // The tab widget holds all ten sheets, hidden ones included, so tab indexes do
                 // not move when a parameter hides a sheet.
                 EXPECT_EQ(Find<QTabWidget>(&w, "PgConCF")->count(), 10);
                 QStringList shown;
                 for (PageTag t : w.VisibleSheetTags())
                     shown << QString::number(PageTagNumber(t));
                 // LabLN (8), Exam (4) and ExamLN (10) are the three sheets hidden until a
                 // parameter asks for them.
                 EXPECT_EQ(shown.join(u' ').toStdString(), "0 1 2 3 5 6 7");
                 EXPECT_FALSE(visible(Find<QWidget>(&w, "PanelDZXX"))) << "YS_YSSFBJDZDXX N";
                 // The height without the address panel. Other rows add to it: 34 + 30 = 64 with
                 // the one-line address panel, and 64 + 27 = 91 with PnlLSTSBZ as well.
                 EXPECT_EQ(Find<QWidget>(&w, "Panel8")->height(), 34);
                 EXPECT_EQ(w.Button(C::TBtnExit)->text().toStdString(), "退  出(&X)");
                 EXPECT_FALSE(visible(w.Button(C::btnXKSQD)));
                 EXPECT_FALSE(visible(w.Button(C::btnLISJYJGCK)));
                 EXPECT_FALSE(w.Button(C::TbtnYYGH)->isEnabled());
                 EXPECT_FALSE(visible(Find<QPushButton>(&w, "BtnMXB")));
                 EXPECT_FALSE(visible(Find<QPushButton>(&w, "BtnYGCF")));
                 EXPECT_FALSE(visible(Find<QPushButton>(&w, "BitnNLXG"))) << "age correction off by default";
                 EXPECT_EQ(w.Panel(1)->text().toStdString(), "浏览");
                 EXPECT_EQ(w.Panel(10)->text().toStdString(), "主任医生");
                 EXPECT_TRUE(PartsOf(w).Status().Timer1()->isActive());
                 EXPECT_EQ(PartsOf(w).Status().Timer1()->interval(), 120000);
                 EXPECT_EQ(Find<QTabWidget>(&w, "PgConCF")->currentIndex(), 0) << "the record page in front";
                 EXPECT_EQ(w.State().FAllowedCfKinds.toStdString(), "012") << "a doctor without a row";
                 EXPECT_EQ(w.State().FHealthNetReachable.toStdString(), "1");
                 // This name has no dictionary entry behind it, so the province id checked next
                 // stays 0. The row on address defaults gets both from the dictionary.
                 EXPECT_EQ(Find<QLineEdit>(&w, "edBRDZSF")->text().toStdString(), "Tarnholm省") << "no default province in the dictionary";
                 EXPECT_EQ(w.State().FProvinceId.toStdString(), "0");
                 EXPECT_FALSE(w.PageSettings().simpleMode);
                 EXPECT_EQ(w.PageSettings().otherGridHiddenColumns.join(u',').toStdString(), "ZSDYMC,TSBSMC");
                 EXPECT_FALSE(w.PageSettings().printButtonsEnabled);
             }),
        Case("address panel one line",
             [](EncounterShowTest&) { WsParams.YS_YSSFBJDZDXX = YesNoM::Yes; },
             [](TfrmYS_CFLR& w) {
                 EXPECT_TRUE(visible(Find<QWidget>(&w, "PanelDZXX")));
                 EXPECT_EQ(Find<QWidget>(&w, "PanelDZXX")->height(), 30);
                 EXPECT_TRUE(visible(Find<QCheckBox>(&w, "CheckBOtherMessage")));
                 // The unticked box goes with the hidden list and a panel of 30. Ticked from the
                 // start, as in the row with YS_CFLR_QTXXMRDG, it gives 52 and shows the lists.
                 EXPECT_FALSE(Find<QCheckBox>(&w, "CheckBOtherMessage")->isChecked());
                 EXPECT_FALSE(visible(Find<QListWidget>(&w, "ChLBZDFF")));
                 EXPECT_FALSE(visible(Find<QLabel>(&w, "LblZLFA")));
                 EXPECT_EQ(Find<QWidget>(&w, "Panel8")->height(), 64);
                 EXPECT_TRUE(Find<QLineEdit>(&w, "EdtBRDZ0")->isReadOnly()) << "the full address is typed only in the M layout";
             }),
        Case("address panel with history special diseases",
             [](EncounterShowTest&) {
                 WsParams.YS_YSSFBJDZDXX = YesNoM::Yes;
                 WsParams.YS_SFXSLSTSBZ = QStringLiteral("Y1");
             },
             [](TfrmYS_CFLR& w) {
                 EXPECT_EQ(Find<QWidget>(&w, "Panel8")->height(), 91);
                 EXPECT_TRUE(visible(Find<QWidget>(&w, "Panel61")));
                 EXPECT_TRUE(visible(Find<QWidget>(&w, "PnlLSTSBZ")));
                 EXPECT_FALSE(visible(Find<QWidget>(&w, "PnlJWXX")));
             }),
        Case("address panel with other information checked",
             [](EncounterShowTest&) {
                 WsParams.YS_YSSFBJDZDXX = YesNoM::Yes;
                 WsParams.YS_CFLR_QTXXMRDG = true;
             },
             [](TfrmYS_CFLR& w) {
                 EXPECT_TRUE(Find<QCheckBox>(&w, "CheckBOtherMessage")->isChecked());
                 EXPECT_EQ(Find<QWidget>(&w, "PanelDZXX")->height(), 52);
                 EXPECT_TRUE(visible(Find<QListWidget>(&w, "ChLBZDFF")));
                 EXPECT_TRUE(visible(Find<QListWidget>(&w, "ChLBZLFA")));
                 EXPECT_EQ(Find<QWidget>(&w, "Panel8")->height(), 90);
             }),
        Case("full address layout",
             [](EncounterShowTest&) { WsParams.YS_YSSFBJDZDXX = YesNoM::M; },
             [](TfrmYS_CFLR& w) {
                 EXPECT_FALSE(visible(Find<QCheckBox>(&w, "CheckBOtherMessage")));
                 EXPECT_EQ(Find<QLineEdit>(&w, "EdtBRDZ0")->width(), 400);
                 // The element type is spelled out because Find returns different pointer types
                 // here, from which a plain braced list could not deduce one.
                 for (QWidget* hidden : std::initializer_list<QWidget*>{Find<QWidget>(&w, "RadioGQY"), Find<QLabel>(&w, "Label80"), Find<QLineEdit>(&w, "edBRDZSF"), Find<QLabel>(&w, "Label83"),
                                                                        Find<QLineEdit>(&w, "edBRDZS0"), Find<QListWidget>(&w, "ChLBZDFF")})
                     EXPECT_FALSE(visible(hidden)) << hidden->objectName().toStdString();
                 EXPECT_TRUE(visible(Find<QLineEdit>(&w, "EditBRDH")));
                 // Qt places the widgets of a layout lazily. Activating it computes the geometry
                 // at once, so the positions read below already take the hidden widgets into
                 // account.
                 Find<QWidget>(&w, "PanelDZXX")->layout()->activate();
                 // QRect::right() is the last pixel inside the widget, so + 4 leaves three pixels
                 // free: an address at x 10 with width 400 ends at 409 and the label starts at
                 // 413.
                 EXPECT_EQ(Find<QLabel>(&w, "Label84")->x(), Find<QLineEdit>(&w, "EdtBRDZ0")->geometry().right() + 4) << "the phone right after the address";
                 EXPECT_LT(Find<QLineEdit>(&w, "EditBRDH")->x(), Find<QLineEdit>(&w, "edBRDZZ0")->x());
                 EXPECT_EQ(Find<QWidget>(&w, "Panel8")->height(), 64);
             }),
        Case("another address value leaves the panel as designed",
             [](EncounterShowTest&) { WsParams.YS_YSSFBJDZDXX = static_cast<YesNoM>('X'); },
             [](TfrmYS_CFLR& w) {
                 // The cast gives a value that the other rows do not use. No step resizes the
                 // panels for it, so 85 here and 52 below are the designed heights.
                 EXPECT_EQ(Find<QWidget>(&w, "Panel8")->height(), 85);
                 EXPECT_TRUE(visible(Find<QWidget>(&w, "PanelDZXX")));
                 EXPECT_EQ(Find<QWidget>(&w, "PanelDZXX")->height(), 52);
             }),
        Case("public health registration",
             [](EncounterShowTest& t) { t.systemParameter("YS_JWGGJKXXDJ", QStringLiteral("Y")); },
             [](TfrmYS_CFLR& w) {
                 // PnlJWXX does not depend on the address panel: that parameter keeps its default
                 // here, and the line adds 24 to the base height of 34.
                 EXPECT_TRUE(visible(Find<QWidget>(&w, "PnlJWXX")));
                 EXPECT_EQ(Find<QWidget>(&w, "Panel8")->height(), 58) << "N layout with a line under the header";
                 EXPECT_EQ(Find<TExpandComboBox>(&w, "EcombJWXXDJ")->count(), 8);
                 EXPECT_EQ(Find<TExpandComboBox>(&w, "EcombJWXXDJ")->currentIndex(), 0);
             }),
        Case("exam page entry and the newer lab page",
             [](EncounterShowTest&) {
                 WsParams.MZYS_JCXMLRFS = '1';
                 WsParams.YS_JYXMLRFS = true;
                 // No lab department is inserted here. LabLN still appears, and without the
                 // warning that TheNewerLabPageWithoutALabDepartment expects, since a box left
                 // over would fail the case.
                 WsParams.YS_JYDGZXKS = false;
             },
             [](TfrmYS_CFLR& w) {
                 QStringList shown;
                 for (PageTag t : w.VisibleSheetTags())
                     shown << QString::number(PageTagNumber(t));
                 // LabLN (8) replaces Lab (5), Exam (4) comes in and Other (6) goes. 8 stands
                 // before 4 because the string follows the page control.
                 EXPECT_EQ(shown.join(u' ').toStdString(), "0 1 2 3 8 4 7");
             }),
        Case("newer lab page with a lab department",
             [](EncounterShowTest& t) {
                 WsParams.YS_JYXMLRFS = true;
                 t.rows().exec(QStringLiteral("insert into BM_BMBM00 (BMBH00, BMMC00) values (399, '检验科')"));
             },
             [](TfrmYS_CFLR& w) {
                 QStringList shown;
                 for (PageTag t : w.VisibleSheetTags())
                     shown << QString::number(PageTagNumber(t));
                 EXPECT_EQ(shown.join(u' ').toStdString(), "0 1 2 3 8 6 7");
                 EXPECT_EQ(w.State().FLabDepartmentId, 399);
                 EXPECT_FALSE(w.PageSettings().labExecDeptColumn);
             }),
        Case("combined entry",
             [](EncounterShowTest&) {
                 WsParams.YS_JYXMLRFS_HB = LabPanel::Combined;
                 WsParams.YS_JYXMLRFS = true;
                 WsParams.YS_JYDGZXKS = false;
             },
             [](TfrmYS_CFLR& w) {
                 QStringList shown;
                 for (PageTag t : w.VisibleSheetTags())
                     shown << QString::number(PageTagNumber(t));
                 EXPECT_EQ(shown.join(u' ').toStdString(), "0 1 2 3 8 7");
                 EXPECT_EQ(w.SheetCaption(PageTag::LabLN).toStdString(), "诊 疗(&5)");
                 // Index 5 is a position, not a tag number. Hidden tabs count too, so positions 0
                 // to 5 hold tags 0, 1, 2, 3, 5 and 8, and this is the caption of LabLN.
                 EXPECT_EQ(Find<QTabWidget>(&w, "PgConCF")->tabText(5).toStdString(), "诊 疗(&5)");
                 EXPECT_TRUE(w.PageSettings().combinedEntry);
             }),
        Case("lab pages switched off and the newer exam page on",
             [](EncounterShowTest&) {
                 WsParams.YS_SFPBJYJM = true;
                 WsParams.YS_JCXMSFXZLR = true;
             },
             [](TfrmYS_CFLR& w) {
                 QStringList shown;
                 for (PageTag t : w.VisibleSheetTags())
                     shown << QString::number(PageTagNumber(t));
                 // Lab (5) goes without LabLN taking its place, and ExamLN (10) comes in before
                 // Other (6).
                 EXPECT_EQ(shown.join(u' ').toStdString(), "0 1 2 3 10 6 7");
                 EXPECT_EQ(w.SheetCaption(PageTag::Other).toStdString(), "手术治疗等(&6)");
             }),
        Case("buttons by their switches",
             [](EncounterShowTest& t) {
                 t.systemParameter("YS_CFLRSFXSSKSQ", QStringLiteral("Y"));
                 WsParams.YS_YBBRBGH = YesNoM::M;
                 WsParams.YS_MXBDJ = ChronicRegistration::Button;
                 WsParams.YS_SFQYSGXT = true;
                 WsParams.YS_BRNLXG = true;
                 WsParams.YS_FYJKURL = QStringLiteral("http://fy.local/");
                 WsParams.MaternalChildOn = true;
                 Login().CurDeptName = QStringLiteral("妇产科");
                 WsParams.MZHS_SFQYYYGHXT = YesNoM::Yes;
                 WsParams.YS_MZCFSFTD = PrescriptionPrinting::AtOnce;
             },
             [](TfrmYS_CFLR& w) {
                 // The counterpart of the defaults row, where the first five buttons checked here
                 // are hidden, TbtnYYGH is disabled and printButtonsEnabled is false.
                 EXPECT_TRUE(visible(w.Button(C::btnXKSQD)));
                 EXPECT_TRUE(visible(w.Button(C::btnLISJYJGCK)));
                 EXPECT_TRUE(visible(Find<QPushButton>(&w, "BtnMXB")));
                 EXPECT_TRUE(visible(Find<QPushButton>(&w, "BtnYGCF")));
                 EXPECT_TRUE(visible(Find<QPushButton>(&w, "BitnNLXG")));
                 EXPECT_TRUE(visible(Find<QPushButton>(&w, "BtnFYJK")));
                 EXPECT_TRUE(w.Button(C::TbtnYYGH)->isEnabled());
                 EXPECT_TRUE(w.PageSettings().printButtonsEnabled);
             }),
        Case("appointment exit caption",
             [](EncounterShowTest&) { Program().DBHospitalID = QStringLiteral("B01"); },
             [](TfrmYS_CFLR& w) { EXPECT_EQ(w.Button(C::TBtnExit)->text().toStdString(), "预约登记"); }),
        Case("status timer off",
             [](EncounterShowTest&) { WsParams.YS_BRJZYMSXYSGHQK = false; },
             [](TfrmYS_CFLR& w) { EXPECT_FALSE(PartsOf(w).Status().Timer1()->isActive()); }),
        Case("simple mode with the record toolbar off",
             [](EncounterShowTest&) {
                 WsParams.YS_SFXSJJMS = true;
                 WsParams.YH_YS_JJMS = true;
                 // This switch takes the record toolbar away. The next row sets only the two mode
                 // switches above and keeps the toolbar.
                 WsParams.MZYS_XSBLZTXX = false;
                 WsParams.YS_JCSSZLLRFL = true;
             },
             [](TfrmYS_CFLR& w) {
                 const EncounterPageSettings& p = w.PageSettings();
                 EXPECT_TRUE(p.simpleMode);
                 EXPECT_FALSE(p.recordToolbar);
                 EXPECT_TRUE(p.examTreatmentRadios);
             }),
        Case("simple mode keeps the record toolbar by its own switch",
             [](EncounterShowTest&) {
                 WsParams.YS_SFXSJJMS = true;
                 WsParams.YH_YS_JJMS = true;
             },
             [](TfrmYS_CFLR& w) {
                 // Simple mode alone must not leave the toolbar hidden. The result depends on the
                 // order of the show steps, so moving them can break it.
                 EXPECT_TRUE(w.PageSettings().simpleMode);
                 EXPECT_TRUE(w.PageSettings().recordToolbar) << "a later step shows it again";
             }),
        Case("pages take the settings of the show",
             [](EncounterShowTest&) {
                 WsParams.YS_QYXMZSBS = YesNoM::Yes;
                 WsParams.YS_CFXZZDTS = QStringLiteral("3");
                 WsParams.YS_JCXMSFXSTSBS = false;
                 Login().HospitalName = QStringLiteral("老年病医院");
             },
             [](TfrmYS_CFLR& w) {
                 const EncounterPageSettings& p = w.PageSettings();
                 // This list replaces the one in the defaults row: ZSDYMC and TSBSMC are no longer
                 // in it.
                 EXPECT_EQ(p.otherGridHiddenColumns.join(u',').toStdString(), "JZBZ00,DCBZ00,XMZT00,YJFZH0,MC0000");
                 EXPECT_TRUE(p.totalReadOnlyWestern);
                 EXPECT_TRUE(p.totalReadOnlyNarcotic);
                 EXPECT_FALSE(p.otherGridSpecialHistory);
                 EXPECT_EQ(p.otherGridUnitWidth, 90);
             }),
        Case("address defaults from the place dictionary",
             [](EncounterShowTest& t) {
                 // FJDID0 links a place to its parent: 5001 is a level 1 place without one, 5002 a
                 // level 2 place under 5001. No county is inserted, so the checks expect an empty
                 // county text and the id 0.
                 t.rows().exec(QStringLiteral("insert into BM_BRXXZD (XXZDID, MC0000, ZDLB00, FJDID0, SFMRZ0) values"
                                              " (5001, '默认省', 1, 0, '0'), (5002, '默认市', 2, 5001, '0')"));
             },
             [](TfrmYS_CFLR& w) {
                 EXPECT_EQ(Find<QLineEdit>(&w, "edBRDZSF")->text().toStdString(), "默认省");
                 EXPECT_EQ(w.State().FProvinceId.toStdString(), "5001");
                 EXPECT_EQ(Find<QLineEdit>(&w, "edBRDZS0")->text().toStdString(), "默认市");
                 EXPECT_EQ(w.State().FCityId.toStdString(), "5002");
                 EXPECT_EQ(Find<QLineEdit>(&w, "edBRDZZ0")->text().toStdString(), "");
                 EXPECT_EQ(w.State().FCountyId.toStdString(), "0");
             })),
    CaseName);

// Cases with several steps or rows in several tables. Their rows are removed in TearDown and not
// in the test body, so the cleanup also runs after a failed ASSERT.
class EncounterShowRows : public EncounterWindowFixture {
protected:
    TestSession rows{QStringLiteral("encounter_show_rows2"), true};
    void TearDown() override
    {
        // The test's own rows go first; the fixture it stands on is taken down last.
        rows.exec(QStringLiteral("delete from BM_BRXXZD where XXZDID between 6000 and 6999"));
        rows.exec(QStringLiteral("delete from XT_YHZB00 where ZBDM00='ZKGROUP'"));
        rows.exec(QStringLiteral("delete from XT_YHCS00 where NAME00='YS_zdjz00'"));
        rows.exec(QStringLiteral("delete from BM_YGBM00 where YGBH00=1001"));
        EncounterWindowFixture::TearDown();
    }
};

TEST_F(EncounterShowRows, TheNewerLabPageWithoutALabDepartmentWarnsAndGivesWayToTheOlder)
{
    WsParams.YS_JYXMLRFS = true;
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Lab, PageTag::LabLN});
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("由于没有设置检验科这个科室，所以不能采用新的检验录入方式！"));
    EXPECT_TRUE(w.SheetVisible(PageTag::Lab));
    EXPECT_FALSE(w.SheetVisible(PageTag::LabLN));
}

TEST_F(EncounterShowRows, DoctorSettingsViewOnlyGroupAndAutomaticCall)
{
    // The checks below follow these columns: MZCFLB '01' replaces the default 012, CFJB00 2
    // becomes the prescriber level and BMBH00 101 the home department.
    rows.exec(QStringLiteral("insert into BM_YGBM00 (YGBH00, ZWXM00, BMBH00, MZCFLB, CFJB00, MZDJ00, SJDJ00) values"
                             " (1001, '张明', 101, '01', 2, '1', '0')"));
    // A membership without an end date is still running, so the doctor becomes view-only.
    rows.exec(QStringLiteral("insert into XT_YHZB00 (YGBH00, ZBDM00, KSRQ00, KSSJ00) values (1001, 'ZKGROUP', '20000101', '00:00:00')"));
    rows.exec(QStringLiteral("insert into XT_YHCS00 (YGBH00, NAME00, VALUE0) values (1001, 'YS_zdjz00', '0')"));
    WsParams.YS_KJYGQXZB = QStringLiteral("ZKGROUP");
    TfrmYS_CFLR& w = openWindow({PageTag::Record});
    EXPECT_EQ(w.State().FAllowedCfKinds.toStdString(), "01");
    EXPECT_EQ(w.State().FPrescriberLevels.CFJB00.toStdString(), "2");
    EXPECT_EQ(s(visit().State.EmpHomeDeptNo), "101");
    EXPECT_TRUE(Login().ViewOnlyDoctor);
    // The user's own row in XT_YHCS00 wins over the parameter, which stays true in the next test
    // without such a row.
    EXPECT_FALSE(WsParams.YS_zdjz00) << "the user switched the automatic call off";
}

TEST_F(EncounterShowRows, ViewOnlyGroupMembershipThatEndedIsNone)
{
    // The end date is one day after the start, in January 2000. Apart from these dates the
    // membership is the one used above.
    rows.exec(QStringLiteral("insert into XT_YHZB00 (YGBH00, ZBDM00, KSRQ00, KSSJ00, JSRQ00, JSSJ00) values"
                             " (1001, 'ZKGROUP', '20000101', '00:00:00', '20000102', '00:00:00')"));
    WsParams.YS_KJYGQXZB = QStringLiteral("ZKGROUP");
    openWindow({PageTag::Record});
    EXPECT_FALSE(Login().ViewOnlyDoctor);
    EXPECT_TRUE(WsParams.YS_zdjz00);
}

TEST_F(EncounterShowRows, HealthServerReachableOrNot)
{
    QTcpServer server;
    // Without a port number the system picks a free one, so the test cannot clash with a service
    // that is already running.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // Four fields separated by semicolons; the first alone, the address, is expected in
    // YS_JCJYJGDZ below.
    WsParams.YS_JKXXDZ_NEW = QStringLiteral("http://127.0.0.1:%1/health;org;user;key").arg(server.serverPort());
    WsParams.HealthNetOn = true;
    TfrmYS_CFLR& w = openWindow({PageTag::Record});
    EXPECT_EQ(w.Button(C::TBtnExit)->text().toStdString(), "健康信息");
    // Nothing here answers a request: a server that only listens counts as reachable.
    EXPECT_EQ(s(w.State().FHealthNetReachable), "1");
    EXPECT_EQ(s(WsParams.YS_JCJYJGDZ.text()), s(QStringLiteral("http://127.0.0.1:%1/health").arg(server.serverPort())));
    // The second window uses the same address after the server has closed, so the flag must change
    // to 0. It is read through window, since w refers to the first one.
    closeWindow();
    server.close();
    openWindow({PageTag::Record});
    EXPECT_EQ(s(window->State().FHealthNetReachable), "0");
}

using HealthServer = TestEnvironment;

// Scheme and path are cut off. A port in the address wins; without one, https gives 443 and a name
// without a scheme gives 80.
TEST_F(HealthServer, BareHostAndPortOfAnAddress)
{
    const HealthServerAddress a = HealthServerOf(QStringLiteral("http://jk.demo-hospital.local:8080/path/x"));
    EXPECT_EQ(s(a.host), "jk.demo-hospital.local");
    EXPECT_EQ(a.port, 8080);
    const HealthServerAddress b = HealthServerOf(QStringLiteral("https://secure.local/a"));
    EXPECT_EQ(s(b.host), "secure.local");
    EXPECT_EQ(b.port, 443);
    const HealthServerAddress c = HealthServerOf(QStringLiteral("plain.local"));
    EXPECT_EQ(s(c.host), "plain.local");
    EXPECT_EQ(c.port, 80);
}

using ShowSteps = TestEnvironment;

TEST_F(ShowSteps, OneOrderedList)
{
    // Starting at 0 and comparing strictly makes a repeated, falling or non-positive number fail.
    // Gaps between the numbers are allowed.
    int last = 0;
    for (const ShowStep& step : EncounterShowSteps()) {
        EXPECT_GT(step.number, last) << "steps run in their order";
        last = step.number;
    }
    // Pins the final step: adding one after it, or removing it, has to change this number too.
    EXPECT_EQ(last, 80);
}

}  // namespace
