#pragma once
#include <QString>
#include <ostream>

// GoogleTest prints a QString (and the texts of a QStringList) as its UTF-8 text, so a
// failed comparison of Chinese texts can be read.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
