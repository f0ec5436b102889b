/*
 * Reads ids from text and from database values; what cannot be read becomes none().
 */
#include "db/DbId.h"

DbId DbId::fromText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return DbId();
    qint64 v = 0;
    for (QChar c : t) {
        // Checked before the multiplication, so v * 10 + 9 cannot overflow qint64; an id above the
        // limit gives none().
        if (c.unicode() < '0' || c.unicode() > '9' || v > (Q_INT64_C(922337203685477580) - 9) / 10)
            return DbId();
        v = v * 10 + (c.unicode() - '0');
    }
    return DbId(v);
}

DbId DbId::fromDb(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return DbId();
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return DbId(n);
    return fromText(v.toString());
}
