// The pickup slip after the charging at the doctor's desk: the rows as the patient reads
// them and its one button.
#include "core_ui/ModalDialogs.h"
#include "prescription/TfrmYs_Qyxxxs.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using PickupSlipTest = TestEnvironment;

// The window is read inside the modal handler and judged after Open returns, since the handler
// runs in place of the window's own modal loop. If nothing is handed to it, the lists stay empty
// and the comparisons at the end fail.
TEST_F(PickupSlipTest, ListsTheRowsAndClosesWithItsButton)
{
    QStringList seen;
    QString caption;
    const ModalHandler previous = SetModalHandler([&](QWidget* w) {
        auto* frm = qobject_cast<TfrmYs_Qyxxxs*>(w);
        EXPECT_NE(frm, nullptr);
        // EXPECT_NE does not stop the handler, so this return keeps a failed cast from being
        // dereferenced.
        if (!frm)
            return int(QDialog::Rejected);
        caption = frm->windowTitle();
        QTableWidget* grid = frm->findChild<QTableWidget*>(QStringLiteral("DBGridEhYwmx"));
        EXPECT_NE(grid, nullptr);
        // Headers, rows and the two labels go into one list, so a single comparison also checks
        // their order.
        for (int c = 0; c < grid->columnCount(); ++c)
            seen << grid->horizontalHeaderItem(c)->text();
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < grid->columnCount(); ++c)
                row << grid->item(r, c)->text();
            seen << row.join(u'|');
        }
        seen << frm->findChild<QLabel*>(QStringLiteral("Label1"))->text()
             << frm->findChild<QLabel*>(QStringLiteral("Label2"))->text();
        QPushButton* close = frm->findChild<QPushButton*>(QStringLiteral("TBtnSave"));
        EXPECT_EQ(close->text(), QStringLiteral("关闭(&C)"));
        QTest::mouseClick(close, Qt::LeftButton);
        return frm->result();
    });
    // The fields arrive in another order than the columns: number, sequence, window, name and
    // pharmacy come out as "陈明|西药房|西药一号窗|7|6000000001".
    const int result = TfrmYs_Qyxxxs::Open(nullptr, {{"6000000001", "7", "西药一号窗", "陈明", "西药房"},
                                                     {"6000000003", "8", "西药二号窗", "陈明", "西药房"}});
    // The handler refers to this test's locals, so it must not stay installed once they are gone.
    SetModalHandler(previous);
    EXPECT_EQ(result, int(QDialog::Accepted));
    EXPECT_EQ(caption, QStringLiteral("填写取药凭条"));
    EXPECT_EQ(seen, (QStringList{"姓名", "取药药房", "取药窗口", "取药序号", "处方号",
                                 "陈明|西药房|西药一号窗|7|6000000001", "陈明|西药房|西药二号窗|8|6000000003",
                                 "请告知病人药费已从预交金中扣除", "务必取药！"}));
}

}  // namespace
