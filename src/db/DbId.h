#pragma once
#include <QString>
#include <QVariant>
#include <QtGlobal>

// The id of a visit, a patient or a document (GHID00, BRID00, CFID00 …): a whole number
// of the shared database's sequences. The screens and the stored records spell "no id" as
// "-1"; that spelling is kept at the edges (toString, fromText) while code compares with
// isNone() instead of with texts.
class DbId {
public:
    constexpr DbId() = default;
    constexpr explicit DbId(qint64 v) : m_v(v < 0 ? -1 : v) {}
    static constexpr DbId none() { return DbId(); }
    // "123" (blanks around it allowed) gives 123; "", "-1", anything not a whole
    // non-negative number gives none().
    static DbId fromText(const QString& text);
    // A value read from the database; NULL gives none().
    static DbId fromDb(const QVariant& v);

    constexpr bool isNone() const { return m_v < 0; }
    constexpr qint64 value() const { return m_v; }
    // "-1" for none, the digits otherwise.
    QString toString() const { return QString::number(m_v); }
    // What a statement binds: the number, or NULL for none.
    QVariant toDb() const { return isNone() ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(m_v); }

    constexpr auto operator<=>(const DbId&) const = default;

private:
    qint64 m_v = -1;
};
