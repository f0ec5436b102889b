// The department's history window and what every window of the family shares: finding a
// patient, the visit list and the other visits, the visit buttons, the date pickers, the
// fee filters and the grid print.
#include "HistoryWindowFixture.h"
#include "print/GridReport.h"
#include "widgets/InputControls.h"
#include "widgets/GridFilter.h"

#include <QListWidget>

#include <QLabel>

using namespace historytest;

namespace {

class DeptWindowTest : public HistoryWindowTest {
protected:
    TfrmYS_Bscx* dept()
    {
        return open<TfrmYS_Bscx>([](TfrmYS_Bscx* w) { w->SetQueryMode(QString::fromUtf8(kScopeDepartment)); });
    }
};

TEST_F(DeptWindowTest, OpensOnTheSearchTabWithNoPatientAndNoList)
{
    TfrmYS_Bscx* w = dept();
    EXPECT_EQ(w->PgConCF->currentWidget(), w->TSGhxx);
    EXPECT_EQ(s(w->HistoryPatient.BRID00.toString()), "-1");
    EXPECT_FALSE(w->QueryGh.Active());
    EXPECT_EQ(w->DBGridEhGH->model()->rowCount(), 0);
    EXPECT_TRUE(w->ChkGhh->isChecked());
    EXPECT_TRUE(w->EditGHH->isVisible());
    EXPECT_FALSE(w->EditBLH->isVisible());
    EXPECT_FALSE(w->TBtnPrev->isEnabled());
    EXPECT_FALSE(w->TBtnLast->isEnabled());
    EXPECT_FALSE(w->BtnImport->isVisible());
    EXPECT_TRUE(w->ChkDqys->isChecked());
    EXPECT_FALSE(w->ChkDqys->isEnabled()) << "MZYS_BSCX_XZBYS is Y by default";
    EXPECT_FALSE(w->Label14->isVisible()) << "no hospital selector without YS_SFFYCXTJ";
    EXPECT_FALSE(w->PnlFB->isVisible());
    EXPECT_FALSE(w->chkGLMFH->isVisible());
    EXPECT_TRUE(w->DtpQsrq->checked());
    EXPECT_FALSE(w->DtpFrom->checked());
    EXPECT_EQ(s(w->objectName()), "frmYS_Bscx");
}

TEST_F(DeptWindowTest, ARegistrationNumberListsThatPatientsVisitsAndAllHisOtherVisits)
{
    TfrmYS_Bscx* w = dept();
    enter(w->EditGHH, QStringLiteral("720001"));
    EXPECT_EQ(s(w->HistoryPatient.BRID00.toString()), "710001");
    EXPECT_TRUE(plainOf(w->EditBRXX).startsWith(u("姓名:周一 性别:男")));
    EXPECT_TRUE(plainOf(w->EditBRXX).contains(u("联系地址：西街2号")));
    EXPECT_EQ(s(w->EditBLH->text()), "0000710001");
    EXPECT_EQ(s(w->EditGHH->text()), "720001") << "the search box keeps the number";
    EXPECT_EQ(column(w->DBGridEhGH, "GHH000"), QStringList{"720001"});
    EXPECT_EQ(column(w->DBGridEhHisGh, "GHH000"), (QStringList{"720005", "720002", "720001"}));
    EXPECT_TRUE(w->TBtnPrev->isEnabled());
    EXPECT_TRUE(w->TBtnLast->isEnabled());
    EXPECT_TRUE(w->BtnPrint1->isEnabled());
    EXPECT_EQ(s(footer(w->DBGridEhGH, "XM0000")), "1");
    EXPECT_EQ(s(footer(w->DBGridEhGH, "JZRQSJ")), "合计");
    EXPECT_EQ(column(w->DBGridEhGH, "THBZ00"), QStringList{"已诊"});
    EXPECT_EQ(titles(w->DBGridEhGH).mid(0, 3), (QStringList{u("接诊日期"), u("病人姓名"), u("联系人")}));
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(DeptWindowTest, AnUnknownNumberWarnsAndLeavesNoPatient)
{
    TfrmYS_Bscx* w = dept();
    enter(w->EditGHH, QStringLiteral("729999"));
    boxes.expectOne(IMessageBoxes::Warning, u("该挂号号不存在！"));
    EXPECT_EQ(s(w->HistoryPatient.BRID00.toString()), "-1");
    EXPECT_FALSE(w->QueryGh.Active());
    EXPECT_EQ(s(w->EditGHH->selectedText()), "729999");

    QTest::mouseClick(w->ChkBLH, Qt::LeftButton);
    EXPECT_TRUE(w->ChkBLH->isChecked());
    EXPECT_FALSE(w->ChkGhh->isChecked());
    EXPECT_TRUE(w->EditBLH->isVisible());
    EXPECT_FALSE(w->EditGHH->isVisible());
    enter(w->EditBLH, QStringLiteral("0"));
    boxes.expectOne(IMessageBoxes::Warning, u("该病历号病人不存在！"));
    EXPECT_FALSE(w->QueryGh.Active());
}

TEST_F(DeptWindowTest, ARecordNumberFindsItsPatientAndATypedOneIsDroppedWhenLeft)
{
    TfrmYS_Bscx* w = dept();
    QTest::mouseClick(w->ChkBLH, Qt::LeftButton);
    enter(w->EditBLH, QStringLiteral("0000710002"));
    EXPECT_EQ(column(w->DBGridEhGH, "GHH000"), QStringList{"720003"});
    EXPECT_TRUE(plainOf(w->EditBRXX).contains(u("医保:职工医保")));

    // A number typed and left with the mouse gives way to the patient's own.
    w->EditBLH->setFocus();
    QTest::keyClicks(w->EditBLH, QStringLiteral("99"));
    w->Edit1->setFocus();
    EXPECT_EQ(s(w->EditBLH->text()), "0000710002");
}

TEST_F(DeptWindowTest, TheQueryButtonWithNothingTypedListsTheDepartmentsVisitsOfToday)
{
    TfrmYS_Bscx* w = dept();
    click(w->BitBtn1);
    EXPECT_EQ(column(w->DBGridEhGH, "GHH000"), (QStringList{"720001", "720003"}));
    // The first row is loaded: its patient and his other visits.
    EXPECT_EQ(s(w->HistoryPatient.BRID00.toString()), "710001");
    EXPECT_EQ(column(w->DBGridEhHisGh, "GHH000"), (QStringList{"720005", "720002", "720001"}));

    // Enter in the name box with no registration number only moves to that box.
    enter(w->Edit1, u("吴二"));
    EXPECT_EQ(w->focusWidget(), w->EditGHH);
    click(w->BitBtn1);
    EXPECT_EQ(column(w->DBGridEhGH, "GHH000"), QStringList{"720003"});

    // Without the date condition the department's every visit.
    w->Edit1->clear();
    w->DtpQsrq->setChecked(false);
    EXPECT_FALSE(w->DtpJsrq->checked()) << "the pair ticks together";
    click(w->BitBtn1);
    EXPECT_EQ(column(w->DBGridEhGH, "GHH000"), (QStringList{"720001", "720002", "720003", "720005", "720006"}));
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(DeptWindowTest, TheVisitButtonsWalkTheListAndStopAtItsEnds)
{
    TfrmYS_Bscx* w = dept();
    w->DtpQsrq->setChecked(false);
    click(w->BitBtn1);
    ASSERT_EQ(w->DBGridEhGH->model()->rowCount(), 5);
    EXPECT_EQ(GridCurrentRow(w->DBGridEhGH), 0);
    click(w->TBtnPrev);
    EXPECT_FALSE(w->TBtnPrev->isEnabled()) << "at the start";
    EXPECT_TRUE(w->TBtnLast->isEnabled());
    for (int i = 0; i < 4; ++i)
        click(w->TBtnLast);
    EXPECT_EQ(GridCurrentRow(w->DBGridEhGH), 4);
    EXPECT_FALSE(w->TBtnLast->isEnabled()) << "at the end";
    EXPECT_EQ(s(w->HistoryPatient.BRID00.toString()), "710003") << "each move loads the row's patient";
    click(w->TBtnPrev);
    EXPECT_TRUE(w->TBtnLast->isEnabled());
    EXPECT_EQ(s(w->HistoryPatient.BRID00.toString()), "710001");
}

TEST_F(DeptWindowTest, TheDatePickersReachBackAWeekUnlessTheParameterLetsThemGoFurther)
{
    const QDate t = todayDate();
    {
        TfrmYS_Bscx* w = dept();
        EXPECT_EQ(w->DtpQsrq->minDate(), t.addDays(-7));
        EXPECT_EQ(w->DtpQsrq->maxDate(), t);
        EXPECT_EQ(w->DtpJsrq->minDate(), t);
        EXPECT_EQ(w->DtpJsrq->maxDate(), t);
        EXPECT_EQ(w->DtpFrom->minDate(), t.addDays(-7));
        // Leaving the start picker makes its date the earliest of the end picker.
        w->DtpQsrq->setDate(t.addDays(-3));
        w->DtpQsrq->Edit->setFocus();
        w->Edit1->setFocus();
        EXPECT_EQ(w->DtpJsrq->minDate(), t.addDays(-3));
        w->DtpFrom->setChecked(true);
        EXPECT_TRUE(w->DtpEnD->checked());
        w->close();
    }
    WsParams.MZYS_BSCX_XZTS = 'N';
    TfrmYS_Bscx* w = dept();
    EXPECT_LT(w->DtpQsrq->minDate(), t.addDays(-365));
    EXPECT_EQ(w->DtpQsrq->maxDate(), t);
}

TEST_F(DeptWindowTest, FeeAndInsuranceClassesFilterWhenTheParameterShowsThem)
{
    WsParams.YS_BSCXTJZJFBYBLB = QStringLiteral("Y");
    TfrmYS_Bscx* w = dept();
    ASSERT_TRUE(w->PnlFB->isVisible());
    EXPECT_EQ(w->edBRFBMC1->count(), 3);
    EXPECT_EQ(s(w->edBRFBMC->currentText()), "全部");
    w->edBRFBMC1->setCurrentIndex(2);
    emit w->edBRFBMC1->activated(2);
    EXPECT_EQ(s(w->edBRFBMC1->currentValue()), "3");
    EXPECT_EQ(w->edBRFBMC->count(), 3) << "全部 and the two classes of 医保";
    EXPECT_EQ(s(w->edBRFBMC->currentText()), "全部");
    click(w->BitBtn1);
    EXPECT_EQ(column(w->DBGridEhGH, "GHH000"), QStringList{"720003"});
    w->edBRFBMC->setCurrentIndex(2);  // 居民医保
    click(w->BitBtn1);
    EXPECT_EQ(w->DBGridEhGH->model()->rowCount(), 0);
    EXPECT_FALSE(w->BtnPrint1->isEnabled()) << "an empty list prints nothing";
    EXPECT_FALSE(w->TBtnPrev->isEnabled());
}

TEST_F(DeptWindowTest, TheFreeNumberBoxLeavesOutTheParametersClasses)
{
    WsParams.YS_BRCXGLGHLB = QStringLiteral("99");
    TfrmYS_Bscx* w = dept();
    ASSERT_TRUE(w->chkGLMFH->isVisible());
    EXPECT_TRUE(w->chkGLMFH->isChecked());
    click(w->BitBtn1);
    EXPECT_EQ(column(w->DBGridEhGH, "GHH000"), QStringList{"720001"});
    w->chkGLMFH->setChecked(false);
    click(w->BitBtn1);
    EXPECT_EQ(column(w->DBGridEhGH, "GHH000"), (QStringList{"720001", "720003"}));
}

TEST_F(DeptWindowTest, TheClerksColumnGoesWithItsParameter)
{
    {
        TfrmYS_Bscx* w = dept();
        click(w->BitBtn1);
        EXPECT_TRUE(titles(w->DBGridEhGH).contains(u("挂号员")));
        EXPECT_TRUE(titles(w->DBGridEhHisGh).contains(u("挂号员")));
        w->close();
    }
    WsParams.YS_BSCXSFXSGHY = 'N';
    TfrmYS_Bscx* w = dept();
    click(w->BitBtn1);
    EXPECT_FALSE(titles(w->DBGridEhGH).contains(u("挂号员")));
    EXPECT_FALSE(titles(w->DBGridEhHisGh).contains(u("挂号员")));
}

TEST_F(DeptWindowTest, TheQueryButtonIsHiddenWhenOnlyNumbersAndCardsMayFindAPatient)
{
    WsParams.YS_DKHCNCXBS = 'Y';
    TfrmYS_Bscx* w = dept();
    EXPECT_FALSE(w->BitBtn1->isVisible());
    enter(w->EditGHH, QStringLiteral("720003"));
    EXPECT_EQ(column(w->DBGridEhGH, "GHH000"), QStringList{"720003"});
}

TEST_F(DeptWindowTest, TheGridPrintHasTheHospitalsTitleAndTheMaker)
{
    TfrmYS_Bscx* w = dept();
    click(w->BitBtn1);
    QStringList shown;
    SetModalHandler([&](QWidget* d) {
        shown << ModalDialogName(d);
        return 0;
    });
    click(w->btnTPrint);
    EXPECT_EQ(shown, QStringList{QStringLiteral("TfrmPrintGrid")});
    EXPECT_EQ(s(GridData.Title), "第一人民医院门诊病人病史查询");
    EXPECT_EQ(s(GridData.SubTitle), "  ");
    EXPECT_EQ(s(GridData.Footer),
              s(u("制表人:张一               制表时间:") + todayDate().toString(QStringLiteral("yyyy-MM-dd"))));
    EXPECT_EQ(GridData.Grid.data(), static_cast<QWidget*>(w->DBGridEhGH));
}

TEST_F(DeptWindowTest, ADoubleClickFiltersTheListedRowsAndRefreshShowsThemAll)
{
    TfrmYS_Bscx* w = dept();
    w->DtpQsrq->setChecked(false);
    click(w->BitBtn1);
    ASSERT_EQ(column(w->DBGridEhGH, "GHH000"), (QStringList{"720001", "720002", "720003", "720005", "720006"}));
    // The condition on the name column: the rows of 郑三 only.
    TDBGridEh* g = w->DBGridEhGH;
    int name = -1;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (g->model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString().compare(QStringLiteral("XM0000"), Qt::CaseInsensitive) == 0)
            name = c;
    ASSERT_GE(name, 0);
    QStringList asked;
    SetModalHandler([&](QWidget* d) {
        asked << ModalDialogName(d);
        auto* f = qobject_cast<TFrmLookFor_GridEh*>(d);
        if (!f)
            return 0;
        f->FormShow();
        f->EdtString->setText(u("郑三"));
        f->BtnOKClick();
        return int(QDialog::Accepted);
    });
    const QRect cell = g->visualRect(g->model()->index(4, name));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    SetModalHandler({});
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(column(g, "GHH000"), (QStringList{"720006"}));
    EXPECT_EQ(s(footer(g, "XM0000")), "1");

    click(w->btnRefresh);
    EXPECT_EQ(column(g, "GHH000").size(), 5);
    // A new query starts without conditions, and a visit row still loads its patient.
    w->Edit1->clear();
    click(w->BitBtn1);
    SetGridCurrentRow(g, 2);
    EXPECT_EQ(s(w->HistoryPatient.BRID00.toString()), "710002");
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(DeptWindowTest, TheOptionButtonKeepsTheChosenColumnsForTheNextWindow)
{
    admin().exec("DELETE FROM XT_ZDYLXS WHERE CTMC00 = 'frmYS_Bscx'");
    TfrmYS_Bscx* w = dept();
    click(w->BitBtn1);
    ASSERT_TRUE(titles(w->DBGridEhGH).contains(u("联系人")));
    SetModalHandler([&](QWidget*) {
        QListWidget* chosen = w->GridAgent->chosenList();

        for (int i = 0; i < chosen->count(); ++i)
            chosen->item(i)->setSelected(chosen->item(i)->text() == u("联系人"));
        w->GridAgent->MoveLeft();
        return int(QDialog::Accepted);
    });
    click(w->btnOption);
    SetModalHandler({});
    EXPECT_FALSE(titles(w->DBGridEhGH).contains(u("联系人")));
    EXPECT_GT(admin().scalar("SELECT count(*) FROM XT_ZDYLXS WHERE CTMC00 = 'frmYS_Bscx' AND DBGRIN = 'DBGridEhGH' "
                             "AND YGBH00 = ?", {DrZhang}).toInt(), 0);
    // A query keeps the choice; the next window of the employee opens with it.
    click(w->BitBtn1);
    EXPECT_FALSE(titles(w->DBGridEhGH).contains(u("联系人")));
    delete w;
    TfrmYS_Bscx* next = dept();
    click(next->BitBtn1);
    EXPECT_FALSE(titles(next->DBGridEhGH).contains(u("联系人")));
    EXPECT_TRUE(titles(next->DBGridEhGH).contains(u("病人姓名")));
    admin().exec("DELETE FROM XT_ZDYLXS WHERE CTMC00 = 'frmYS_Bscx'");
}

TEST_F(DeptWindowTest, ExitClosesTheWindow)
{
    TfrmYS_Bscx* w = dept();
    click(w->BitBtn1);
    QPointer<TfrmYS_Bscx> guard(w);
    click(w->TBtnExit);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "the window frees itself";
}

}  // namespace
