/*
 * Sets a custom paper size on a printer in at most two attempts and reports the failure in a
 * detail box.
 */
#include "core_ui/PrinterPaper.h"
#include "login/MessageBoxes.h"

#include <QPageSize>
#include <QPrinter>

bool SetPrinterPaperSize(QPrinter& printer, int width, int length)
{
    // Tenths become millimetres: 2100 × 2970 gives 210.0 × 297.0 mm. ExactMatch keeps Qt from
    // taking a merely similar standard size instead.
    const QPageSize size(QSizeF(width / 10.0, length / 10.0), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    if (size.isValid() && printer.setPageSize(size))
        return true;
    // Selecting the printer again reloads what its driver allows.
    if (printer.outputFormat() == QPrinter::NativeFormat)
        printer.setPrinterName(printer.printerName());
    if (size.isValid() && printer.setPageSize(size))
        return true;
    ShowDetailMessage(QStringLiteral("打印设置"), QStringLiteral("获取打印设备时出错!"));
    return false;
}
