// The record tab's print button: the preview text on the record print preview, printed from
// there (to a PDF file here), then the question whether the visit's open prescriptions
// print too; and the one-patient window's record tab, which must never carry one visit's
// text into the next one it shows.
#include "HistoryWindowFixture.h"
#include "support/FindWidget.h"
#include "common/UnpaidPrescriptions.h"
#include "core_ui/WindowRegistry.h"
#include "print/TFrm_Tpl_Preview.h"
#include "print/TPrintPreview.h"
#include "support/ScriptedDialogs.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QTemporaryDir>

using namespace historytest;

namespace {

class RecordPrintTest : public HistoryWindowTest {
protected:
    void SetUp() override
    {
        HistoryWindowTest::SetUp();
        SetUnpaidPrescriptionPrinter([this](DbSession&, DbId visit) {
            printedFor << visit.value();
            return true;
        });
        ASSERT_TRUE(dir.isValid());
        SetTemplatePdfOutput(dir.filePath(QStringLiteral("record.pdf")));
    }
    void TearDown() override
    {
        SetTemplatePdfOutput({});
        ResetUnpaidPrescriptionPrinter();
        HistoryWindowTest::TearDown();
    }
    // The preview answered by printing its pages; what they showed.
    void expectPreviewPrinted(QString& pages)
    {
        dialogs.expect(QStringLiteral("TFrm_Tpl_Preview"), [&pages](QWidget* d) {
            auto* p = qobject_cast<TFrm_Tpl_Preview*>(d);
            EXPECT_EQ(s(p->windowTitle()), "门诊病历打印预览");
            pages = p->Document().dump();
            EXPECT_TRUE(p->Print());
            return int(QDialog::Accepted);
        });
    }
    qint64 pdfSize() const { return QFileInfo(dir.filePath(QStringLiteral("record.pdf"))).size(); }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    QList<qint64> printedFor;
};

TEST_F(RecordPrintTest, TheRecordPrintsAndThenThePrescriptionsOfTheListsVisitWhenTheDoctorSaysYes)
{
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        printedFor.clear();
        QFile::remove(dir.filePath(QStringLiteral("record.pdf")));
        TfrmYS_Bscx* w = deptOnRecordTab(QStringLiteral("720001"));
        chooseOtherVisit(w, 1);  // 720002, 李二's follow-up, from the other-visits list
        QString pages;
        expectPreviewPrinted(pages);
        boxes.answer(yes ? IMessageBoxes::Yes : IMessageBoxes::No);
        click(Find<QPushButton>(Find<VisitRecordTab>(w, "tsJBXX"), "BtnPrint"));
        EXPECT_EQ(s(boxes.expectOne(IMessageBoxes::Question, QStringLiteral("是否打印处方")).caption), "询问");
        EXPECT_TRUE(pages.contains(QStringLiteral("头痛减轻"))) << s(pages);
        EXPECT_TRUE(pages.contains(QStringLiteral("医师：李二")));
        EXPECT_GT(pdfSize(), 0);
        EXPECT_EQ(printedFor, yes ? QList<qint64>{720001} : QList<qint64>{})
            << "the prescriptions of the main list's visit, not of the record shown";
        delete w;
    }
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(RecordPrintTest, AnEmptyPreviewPrintsNothing)
{
    TfrmYS_Bscx* w = deptOnRecordTab(QStringLiteral("720001"));
    Find<QTextEdit>(Find<VisitRecordTab>(w, "tsJBXX"), "REdtBlnr")->clear();
    click(Find<QPushButton>(Find<VisitRecordTab>(w, "tsJBXX"), "BtnPrint"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_TRUE(printedFor.isEmpty());
}

// The one-patient window goes from visit to visit with 上一诊: the visit it comes to, which
// has no stored text yet, is composed into an emptied tab and stored as its own text only.
// Its print asks nothing about prescriptions.
TEST_F(RecordPrintTest, TheOnePatientWindowStoresEachVisitsOwnTextAndPrintsWithoutTheQuestion)
{
    VisitContext encounter;
    encounter.CurBrxx.BRID00 = DbId(710001);
    encounter.CurBrxx.BRBLH0 = QStringLiteral("0000710001");
    const auto handOver = [&encounter](QWidget* window) {
        if (auto* history = dynamic_cast<IEncounterPatientWindow*>(window))
            history->SetEncounterPatient([&encounter] { return encounter.CurBrxx.BRID00; });
    };
    ClearWindowRegistry();
    RegisterHistoryWindows();
    QMdiArea area;
    area.resize(1100, 700);
    area.show();
    auto* w = qobject_cast<TfrmYS_Bscx_gr*>(OpenMdiWindow(&area, QStringLiteral("frmYs_Bscx_gr"), handOver));
    ASSERT_NE(w, nullptr);
    Find<QTabWidget>(w, "PgConCF")->setCurrentWidget(Find<VisitRecordTab>(w, "tsJBXX"));
    ASSERT_EQ(GridCurrentRow(Find<TDBGridEh>(w, "DBGridEhGH")), 0);  // 720005, without record row: blank lines and 张一
    const QString first = Find<QTextEdit>(Find<VisitRecordTab>(w, "tsJBXX"), "REdtBlnr")->toPlainText();
    EXPECT_TRUE(first.contains(QStringLiteral("医师：张一"))) << s(first);

    click(Find<QPushButton>(w, "TBtnPrev"));  // 720002, 李二's follow-up
    ASSERT_EQ(GridCurrentRow(Find<TDBGridEh>(w, "DBGridEhGH")), 1);
    const QString shown = Find<QTextEdit>(Find<VisitRecordTab>(w, "tsJBXX"), "REdtBlnr")->toPlainText();
    const QString stored = plain(db.scalar("SELECT BLNR00 FROM YS_BRBL00 WHERE GHH000 = '720002'").toByteArray());
    EXPECT_EQ(s(stored), s(shown.trimmed()));
    EXPECT_EQ(stored.count(QStringLiteral("医师：")), 1) << s(stored);
    EXPECT_TRUE(stored.contains(QStringLiteral("医师：李二")));
    EXPECT_FALSE(stored.contains(QStringLiteral("医师：张一"))) << "nothing of the visit shown before";

    QString pages;
    expectPreviewPrinted(pages);
    click(Find<QPushButton>(Find<VisitRecordTab>(w, "tsJBXX"), "BtnPrint"));
    EXPECT_TRUE(pages.contains(QStringLiteral("医师：李二")));
    EXPECT_GT(pdfSize(), 0);
    EXPECT_EQ(boxes.pending(), 0u) << "no question about prescriptions here";
    EXPECT_TRUE(printedFor.isEmpty());

    area.closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearWindowRegistry();
}

}  // namespace
