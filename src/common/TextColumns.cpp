/*
 * Both functions walk a text through charAt, one character at a time, so measuring and cutting
 * agree on where a character ends and how wide it is.
 */
#include "common/TextColumns.h"

namespace {

// Length in UTF-16 units of the character at i, and its columns.
int charAt(const QString& text, int i, int& columns)
{
    const QChar c = text.at(i);
    const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    columns = c.unicode() < 0x80 ? 1 : 2;
    return pair ? 2 : 1;
}

}  // namespace

int TextColumns(const QString& text)
{
    int total = 0;
    for (int i = 0; i < text.size();) {
        int cols = 0;
        i += charAt(text, i, cols);
        total += cols;
    }
    return total;
}

QString LeftColumns(const QString& text, int columns, bool* cut)
{
    if (cut)
        *cut = false;
    int used = 0;
    int i = 0;
    while (i < text.size()) {
        int cols = 0;
        const int len = charAt(text, i, cols);
        if (used + cols > columns) {
            // Two two-column characters against a limit of 3: the second would need 4 while used
            // is 2, so cut becomes true; against a limit of 2 it stays false.
            if (cut)
                *cut = used < columns;
            break;
        }
        used += cols;
        i += len;
    }
    return text.left(i);
}
