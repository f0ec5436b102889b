// The commands around the prescription sheets of the encounter window: "验光处方" beside
// the patient line, the sheets' pop-up menu with "病人体重登记" and "过敏及病生理处理", the
// default whole-dose instruction of an empty herbal sheet, and the visit's prescription
// numbers known before a sheet is shown.
#include "EncounterWindowFixture.h"
#include "common/EncounterState.h"
#include "common/PatientDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "encounter/EncounterWindows.h"
#include "prescription/PrescriptionPageSet.h"
#include "prescription/PrescriptionPageRules.h"
#include "prescription/PrescriptionPages.h"
#include "prescription/TfrmYS_YGCFLR.h"
#include "prescription/TfrmZS_GMJBSLQK.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// A stand-in for the patient weight window of the registration work, as the registry
// would create it.
class WeightWindowStandIn : public QDialog, public IPatientDialog {
    Q_OBJECT
public:
    // The name set here is the one the test registers and expects the dialog under.
    explicit WeightWindowStandIn(QWidget* parent) : QDialog(parent) { setObjectName("TfrmYS_BRTZDJ"); }
    // The id goes into a static member, so the test can still read it once the dialog that
    // received it is gone. Nothing resets it between instances.
    void SetPatientId(const QString& id) override { patient = id; }
    static inline QString patient;
};

// Each test runs against real tables that SetUp has cleared of prescriptions, with the sheets
// added to an encounter window. Modal dialogs are answered by handlers queued beforehand, and
// message boxes are read back afterwards.
class PrescriptionCommandsTest : public EncounterWindowFixture {
protected:
    void SetUp() override
    {
        EncounterWindowFixture::SetUp();
        for (const char* t : {"YS_CFMX00", "YS_CFXXB0", "YF_MZCF00"})
            db.exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
        // The two instructions are committed and no TearDown removes them, so they are deleted
        // first to let the insert run again for the next test.
        db.exec("delete from BM_YPYFSM where YFSMID in ('91', '92')");
        db.exec("insert into BM_YPYFSM (YFSMID, YFSMMC) values ('91', '饭后温服'), ('92', '睡前服')");
        db.commit();
    }
    // The sheets are added before the window is shown and before the visit opens, so all of them
    // are in place when the visit's data arrives.
    TfrmYS_CFLR& openWithSheets()
    {
        TfrmYS_CFLR& w = openWindow({PageTag::Record}, false);
        AddPrescriptionPages(w);
        w.show();
        openVisit();
        return w;
    }
    // ADD_FAILURE records the miss but does not stop the test, so a null pointer can come back to
    // the caller.
    PrescriptionPage* sheet(PageTag tag)
    {
        for (PrescriptionPage* p : window->findChildren<PrescriptionPage*>())
            if (p->Tag() == tag)
                return p;
        ADD_FAILURE() << "no sheet " << tag;
        return nullptr;
    }
    // Writes a header without lines, for visit 990001 and patient 300001. It does not commit; the
    // caller does so once after its last header.
    void header(const char* no, const char* ypdlbh, const char* cfxz)
    {
        db.exec({"insert into YS_CFXXB0 (CFLSH0, GHID00, GHH000, BRID00, YSGZH0, YPDLBH, CFXZ00, CFZT00) values "
                "(?, 990001, '990001', 300001, 1001, ?, ?, '1')",
                {QString::fromLatin1(no), QString::fromLatin1(ypdlbh), QString::fromLatin1(cfxz)}});
    }
};

