// The money in the encounter window: the balance refreshed when the window is activated,
// the state text of a charged prescription and the pickup slip over the window.
#include "EncounterWindowFixture.h"
#include "common/PageTag.h"
#include "core_ui/ModalDialogs.h"
#include "prescription/TfrmYs_Qyxxxs.h"
#include "support/FindWidget.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>

namespace {

class EncounterMoneyTest : public EncounterWindowFixture {};

TEST_F(EncounterMoneyTest, ActivationRefreshesTheBalanceIntoTheCaption)
{
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    db.exec("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, BRXB00, BRCSRQ, FBBH00, SFYDY0, BRDH00) "
            "VALUES (300001, '陈晓明', '男', '19750312', '1', 'Y', '13800000001')");
    db.exec("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES ('1', '自费') ON CONFLICT DO NOTHING");
    // The visit is never given a balance by the test, so the 58.5 expected in the caption and in
    // KYJE00 has to come from this row.
    db.exec("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00, TYJE00) VALUES (300001, 1, 58.5, 58.5, 0)");
    openVisit();
    visit().CurGhxx.FeeCollected = true;
    visit().CurBrxx.BRXM00 = QStringLiteral("陈晓明");
    visit().CurBrxx.BRXB00 = QStringLiteral("男");
    visit().CurBrxx.BRNL00 = QStringLiteral("51岁");
    visit().CurBrxx.YBMC00 = QStringLiteral("自费");
    visit().CurBrxx.SFYDY0 = QStringLiteral("Y");
    visit().CurBrxx.BRDH00 = QStringLiteral("13800000001");
    visit().State.CurPatientOccupation = QStringLiteral("工人");

    visit().EditFlagWestern = 2;
    // A nonzero edit flag holds the refresh back; the same call after the flag returns to 0 fills
    // the caption.
    w.FormActivate();
    EXPECT_TRUE(Find<QLineEdit>(&w, "EditBRXX")->text().isEmpty()) << "not while a prescription is being written";
    visit().EditFlagWestern = 0;
    w.FormActivate();
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EditBRXX")->text()), "陈晓明 男 51岁 余额:58.5 费别:自费");
    EXPECT_EQ(visit().CurBrxx.KYJE00, Money::parse("58.5"));
    EXPECT_TRUE(Find<QCheckBox>(&w, "ChBAYHYDY")->isChecked());
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EditBRDH")->text()), "13800000001");
    discardTestRows();
}

TEST_F(EncounterMoneyTest, ChargedStateTextAndPickupSlip)
{
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    // Drops whatever opening the window logged, so the comparison below sees just the two calls
    // that follow.
    log.clear();
    w.SetPrescriptionStateText(PageTag::Western, QStringLiteral("已收费"));
    w.SetPrescriptionStateText(PageTag::Record, QStringLiteral("无"));
    EXPECT_EQ(log, QStringList{QStringLiteral("1.ChargedState(已收费)")}) << "the western page's own field, no other";

    QWidget* parent = nullptr;
    int rows = -1;
    // Runs in place of the modal loop, which would otherwise wait for a user. Parent and row count
    // are copied out here, while the dialog is sure to exist.
    SetModalHandler([&](QWidget* d) {
        parent = d->parentWidget();
        rows = d->findChild<QTableWidget*>(QStringLiteral("DBGridEhYwmx"))->rowCount();
        return int(QDialog::Accepted);
    });
    w.ShowPickupSlip({{"6000000001", "7", "西药一号窗", "陈晓明", "西药房"}});
    // The handler refers to this test's local variables, so it must be gone before they are.
    SetModalHandler({});
    EXPECT_EQ(parent, &w);
    EXPECT_EQ(rows, 1);
}

}  // namespace
