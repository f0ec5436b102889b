// The paper size of the printer in tenths of a millimetre, and the message when the
// printer gives no settings for it.
#include "core_ui/PrinterPaper.h"
#include "support/TestEnvironment.h"

#include <QPageLayout>
#include <QPrinter>
#include <gtest/gtest.h>

namespace {

using PrinterPaperTest = TestEnvironment;

TEST_F(PrinterPaperTest, TheSizeIsSetInTenthsOfAMillimetre)
{
    // Width and length are in tenths of a millimetre, so {2100, 2970} must read back from the page
    // layout as 210 by 297 mm.
    const struct {
        int width, length;
    } cases[] = {{2100, 2970}, {1500, 1500}, {800, 2000}};
    for (const auto& c : cases) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        ASSERT_TRUE(SetPrinterPaperSize(printer, c.width, c.length));
        const QSizeF mm = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
        // Dividing by 10.0 rather than 10 keeps the tenths, and the 0.01 tolerance leaves room for
        // rounding in the conversion.
        EXPECT_NEAR(mm.width(), c.width / 10.0, 0.01);
        EXPECT_NEAR(mm.height(), c.length / 10.0, 0.01);
    }
    // Three accepted sizes must not have raised a message box.
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(PrinterPaperTest, ASizeThePrinterCannotTakeIsReportedAndLeavesThePaperAlone)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // A valid size goes in first, so that the refused 0 by -5 has a known page to leave in place,
    // which the last two checks read back.
    ASSERT_TRUE(SetPrinterPaperSize(printer, 2100, 2970));
    EXPECT_FALSE(SetPrinterPaperSize(printer, 0, -5));
    const auto shown = boxes.expectDetail(QStringLiteral("获取打印设备时出错!"));
    EXPECT_EQ(shown.caption.toStdString(), "打印设置");
    const QSizeF mm = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
    EXPECT_NEAR(mm.width(), 210, 0.01);
    EXPECT_NEAR(mm.height(), 297, 0.01);
}

}  // namespace
