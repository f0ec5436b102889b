// The page and button state rules of the encounter window over a view that records what
// they set: the table of modes for every page tag, read-only pages, the page brought
// forward for an edit, the viewing-only user.
#include "EncounterFixture.h"
#include "common/PageTag.h"
#include "FakeEncounterView.h"
#include "support/RecordingEncounterPage.h"

#include <map>
#include <memory>

namespace {

using C = EncounterCommand;

// Ten recording pages, one for each tag, write into one shared log, and each entry starts with the
// page's tag number: Herbal's read-only call reads "2.SetReadOnly(0)". A test puts a page in
// front, calls the rules, then compares the log and what the fake view recorded.
class PageRulesTest : public EncounterFixture {
protected:
    void SetUp() override
    {
        EncounterFixture::SetUp();
        // The view exists before the rules that are built from it, so its link back to them can
        // only be made here.
        view.rules = &rules;
        for (PageTag tag : {PageTag::Record, PageTag::Western, PageTag::Herbal, PageTag::Narcotic, PageTag::Lab, PageTag::LabLN, PageTag::Exam, PageTag::ExamLN, PageTag::Other, PageTag::Summary}) {
            auto page = std::make_unique<RecordingEncounterPage>(tag, QString::number(PageTagNumber(tag)), log);
            pages.Add(page.get());
            page->Attach(&rules);
            view.sheets.push_back(tag);
            // The move comes last because it empties the local pointer, which the lines above
            // still use. The page list holds only raw pointers; this vector keeps the pages alive.
            owned.push_back(std::move(page));
        }
    }
    void activate(PageTag tag)
    {
        pages.SetActiveTag(tag);
        // Drops what earlier steps logged, so a test reads only the calls that follow the
        // activation.
        log.clear();
    }

