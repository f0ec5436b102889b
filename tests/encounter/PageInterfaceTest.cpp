// The page interface: the encounter's rules drive two recording pages through new,
// modify, cancel and browse, and the pages call back through the frame's services.
#include "EncounterFixture.h"
#include "common/PageTag.h"
#include "FakeEncounterView.h"
#include "common/EncounterPageRoles.h"
#include "encounter/TemplateCommands.h"
#include "support/RecordingEncounterPage.h"

namespace {

class PageInterfaceTest : public EncounterFixture {
protected:
    void SetUp() override
    {
        EncounterFixture::SetUp();
        view.rules = &rules;
        view.sheets = {PageTag::Western, PageTag::Herbal};
        for (RecordingEncounterPage* p : {&western, &herbal}) {
            pages.Add(p);
            p->Attach(&rules);
        }
        openVisit();
        log.clear();
    }

    QStringList log;
    RecordingEncounterPage western{PageTag::Western, QStringLiteral("W"), log};
    RecordingEncounterPage herbal{PageTag::Herbal, QStringLiteral("H"), log};
    EncounterWindowState& state = visit().State;
    EncounterPages pages;
    FakeEncounterView view;
    EncounterPageRules rules{visit(), pages, view, db, boxes};
};

// A page that offers a template menu of its own, whatever its kind.
class TemplateMenuPage : public RecordingEncounterPage, public ITemplateMenuPage {
public:
    using RecordingEncounterPage::RecordingEncounterPage;
    void PopupTemplateMenu() override { ++popped; }
    int popped = 0;
};

// The template buttons ask the page in front for what it can do, not for its class: a
// page offering its own template menu pops it for both buttons; a page without one (and
// without a prescription being written) opens nothing.
TEST_F(PageInterfaceTest, TheTemplateButtonsPopTheMenuOfThePageThatOffersOne)
{
    TemplateMenuPage menu{PageTag::Record, QStringLiteral("R"), log};
    pages.Add(&menu);
    menu.Attach(&rules);
    view.sheets.push_back(PageTag::Record);
    TemplateCommands commands(rules, pages, nullptr);

    view.ShowSheet(PageTag::Record);
    commands.TBtnRefrndClick();
    commands.TBtnSaveAsClick();
    EXPECT_EQ(menu.popped, 2);

    view.ShowSheet(PageTag::Western);
    commands.TBtnRefrndClick();
    commands.TBtnSaveAsClick();
    EXPECT_EQ(menu.popped, 2) << "the menu belongs to its own page";
}

TEST_F(PageInterfaceTest, NewEditCancelAndBrowseReachThePagesInOrder)
{
    view.ShowSheet(PageTag::Western);
    rules.NewDocument();
    EXPECT_EQ(visit().EditFlagWestern, 2);
    EXPECT_EQ(state.FOperMode, OperMode::Add);
    EXPECT_TRUE(rules.IsEditOnActivePage());

    boxes.answer(IMessageBoxes::Yes);
    rules.TBtnCancelClick();
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("确认取消当前操作吗?"));
    EXPECT_FALSE(rules.IsAnyPageEditing());
    EXPECT_EQ(state.FOperMode, OperMode::Add) << "the mode stays until the caller sets it";
    rules.SetButtonState(OperMode::Browse);

    view.ShowSheet(PageTag::Herbal);
    rules.BeginEdit();
    EXPECT_EQ(visit().EditFlagHerbal, 1);
    view.ShowSheet(PageTag::Western);
    EXPECT_FALSE(rules.IsEditOnActivePage()) << "the herbal page is in edit";
    rules.CancelEdit();
    EXPECT_EQ(rules.ActiveTag(), PageTag::Herbal) << "the edited page came forward before the cancel";
    rules.SetButtonState(OperMode::Browse);
    rules.Browse(true);
    rules.Browse(false);

