#pragma once

class QPrinter;

// Sets the printer's paper to width × length, both in tenths of a millimetre. When the
// printer refuses the size it is selected again and asked once more; when it still
// refuses, the detail box says so ("打印设置") and the size stays as it was.
bool SetPrinterPaperSize(QPrinter& printer, int width, int length);
