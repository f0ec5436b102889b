#pragma once
#include <QString>

// The one measure of fixed-width texts: slips, forms and cuts were laid out in bytes of
// the old two-byte Chinese code page, where an ASCII character took one byte and every
// other character two. Here that is one display column for ASCII and two for anything
// else (a character outside the BMP counts once, never as its two halves).

int TextColumns(const QString& text);
// The longest start of Text that fits into Columns without cutting a character; Cut tells
// whether a two-column character stood across the limit (it is left out).
QString LeftColumns(const QString& text, int columns, bool* cut = nullptr);
