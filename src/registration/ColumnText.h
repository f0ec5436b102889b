#pragma once
#include <QString>
#include <QVariant>

namespace registration {

// A column's value as the registration routines compare and show it: trimmed (char(n)
// keys come padded), empty for NULL.
inline QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

}  // namespace registration
