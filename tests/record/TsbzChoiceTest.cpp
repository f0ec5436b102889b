// "特殊病种": the special diseases of the patient's scheme, narrowed to the department's
// list, with the patient's last one proposed.
#include "DiagnosisFixture.h"
#include "common/WsParams.h"
#include "core_ui/ModalDialogs.h"
#include "record/DiseaseKindWindowChoice.h"
#include "record/TFrmYS_XZTSBZ.h"
#include "support/FindWidget.h"
#include "widgets/InputControls.h"

#include <QPushButton>
#include <QTest>

namespace {

// The tests seed two dated diseases for patient 300004, open the window for a scheme, a department
// and a patient, and compare the entries offered, the entry selected and the code handed back.
// shown() queues a handler with dialogs, RunModal gives it control while the window is open, and
// the code is read once the window has closed. The last test takes the same path through
// SpecialDiseaseWindowChoice, which builds the window itself.
class SpecialDiseaseTest : public DiagnosisFixture {
protected:
    void SetUp() override
    {
        DiagnosisFixture::SetUp();
        discardRowsAtTheEnd();
        // 300004's special diseases: diabetes long ago, hypertension last month.
        db.exec("INSERT INTO XT_YBTSBZ (BRID00, TSBZBH, CZRQ00) VALUES (300004, 'TS002', '20200101'), "
                "(300004, 'TS001', to_char(localtimestamp - interval '30 days', 'YYYYMMDD'))");
    }
    // The entries offered and the one selected when the dialog shows, then the dialog
    // closed by Enter in the list.
    std::string shown(TFrmYS_XZTSBZ& d, QString* chosen = nullptr)
    {
        // Filled by the handler through its reference capture, so it stays empty and fails the
        // caller's comparison if the window does not come up.
        std::string out;
        dialogs.expect(QStringLiteral("FrmYS_XZTSBZ"), [&](QWidget*) {
            QStringList items;
            for (int i = 0; i < Find<TExpandComboBox>(&d, "EComboTSBZ")->count(); ++i)
                items << Find<TExpandComboBox>(&d, "EComboTSBZ")->itemText(i);
            out = (items.join(u'|') + QStringLiteral(" @ ") + Find<TExpandComboBox>(&d, "EComboTSBZ")->currentText()).toStdString();
            QTest::keyClick(Find<TExpandComboBox>(&d, "EComboTSBZ"), Qt::Key_Return);
            return d.result();
        });
        // EXPECT and not ASSERT, because a fatal gtest assertion needs a function returning void.
        EXPECT_EQ(RunModal(&d), int(QDialog::Accepted));
        if (chosen)
            *chosen = d.ChosenSpecialDisease();
        return out;
    }
};

TEST_F(SpecialDiseaseTest, TheSchemesDiseasesWithTheLastOneProposed)
{
    WsParams.YS_XZTSBZMRBZ = true;
    TFrmYS_XZTSBZ d(db, QStringLiteral("1"), 101);
    d.PatientId = QStringLiteral("300004");
    QString chosen;
    // The proposal goes by date: TS001 is dated 30 days back and beats TS002 of 20200101.
    EXPECT_EQ(shown(d, &chosen), "无|糖尿病|高血压病|慢性肾衰竭透析 @ 高血压病")
        << "a department without its own list sees the scheme's diseases in their order";
    EXPECT_EQ(chosen.toStdString(), "TS001");

    // Patient and rows stay the same, so the change to 无 comes from this setting alone.
    WsParams.YS_XZTSBZMRBZ = false;
    TFrmYS_XZTSBZ off(db, QStringLiteral("1"), 101);
    off.PatientId = QStringLiteral("300004");
    EXPECT_EQ(shown(off, &chosen), "无|糖尿病|高血压病|慢性肾衰竭透析 @ 无");
    EXPECT_TRUE(chosen.isEmpty()) << "无 has no code";

    WsParams.YS_XZTSBZMRBZ = true;
    TFrmYS_XZTSBZ nobody(db, QStringLiteral("1"), 101);
    nobody.PatientId = QStringLiteral("-1");
    EXPECT_EQ(shown(nobody), "无|糖尿病|高血压病|慢性肾衰竭透析 @ 无") << "no patient, nothing proposed";
}

TEST_F(SpecialDiseaseTest, TheDepartmentsListNarrowsAndAnUnlistedLastOneIsNotProposed)
{
    WsParams.YS_XZTSBZMRBZ = true;
    // The row for department 102 carries TS001; it must not widen the list of department 101.
    db.exec("INSERT INTO BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) VALUES ('科室特殊病种目录', '101', 'TS002', '1'), "
            "('科室特殊病种目录', '101', 'TS003', '1'), ('科室特殊病种目录', '102', 'TS001', '1')");
    TFrmYS_XZTSBZ d(db, QStringLiteral("1"), 101);
    d.PatientId = QStringLiteral("300004");
    // The selection falls to 无 and not to 糖尿病, although TS002 is listed and is also one of the
    // patient's diseases.
    EXPECT_EQ(shown(d), "无|糖尿病|慢性肾衰竭透析 @ 无") << "hypertension is not in 内科's list";

    TFrmYS_XZTSBZ other(db, QStringLiteral("2"), 101);
    other.PatientId = QStringLiteral("300004");
    EXPECT_EQ(shown(other), "无 @ 无") << "scheme 2 has none of 内科's";
}

TEST_F(SpecialDiseaseTest, ClosedWithoutConfirmingIsRejected)
{
    TFrmYS_XZTSBZ d(db, QStringLiteral("1"), 101);
    d.PatientId = QStringLiteral("300004");
    dialogs.expect(QStringLiteral("FrmYS_XZTSBZ"), [&](QWidget*) {
        // Moving to an entry that has a code makes the check below meaningful: the selection alone
        // must not count as a choice.
        Find<TExpandComboBox>(&d, "EComboTSBZ")->setCurrentIndex(1);
        d.reject();
        return d.result();
    });
    EXPECT_EQ(RunModal(&d), int(QDialog::Rejected));
    EXPECT_TRUE(d.ChosenSpecialDisease().isEmpty()) << "the opener keeps what it had";
}

// The request pages reach the window through the choice the encounter hands them: the
// patient's last disease proposed and confirmed comes back as the code; closed without
// confirming, nothing comes back.
TEST_F(SpecialDiseaseTest, TheRequestPagesChoiceRunsTheWindow)
{
    WsParams.YS_XZTSBZMRBZ = true;
    SpecialDiseaseWindowChoice choice(db, nullptr);
    // The window is created inside Choose, so the handler reaches it through the widget it is
    // given.
    dialogs.expect(QStringLiteral("FrmYS_XZTSBZ"), [&](QWidget* w) {
        auto* d = qobject_cast<TFrmYS_XZTSBZ*>(w);
        EXPECT_EQ(Find<TExpandComboBox>(d, "EComboTSBZ")->currentText().toStdString(), "高血压病");
        QTest::keyClick(Find<TExpandComboBox>(d, "EComboTSBZ"), Qt::Key_Return);
        return d->result();
    });
    const std::optional<QString> code = choice.Choose({QStringLiteral("1"), 101, QStringLiteral("300004")});
    // Stops the test here when there is no value, since the next line dereferences the optional.
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->toStdString(), "TS001");

    dialogs.expect(QStringLiteral("FrmYS_XZTSBZ"), [&](QWidget* w) {
        auto* d = qobject_cast<TFrmYS_XZTSBZ*>(w);
        d->reject();
        return d->result();
    });
    EXPECT_FALSE(choice.Choose({QStringLiteral("1"), 101, QStringLiteral("300004")}).has_value());
}

}  // namespace
