// The duty roster "门诊医师排班管理": the logged-in doctor's weekly rows at opening, the
// weekday tabs, the exact name filters, the pickers of the filters and the column order.
#include "QueueFixture.h"
#include "common/WsParams.h"
#include "core_ui/WindowRegistry.h"
#include "registration/DutyRosterPickers.h"
#include "registration/DutyRosterWindow.h"
#include "registration/RegistrationWindows.h"

#include <QRadioButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace queuetest;

// The window is opened by name inside a real QMdiArea, which the fixture keeps alive for the
// length of the test.
class DutyRosterTest : public QueueDb {
protected:
    void SetUp() override
    {
        QueueDb::SetUp();
        // The table is emptied so that the four rows below are the whole roster and the counts in
        // the tests are exact.
        admin().exec("DELETE FROM SF_YSPBB0");
        RegisterRegistrationWindows();
        // 张: Monday and Sunday mornings (Sunday stopped); 李: Monday afternoon; the
        // department's own Monday session.
        roster(1, DrZhang, 2, "08:00-11:30", "0", "0");
        // Weekdays are stored with Sunday as 1 and Monday as 2. The '1' after the hours marks the
        // session as stopped.
        roster(2, DrZhang, 1, "08:00-11:30", "1", "0");
        roster(3, DrLi, 2, "14:00-17:30", "0", "0");
        // This row carries DrZhang and weekday 3, but its PBLX00 of '1' must keep it out of every
        // result.
        roster(4, DrZhang, 3, "08:00-11:30", "0", "1");
    }
    void roster(qint64 id, int doctor, int weekday, const char* span, const char* stopped, const char* pblx)
    {
        admin().exec({"INSERT INTO SF_YSPBB0 (YSPBID, YSYGBH, YSKSBH, YSZC00, YSMZLB, YSPBXQ, YSPBSJ, YSPBXH, TZBZ00, "
                     "PBLX00) VALUES (?, ?, ?, '内科一诊室', '普通门诊', ?, ?, 20, ?, ?)",
                     {id, doctor, Clinic, weekday, QString::fromLatin1(span), QString::fromLatin1(stopped),
                      QString::fromLatin1(pblx)}});
    }
    TfrmMZSF_YSPBB0* openRoster()
    {
        area = std::make_unique<QMdiArea>();
        area->resize(1400, 800);
        area->show();
        auto* w = qobject_cast<TfrmMZSF_YSPBB0*>(OpenMdiWindow(area.get(), QStringLiteral("frmMZSF_YSPBB0")));
        // Handles the events already posted, so the window is in its opened state before a test
        // looks at focus or rows.
        QCoreApplication::processEvents();
        return w;
    }
    // Reads the window's data rows, not the grid cells, and keeps their order; callers that do not
    // care about the order sort the result.
    static QStringList rows(const TfrmMZSF_YSPBB0* w)
    {
        QStringList r;
        for (const auto& row : w->Rows())
            r << row.value("YSXM00") + u' ' + row.value("PBXQMC");
        return r;
    }

    std::unique_ptr<QMdiArea> area;
};

TEST_F(DutyRosterTest, TheRosterOpensOnTheDoctorsOwnWeekAndFiltersByDayAndName)
{
    WsParams.MZHS_SFQYYYGHXT = YesNoM::No;
    TfrmMZSF_YSPBB0* w = openRoster();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString("门诊医师排班管理"));
    EXPECT_EQ(w->edYS->text(), QString("张医生"));
    QStringList own = rows(w);
    own.sort();
    EXPECT_EQ(own, (QStringList{"张医生 星期一", "张医生 星期日"})) << "the department's session never shows";
    EXPECT_TRUE(w->DBGrid1->isColumnHidden(13));
    EXPECT_TRUE(w->DBGrid1->isColumnHidden(17));
    EXPECT_FALSE(w->DBGrid1->isColumnHidden(15));
    // The order of the two rows is not assumed: the stopped one is looked up, and 1 - sunday is
    // then the other, which works because exactly two rows were found above.
    const int sunday = w->Rows()[0].value("PBXQMC") == QString("星期日") ? 0 : 1;
    EXPECT_EQ(w->DBGrid1->item(sunday, 0)->foreground().color(), QColor(Qt::red)) << "a stopped session";
    EXPECT_EQ(w->DBGrid1->item(1 - sunday, 0)->foreground().color(), QColor(Qt::black));

    // The tabs are numbered differently from the stored weekdays: Sunday is stored as 1 but sits
    // on tab 7, and Monday, stored as 2, on tab 1. Tab 2 therefore asks for weekday 3, where the
    // one row is the excluded department session.
    const struct {
        int tab;
        const char* shown;
    } tabs[] = {{7, "张医生 星期日"}, {1, "张医生 星期一"}, {2, ""}};
    for (const auto& t : tabs) {
        w->TabSet1->setCurrentIndex(t.tab);
        EXPECT_EQ(rows(w).join(','), QString::fromUtf8(t.shown)) << t.tab;
    }
    EXPECT_TRUE(w->edKSMC->hasFocus() || w->focusWidget() == w->edKSMC) << "an empty result goes to the filter";

    // Names compare exactly: a blank around the name finds nothing.
    w->TabSet1->setCurrentIndex(0);
    // Tab 0 is chosen just before so that no weekday narrows the search; the empty result then
    // comes from the leading blank alone.
    w->edYS->setText(QStringLiteral(" 张医生"));
    QTest::mouseClick(w->btnQuery, Qt::LeftButton);
    EXPECT_TRUE(w->Rows().empty());
    w->edYS->clear();
    w->edKSMC->setText(QStringLiteral("内科"));
    QTest::mouseClick(w->btnQuery, Qt::LeftButton);
    // With the doctor filter empty, the department name matches both rows of 张 and the one of 李;
    // the fourth roster row stays out here too.
    EXPECT_EQ(w->Rows().size(), 3u);

    // A title click orders by its column.
    w->DBGrid1->horizontalHeader()->sectionClicked(7);
    // The spans sort as text in ascending order, so "14:00-17:30" comes after the two
    // "08:00-11:30" rows.
    EXPECT_EQ(w->Rows().back().value("YSPBSJ"), QString("14:00-17:30"));
}

TEST_F(DutyRosterTest, TheDoctorPickerFillsTheFilterAndSearches)
{
    TfrmMZSF_YSPBB0* w = openRoster();
    // The window opens with the logged-in doctor's name in this field, so it is cleared before the
    // picker fills it.
    w->edYS->clear();
    w->edYS->setFocus();
    // Queued before the key press, because the picker opens and closes while the space key is
    // being handled.
    dialogs.expect("frmMZSF_ShowInput", [](QWidget* d) {
        auto* p = static_cast<TfrmMZSF_ShowInput*>(d);
        EXPECT_EQ(p->windowTitle(), QString("辅助输入医生信息"));
        // The picker is switched to searching by code first, since 2002 is a doctor's code and not
        // part of a name.
        QTest::mouseClick(p->rbCode, Qt::LeftButton);
        QTest::keyClicks(p->edSRM, "2002");
        EXPECT_EQ(p->CurrentName(), QString("李医生"));
        QTest::keyClick(p->edSRM, Qt::Key_Return);
        return p->result();
    });
    QTest::keyClick(w->edYS, Qt::Key_Space);
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(w->edYS->text(), QString("李医生"));
    // The query button is never clicked in this test, so the new rows show that accepting the
    // picker runs the search itself.
    EXPECT_EQ(rows(w), QStringList{"李医生 星期一"});
}

}  // namespace