    const QStringList expected{
        "W.ShowPage",
        // new: the page sets its flag, then the frame's button state and its own page writable
        "W.NewDocument", "W.ButtonState(1)", "H.ButtonState(1)", "W.SetReadOnly(0)",
        // cancel: the active page drops its changes and shows again, every page empties its pickers
        "W.CancelEdit(1)", "W.ShowPage", "H.CancelEdit(0)", "W.SetReadOnly(1)",
        "W.ButtonState(0)", "H.ButtonState(0)",
        "H.ShowPage",
        "H.BeginEdit", "W.ButtonState(2)", "H.ButtonState(2)", "H.SetReadOnly(0)",
        "W.ShowPage",
        // the cancel sends the doctor back to the edited page first
        "H.ShowPage", "W.CancelEdit(0)", "H.CancelEdit(1)", "H.ShowPage", "H.SetReadOnly(1)",
        "W.ButtonState(0)", "H.ButtonState(0)",
        "H.Browse(next)", "H.Browse(prev)",
    };
    EXPECT_EQ(log.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

TEST_F(PageInterfaceTest, NoToTheCancelQuestionKeepsTheEdit)
{
    view.ShowSheet(PageTag::Herbal);
    rules.NewDocument();
    view.ShowSheet(PageTag::Western);
    log.clear();
    boxes.answer(IMessageBoxes::No);
    rules.TBtnCancelClick();
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("确认取消当前操作吗?"));
    EXPECT_EQ(visit().EditFlagHerbal, 2);
    EXPECT_EQ(rules.ActiveTag(), PageTag::Herbal) << "the edited page stays in front";
    EXPECT_EQ(log.join(u' ').toStdString(), "H.ShowPage");
}

TEST_F(PageInterfaceTest, CancelPutsThePatientsAddressBackAndReopensTheHeader)
{
    visit().CurBrxx.BRJTDZ = QStringLiteral("鼓楼区东街1号");
    visit().CurBrxx.BRSZSF = QStringLiteral("Tarnholm省");
    visit().CurBrxx.BRSZS0 = QStringLiteral("安宁市");
    visit().CurBrxx.BRSZZ0 = QStringLiteral("城关镇");
    visit().CurBrxx.BRSZC0 = QStringLiteral("东街社区");
    visit().CurBrxx.BRSZQY = QStringLiteral("1");
    visit().CurBrxx.SFYDY0 = QStringLiteral("Y");
    visit().CurBrxx.BRDH00 = QStringLiteral("13800000001");
    visit().State.CurPatientOccupation = QStringLiteral("教师");
    view.ShowSheet(PageTag::Western);
    rules.NewDocument();
    view.enabled[EncounterCommand::TBtnZJ] = false;
    rules.CancelEdit();
    const PatientAddress& a = view.shownAddress;
    EXPECT_EQ(s(a.full), "鼓楼区东街1号");
    EXPECT_EQ(s(a.province), "Tarnholm省");
    EXPECT_EQ(s(a.city), "安宁市");
    EXPECT_EQ(s(a.county), "城关镇");
    EXPECT_EQ(s(a.village), "东街社区");
    EXPECT_EQ(a.region, 1);
    EXPECT_TRUE(a.athlete);
    EXPECT_EQ(s(a.occupation), "教师");
    EXPECT_EQ(s(a.phone), "13800000001");
    EXPECT_TRUE(view.recordNumberEnabled);
    EXPECT_TRUE(view.CommandEnabled(EncounterCommand::TBtnZJ));
    EXPECT_EQ(visit().EditFlagWestern, 0);
}

TEST_F(PageInterfaceTest, TheHerbalPageWithoutTheRightSendsTheDoctorAway)
{
    state.FAllowedCfKinds = QStringLiteral("01");
    view.ShowSheet(PageTag::Herbal);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("对不起，系统定义你不能开具中药处方!"));
    EXPECT_EQ(rules.ActiveTag(), PageTag::Western);
    EXPECT_EQ(log.join(u' ').toStdString(), "W.ShowPage") << "the herbal page is never shown";
}

}  // namespace
