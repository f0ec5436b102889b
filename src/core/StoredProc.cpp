/*
 * Builds and runs the SELECT that calls a database routine, from a parameter list in declared
 * order. Callers set values through ParamByName, then ExecProc binds them, runs callStatement and
 * writes the returned row back into the same parameters or into m_result. Input values stay
 * between calls, so clearValues is needed before a call that must not reuse old ones.
 */
#include "core/StoredProc.h"

#include <QSqlRecord>
#include <stdexcept>

TStoredProc::TStoredProc(const QString& componentName, const QString& storedName, bool isFunction,
                         std::initializer_list<Def> params)
    : m_component(componentName), m_stored(storedName), m_isFunction(isFunction)
{
    for (const Def& d : params)
        m_params.push_back(Param{QString::fromLatin1(d.name), d.dir, d.type, QVariant()});
}

TStoredProc::Param& TStoredProc::ParamByName(const QString& name)
{
    for (Param& p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    throw std::out_of_range(QStringLiteral("%1 has no parameter %2").arg(m_component, name).toStdString());
}

void TStoredProc::clearValues()
{
    for (Param& p : m_params)
        p.value = QVariant();
    m_result = QVariant();
}

// Out parameters get no placeholder: a procedure P with In, Out and InOut gives SELECT * FROM
// P(?,?).
QString TStoredProc::callStatement() const
{
    QStringList args;
    for (const Param& p : m_params)
        if (p.dir != Out)
            args << QStringLiteral("?");
    const QString call = m_stored + u'(' + args.join(u',') + u')';
    return m_isFunction ? QStringLiteral("SELECT ") + call + QStringLiteral(" AS result")
                        : QStringLiteral("SELECT * FROM ") + call;
}

namespace {
QVariant typed(const TStoredProc::Param& p)
{
    // A missing value becomes a null of the parameter's own type, not an untyped one.
    if (p.value.isNull() || !p.value.isValid()) {
        switch (p.type) {
        case TStoredProc::Text: return QVariant(QMetaType(QMetaType::QString));
        case TStoredProc::Number: return QVariant(QMetaType(QMetaType::Double));
        case TStoredProc::Integer: return QVariant(QMetaType(QMetaType::LongLong));
        }
    }
    switch (p.type) {
    case TStoredProc::Text: return p.value.toString();
    case TStoredProc::Number: {
        // Numbers are bound as their exact text so that large ids keep every digit.
        bool ok = false;
        const QString t = p.value.toString().trimmed();
        t.toDouble(&ok);
        return ok ? QVariant(t) : QVariant(QMetaType(QMetaType::QString));
    }
    case TStoredProc::Integer: return p.value.toLongLong();
    }
    return p.value;
}
}  // namespace

void TStoredProc::ExecProc(DbSession& session)
{
    QVariantList values;
    // Must skip the same parameters as callStatement, or values and placeholders no longer match.
    for (const Param& p : m_params)
        if (p.dir != Out)
            values << typed(p);
    QSqlQuery q = session.execWrite(callStatement(), values);
    m_result = QVariant();
    if (q.next()) {
        const QSqlRecord rec = q.record();
        if (m_isFunction) {
            m_result = q.value(0);
        } else {
            for (Param& p : m_params) {
                if (p.dir == In)
                    continue;
                // PostgreSQL folds unquoted names to lower case, so PCOMMIT is looked up as
                // pcommit; a column missing from the row leaves the value as it was.
                const int i = rec.indexOf(p.name.toLower());
                if (i >= 0)
                    p.value = q.value(i);
            }
        }
    }
    // Checked after the outputs are stored, so an in/out PCOMMIT counts with the value the routine
    // returned.
    for (const Param& p : m_params)
        if (p.name.compare(QStringLiteral("PCOMMIT"), Qt::CaseInsensitive) == 0 &&
            p.asString().trimmed().compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0) {
            session.commit();
            break;
        }
}