    // Declared before the pages that write to it, so it is built first and destroyed after them.
    QStringList log;
    std::vector<std::unique_ptr<RecordingEncounterPage>> owned;
    EncounterWindowState& state = visit().State;
    EncounterPages pages;
    FakeEncounterView view;
    // Must stay below pages and view: members are initialised in declaration order, and this one
    // is built from both.
    EncounterPageRules rules{visit(), pages, view, db, boxes};
};

// The commands of the table of modes and the rows every mode shares.
struct Expected {
    bool add, edit, save, cancel, cxcf, ghzk, refrnd, saveAs, zj, refresh, readCard;
};

// Works out the row from tag, mode and visit. For Lab in Browse with a visit, Add, Edit, CXCF,
// GHZK and ZJ are on, Save, Cancel and Refrnd are off, and SaveAs is off because of the tag;
// Refresh and ReadICK are on because Save is off.
Expected ExpectedFor(PageTag tag, int mode, bool visit)
{
    const bool browse = mode == OperMode::Browse;
    Expected e{browse && visit, browse && visit, !browse, !browse, browse && visit, browse && visit, !browse,
               browse && visit && tag != PageTag::Exam && tag != PageTag::Lab && tag != PageTag::Other, browse && visit, false, false};
    e.refresh = visit && !e.save;
    e.readCard = !e.save;
    // Comes after refresh and readCard on purpose: they follow the save value of the mode, not the
    // one forced here. LabLN in Browse with a visit therefore expects Save and Refresh on
    // together.
    if (tag == PageTag::LabLN) {
        e.add = e.edit = e.cancel = false;
        e.save = e.refrnd = true;
    }
    return e;
}

TEST_F(PageRulesTest, ButtonStateForEveryTagModeAndVisit)
{
    visit().State.BloodRequestEnabled = true;
    for (bool withVisit : {false, true}) {
        if (withVisit)
            openVisit();
        else
            ClearCurGhxx(visit().CurGhxx);
        for (PageTag tag : {PageTag::Record, PageTag::Western, PageTag::Herbal, PageTag::Narcotic, PageTag::Exam, PageTag::Lab, PageTag::Other, PageTag::Summary, PageTag::LabLN, PageTag::ExamLN}) {
            for (int mode : {OperMode::Browse, OperMode::Add, OperMode::Modify}) {
                activate(tag);
                // Starting from an empty map lets the count check below tell a command that was
                // never set from one that was switched off.
                view.enabled.clear();
                view.mainPanel4 = QStringLiteral("unchanged");
                rules.SetButtonState(mode);
                const Expected e = ExpectedFor(tag, mode, withVisit);
                const std::string at = "tag " + std::to_string(PageTagNumber(tag)) + " mode " + std::to_string(mode) +
                                       (withVisit ? " with a visit" : " without a visit");
                EXPECT_EQ(state.FOperMode, mode) << at;
                EXPECT_EQ(view.CommandEnabled(C::TBtnAdd), e.add) << at;
                EXPECT_EQ(view.CommandEnabled(C::TBtnEdit), e.edit) << at;
                EXPECT_EQ(view.CommandEnabled(C::TBtnSave), e.save) << at;
                EXPECT_EQ(view.CommandEnabled(C::TBtnCancel), e.cancel) << at;
                EXPECT_EQ(view.CommandEnabled(C::TBtnCXCF), e.cxcf) << at;
                EXPECT_EQ(view.CommandEnabled(C::TBtnGHZK), e.ghzk) << at;
                EXPECT_EQ(view.CommandEnabled(C::TBtnRefrnd), e.refrnd) << at;
                EXPECT_EQ(view.CommandEnabled(C::TBtnSaveAs), e.saveAs) << at;
                EXPECT_EQ(view.CommandEnabled(C::TBtnZJ), e.zj) << at;
                EXPECT_EQ(view.CommandEnabled(C::TBtnRefresh), e.refresh) << at;
                EXPECT_EQ(view.CommandEnabled(C::TBtnReadICK), e.readCard) << at;
                EXPECT_EQ(view.CommandEnabled(C::btnXKSQD), mode == OperMode::Browse && withVisit) << at;
                if (tag == PageTag::LabLN)
                    EXPECT_TRUE(view.CommandEnabled(C::TBtnDel)) << at;
                else
                    EXPECT_EQ(view.enabled.count(C::TBtnDel), 0u) << "Delete is left as it is, " << at;
                EXPECT_EQ(view.panels[1].toStdString(), s(EncounterWindowState::ModeText(mode))) << at;
                // The marker put in the panel must survive in Browse and on the tags without a
                // hint, such as Lab or Summary.
                QString hint = QStringLiteral("unchanged");
                if (mode != OperMode::Browse) {
                    if (tag == PageTag::Western || tag == PageTag::Herbal)
                        hint = QStringLiteral("ESC:取消上下方引用; F8:取消模板引用;Ctrl+Delete删除。");
                    else if (tag == PageTag::Narcotic)
                        hint = QStringLiteral("ESC:取消上下方引用;Ctrl+Delete删除。");
                    else if (tag == PageTag::Record)
                        hint = mode == OperMode::Add ? QStringLiteral("Ctrl+Delete删除") : QStringLiteral("Ctrl+Delete删除。");
                }
                EXPECT_EQ(s(view.mainPanel4), s(hint)) << at;
            }
        }
    }
    ClearCurGhxx(visit().CurGhxx);
}

TEST_F(PageRulesTest, BloodRequestButtonOnlyWhenSwitchedOn)
{
    openVisit();
    visit().State.BloodRequestEnabled = false;
    rules.SetButtonState(OperMode::Browse);
    // Checks for no entry at all, not for a disabled one: with the switch off the rules leave this
    // button alone.
    EXPECT_EQ(view.enabled.count(C::btnXKSQD), 0u);
}

// Mode 7 is none of the three modes, so Add keeps the value set here. Refresh and ReadICK are
// still worked out, from the Save state the view already holds: Save is on, so both go off.
TEST_F(PageRulesTest, OtherModesSetOnlyTheSharedRows)
{
    openVisit();
    view.enabled[C::TBtnSave] = true;
    view.enabled[C::TBtnAdd] = true;
    activate(PageTag::Western);
    rules.SetButtonState(7);
    EXPECT_EQ(state.FOperMode, 7);
    EXPECT_TRUE(view.CommandEnabled(C::TBtnAdd)) << "left as it was";
    EXPECT_FALSE(view.CommandEnabled(C::TBtnRefresh)) << "save is on";
    EXPECT_FALSE(view.CommandEnabled(C::TBtnReadICK));
    EXPECT_TRUE(log.isEmpty()) << "the pages' part belongs to the three modes";
}

TEST_F(PageRulesTest, ReadOnlyOfOnePageOrEvery)
{
    WsParams.YS_YSSFBJDZDXX = YesNoM::Yes;
    activate(PageTag::Record);
    rules.SetPageReadOnly(false, PageTag::Herbal);
    EXPECT_EQ(log.join(u' ').toStdString(), "2.SetReadOnly(0)");
    EXPECT_TRUE(view.address.editsReadOnly) << "the address belongs to the record page";
    log.clear();
    rules.SetPageReadOnly(false, PageTag::Record);
    EXPECT_EQ(log.join(u' ').toStdString(), "0.SetReadOnly(0)");
    EXPECT_FALSE(view.address.editsReadOnly);
    EXPECT_TRUE(view.address.listsEnabled);
    EXPECT_TRUE(view.address.fullAddressReadOnly) << "always, unless the full-address layout";
    log.clear();
    rules.SetPageReadOnly(true, PageTag::All);
    // One entry for each page the fixture added.
    EXPECT_EQ(log.size(), 10);
    EXPECT_TRUE(view.address.editsReadOnly);
    EXPECT_FALSE(view.address.listsEnabled);

    // Under M the full address follows the read-only flag in both directions, while under Yes it
    // stayed read-only even when the record page was writable.
    WsParams.YS_YSSFBJDZDXX = YesNoM::M;
    rules.SetPageReadOnly(false, PageTag::All);
    EXPECT_FALSE(view.address.fullAddressReadOnly);
    rules.SetPageReadOnly(true, PageTag::Record);
    EXPECT_TRUE(view.address.fullAddressReadOnly);
}

TEST_F(PageRulesTest, EditedPageComesForward)
{
    struct Row {
        int* flag;
        PageTag active;
        PageTag expected;
    };
    // A null flag means that no page is in edit. In the last row the exam flag is 2 while ExamLN
    // is in front, so Exam must come forward.
    const Row rows[] = {
        {&visit().EditFlagOther, PageTag::Western, PageTag::Other},  // only the other-requests flag
        {nullptr, PageTag::Herbal, PageTag::Other},          // no flag on tags 0 to 6
        {nullptr, PageTag::Summary, PageTag::Summary},       // no flag: 7, 8, 10 stay
        {&visit().EditFlagRecord, PageTag::Summary, PageTag::Record},
        {&visit().EditFlagExam, PageTag::ExamLN, PageTag::Exam},
    };
    for (const Row& r : rows) {
        // Without this the flag of the previous row would still be set and could decide the next
        // one.
        visit().ClearPageEditFlags();
        if (r.flag)
            *r.flag = 2;
        pages.SetActiveTag(r.active);
        rules.ActivateEditedPage();
        EXPECT_EQ(rules.ActiveTag(), r.expected) << "from tag " << r.active;
    }
    EXPECT_TRUE(log.contains(QStringLiteral("0.EditedPageActivated"))) << "the record page picks its sheet";
    visit().ClearPageEditFlags();
}

// The flag belongs to the record page while the summary is in front, so the two questions give
// different answers. A caller that must not lose an edit on another page has to ask the second
// one.
TEST_F(PageRulesTest, SaveAndNavigationRefusedFromTheSummaryWhileTheRecordIsEdited)
{
    visit().EditFlagRecord = 1;
    activate(PageTag::Summary);
    EXPECT_FALSE(rules.IsEditOnActivePage());
    EXPECT_TRUE(rules.IsAnyPageEditing());
    visit().ClearPageEditFlags();
}

TEST_F(PageRulesTest, ViewingOnlyUserSeesNoPagesAndOnlyTheQueueHistoryEndAndExit)
{
    openVisit();
    Login().ViewOnlyDoctor = true;
    view.mainActionOn = QStringLiteral("YS_P_BRHZCL");
    activate(PageTag::Record);
    rules.ShowActivePage();
    std::vector<PageTag> left = view.VisibleSheetTags();
    EXPECT_EQ(left, std::vector<PageTag>{PageTag::ExamLN}) << "the newer exam page is not in the list";
    for (C on : {C::TBtnHz, C::TBtnBS, C::TBtnZJ, C::TBtnExit})
        EXPECT_TRUE(view.CommandEnabled(on)) << s(EncounterCommandName(on));
    for (C off : {C::TBtnAdd, C::TBtnDel, C::TBtnEdit, C::TBtnCancel, C::TBtnRefrnd, C::TBtnSaveAs, C::TBtnRefresh,
                  C::TBtnCXCF})
        EXPECT_FALSE(view.CommandEnabled(off)) << s(EncounterCommandName(off));
    EXPECT_TRUE(log.isEmpty()) << "no page is shown";

    // The same page in front is now shown, so the empty log above came from the viewing-only flag
    // and not from the setup.
    Login().ViewOnlyDoctor = false;
    rules.ShowActivePage();
    EXPECT_EQ(log.join(u' ').toStdString(), "0.ShowPage");
    log.clear();
    activate(PageTag::ExamLN);
    rules.ShowActivePage();
    rules.TBtnRefreshClick();
    EXPECT_TRUE(log.isEmpty()) << "the newer exam page has no Show handler here";
}

TEST_F(PageRulesTest, CancelMarksTheLabSpecialDiseaseAsAskedBeforeTheReShow)
{
    openVisit();
    visit().EditFlagLab = 2;
    activate(PageTag::Lab);
    rules.CancelEdit();
    EXPECT_TRUE(state.FLabSpecialDiseaseAsked);
    EXPECT_FALSE(state.FExamSpecialDiseaseAsked);
    EXPECT_TRUE(log.contains(QStringLiteral("5.CancelEdit(1)")));
    EXPECT_TRUE(log.contains(QStringLiteral("1.CancelEdit(0)"))) << "the prescription pages empty their pickers";

    // Activating the summary also clears the log, so the last check sees the second cancel alone.
    activate(PageTag::Summary);
    rules.CancelEdit();
    EXPECT_FALSE(log.contains(QStringLiteral("7.CancelEdit(1)"))) << "the summary has nothing to drop";
}

}  // namespace