TEST_F(PrescriptionCommandsTest, TheOptometryButtonOpensTheVisitsPrescriptions)
{
    TfrmYS_CFLR& w = openWithSheets();
    // The trailing blank is deliberate: the optometry window is expected to show the same line
    // without it.
    Find<QLineEdit>(&w, "EditBRXX")->setText("陈明 男 40岁 ");
    QString ghh, patientLine;
    // The handler runs while the dialog is open, so the values are copied out here and compared
    // after the click has returned.
    dialogs.expect("TfrmYS_YGCFLR", [&](QWidget* d) {
        auto* o = qobject_cast<TfrmYS_YGCFLR*>(d);
        ghh = Find<QLineEdit>(o, "EditGHH")->text();
        patientLine = Find<QLineEdit>(o, "EditBRXX")->text();
        EXPECT_EQ(o->windowTitle(), "验光处方录入");
        return int(QDialog::Rejected);
    });
    // The button is shown and enabled by hand, because a simulated click on a hidden or disabled
    // button would have no effect.
    Find<QPushButton>(&w, "BtnYGCF")->setVisible(true);
    Find<QPushButton>(&w, "BtnYGCF")->setEnabled(true);
    QTest::mouseClick(Find<QPushButton>(&w, "BtnYGCF"), Qt::LeftButton);
    EXPECT_EQ(ghh, "990001");
    EXPECT_EQ(patientLine, "陈明 男 40岁");
    EXPECT_EQ(Find<QPushButton>(&w, "BtnYGCF")->toolTip(), "Alt+R");

    // Without a visit it does nothing.
    visit().CurGhxx.GHH000.clear();
    QTest::mouseClick(Find<QPushButton>(&w, "BtnYGCF"), Qt::LeftButton);
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(PrescriptionCommandsTest, TheSheetsMenuOpensTheWeightAndAllergyWindows)
{
    openWithSheets();
    PrescriptionPage* western = sheet(PageTag::Western);
    ASSERT_NE(western, nullptr);
    ASSERT_NE(Find<QMenu>(western, "PCyzd"), nullptr);
    EXPECT_EQ(Find<QMenu>(western, "PCyzd")->objectName(), "PCyzd");

    WsParams.YS_EKCFSFSRTZ = false;
    // The popup routine decides which items are visible, so it has to run again after each change
    // of the setting.
    western->PCyzdPopup();
    EXPECT_FALSE(Find<QAction>(western, "MitemBRTZ")->isVisible()) << "only for paediatric prescriptions";
    WsParams.YS_EKCFSFSRTZ = true;
    western->PCyzdPopup();
    EXPECT_TRUE(Find<QAction>(western, "MitemBRTZ")->isVisible());
    EXPECT_EQ(Find<QAction>(western, "MitemBRTZ")->text(), "病人体重登记");
    EXPECT_TRUE(Find<QAction>(western, "MitemGMJBSL")->isEnabled());

    // Without the weight window registered the menu says so; registered, it gets the patient.
    Find<QAction>(western, "MitemBRTZ")->trigger();
    boxes.expectOne(IMessageBoxes::Error, UnregisteredWindowText("frmYS_BRTZDJ"));
    RegisterWindowClass("TfrmYS_BRTZDJ", [](QWidget* parent) -> QWidget* { return new WeightWindowStandIn(parent); });
    dialogs.expect("TfrmYS_BRTZDJ", int(QDialog::Accepted));
    Find<QAction>(western, "MitemBRTZ")->trigger();
    EXPECT_EQ(WeightWindowStandIn::patient, "300001");
    ClearWindowRegistry();

    dialogs.expect("TfrmZS_GMJBSLQK", [](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "过敏及病生理处理");
        return int(QDialog::Rejected);
    });
    // The allergy command is taken from the herbal sheet, the weight command from the western one,
    // so both sheets are seen to carry the menu.
    Find<QAction>(sheet(PageTag::Herbal), "MitemGMJBSL")->trigger();
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(PrescriptionCommandsTest, AnEmptyHerbalSheetTakesTheDefaultWholeDoseInstruction)
{
    openWithSheets();
    // Only an id that leads to an instruction fills the field: "91" gives its text, while "0", an
    // empty setting and "77" leave it blank.
    const struct {
        const char* setting;
        const char* shown;
    } cases[] = {{"91", "饭后温服"}, {"0", ""}, {"", ""}, {"77", ""}};
    for (const auto& c : cases) {
        visit().State.DefaultDecoctionMethod = QString::fromLatin1(c.setting);
        PrescriptionPage* herbal = sheet(PageTag::Herbal);
        // The page is shown again in each round because the default is applied as the empty sheet
        // appears.
        herbal->ShowPage();
        EXPECT_EQ(Find<TInputEditBDE>(herbal, "InputEditBDE_ZYZJZF")->text(), QString::fromUtf8(c.shown)) << c.setting;
        // Text and id must agree: "91" is kept as the id together with its text, but "77" leaves
        // the id empty too.
        EXPECT_EQ(herbal->Rules()->Shown().wholeDoseInstructionId, QString::fromUtf8(c.shown).isEmpty()
                                                                        ? QString()
                                                                        : QString::fromLatin1(c.setting));
    }
    visit().State.DefaultDecoctionMethod.clear();
}

TEST_F(PrescriptionCommandsTest, TheVisitsPrescriptionNumbersAreKnownBeforeASheetIsShown)
{
    // The third argument "1" makes a narcotic prescription whatever the second one says. Of the
    // others, "0" and "1" count as western and "2" as herbal. The highest number wins, so western
    // is 7003 over 7001 and herbal 7005 over 7002.
    header("7001", "0", "0");
    header("7003", "1", "0");
    header("7002", "2", "0");
    header("7004", "0", "1");
    header("7005", "2", "0");
    db.commit();
    openVisit();
    // A leftover number shows that loading overwrites what the visit held before.
    visit().CurOperYwdh.WesternCFLSH0 = "stale";
    LoadVisitPrescriptionNumbers(db, visit());
    EXPECT_EQ(visit().CurOperYwdh.WesternCFLSH0, "7003");
    EXPECT_EQ(visit().CurOperYwdh.WesternYPDLBH, "1");
    EXPECT_EQ(visit().CurOperYwdh.HerbalCFLSH0, "7005");
    EXPECT_EQ(visit().CurOperYwdh.NarcoticCFLSH0, "7004");
    EXPECT_FALSE(db.inTransaction());

    openVisit(990002);
    LoadVisitPrescriptionNumbers(db, visit());
    // The joined text is empty only if all three numbers are, so nothing of the previous visit
    // survives. The western kind falls back to "0".
    EXPECT_EQ(visit().CurOperYwdh.WesternCFLSH0 + visit().CurOperYwdh.HerbalCFLSH0 + visit().CurOperYwdh.NarcoticCFLSH0, "");
    EXPECT_EQ(visit().CurOperYwdh.WesternYPDLBH, "0");
}

}  // namespace

#include "PrescriptionCommandsTest.moc"
#include "support/FindWidget.h"
