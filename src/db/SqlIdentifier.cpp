/*
 * Looks names up, compares them and splices them into statement text, reading each through text()
 * and ignoring letter case wherever two are compared.
 */
#include "db/SqlIdentifier.h"

std::optional<SqlIdentifier> SqlIdentifier::choose(std::initializer_list<SqlIdentifier> names, const QString& text)
{
    // The list's own entry is returned, so SQL gets the program's spelling and not the caller's
    // text.
    for (const SqlIdentifier& name : names)
        if (!name.isEmpty() && name.text().compare(text, Qt::CaseInsensitive) == 0)
            return name;
    return std::nullopt;
}

QString SqlIdentifier::join(const QList<SqlIdentifier>& names, QStringView separator)
{
    QString joined;
    for (const SqlIdentifier& name : names) {
        if (!joined.isEmpty())
            joined += separator;
        joined += name.text();
    }
    return joined;
}

bool SqlIdentifier::operator==(const SqlIdentifier& other) const
{
    return text().compare(other.text(), Qt::CaseInsensitive) == 0;
}

QString operator+(const QString& sql, const SqlIdentifier& name)
{
    return sql + name.text();
}

QString operator+(const SqlIdentifier& name, const QString& sql)
{
    return name.text() + sql;
}
