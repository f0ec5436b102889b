#include "db/StoredProc.h"
#include "db/StoredProcCommit.h"
#include "db/UnitOfWork.h"

#include <cmath>
#include <optional>
#include <stdexcept>

TStoredProc::TStoredProc(const QString& componentName, const SqlIdentifier& storedName, bool isFunction,
                         std::initializer_list<Def> params)
    : m_component(componentName), m_stored(storedName), m_isFunction(isFunction)
{
    for (const Def& d : params)
        m_params.push_back(Param{QString::fromLatin1(d.name), d.dir, d.type, QVariant()});
    m_declared.resize(m_params.size());
    m_set.assign(m_params.size(), false);
}

TStoredProc::Param& TStoredProc::param(const QString& name)
{
    for (Param& p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    throw std::out_of_range(QStringLiteral("%1 has no parameter %2").arg(m_component, name).toStdString());
}

const TStoredProc::Param& TStoredProc::ParamByName(const QString& name) const
{
    return const_cast<TStoredProc*>(this)->param(name);
}

void TStoredProc::setParam(const QString& name, const QVariant& value)
{
    Param& p = param(name);
    const size_t i = static_cast<size_t>(&p - m_params.data());
    p.value = value;
    m_set[i] = true;
}

void TStoredProc::setDeclaredValue(const QString& name, const QVariant& value)
{
    Param& p = param(name);
    const size_t i = static_cast<size_t>(&p - m_params.data());
    m_declared[i] = value;
    if (!m_set[i])
        p.value = value;
}

void TStoredProc::resetToDeclared()
{
    for (size_t i = 0; i < m_params.size(); ++i) {
        m_params[i].value = m_params[i].dir == Out ? QVariant() : m_declared[i];
        m_set[i] = false;
    }
    m_result = QVariant();
}

void TStoredProc::clearValues()
{
    resetToDeclared();
}

QString TStoredProc::callStatement() const
{
    QStringList args;
    for (const Param& p : m_params)
        if (p.dir != Out)
            args << QStringLiteral("?");
    const QString call = m_stored.text() + u'(' + args.join(u',') + u')';
    return m_isFunction ? QStringLiteral("SELECT ") + call + QStringLiteral(" AS result")
                        : QStringLiteral("SELECT * FROM ") + call;
}

namespace {
QVariant nullOf(TStoredProc::Type type)
{
    switch (type) {
    case TStoredProc::Text:
        return QVariant(QMetaType(QMetaType::QString));
    case TStoredProc::Number:
        return QVariant(QMetaType(QMetaType::Double));
    case TStoredProc::Integer:
        return QVariant(QMetaType(QMetaType::LongLong));
    }
    return {};
}

DbError notANumber(const TStoredProc& proc, const TStoredProc::Param& p, const QString& text)
{
    return DbError(QStringLiteral("参数 %1 的值“%2”不是有效的数字").arg(p.name, text), {}, proc.storedProcName());
}

// The value as it is bound: an empty text, and an empty or blank number, bind as NULL.
QVariant typed(const TStoredProc& proc, const TStoredProc::Param& p)
{
    if (p.value.isNull() || !p.value.isValid())
        return nullOf(p.type);
    switch (p.type) {
    case TStoredProc::Text:
        return p.value.toString();
    case TStoredProc::Number: {
        // Numbers are bound as their exact text so that large ids keep every digit.
        const QString t = p.value.toString().trimmed();
        if (t.isEmpty())
            return nullOf(p.type);
        bool ok = false;
        t.toDouble(&ok);
        if (!ok)
            throw notANumber(proc, p, t);
        return QVariant(t);
    }
    case TStoredProc::Integer: {
        const QString t = p.value.toString().trimmed();
        if (t.isEmpty())
            return nullOf(p.type);
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (ok)
            return v;
        // A whole number written as a float ("12.0", a double value): the integer.
        const double d = t.toDouble(&ok);
        if (ok && std::abs(d) < 9.0e18 && d == static_cast<double>(static_cast<qlonglong>(d)))
            return static_cast<qlonglong>(d);
        throw notANumber(proc, p, t);
    }
    }
    return p.value;
}

// The call as the last statement of an outermost unit, sent with the unit's commit in one
// round trip; the call's row, read once the commit is done. A failure of the call aborts
// the commit: the unit is rolled back and the error thrown.
DbResult CallAndCommit(DbSession& session, const TStoredProc& proc, const QVariantList& values, UnitOfWork& unit)
{
    DbResult q;
    {
        DbSession::Pipeline together(session);
        q = proc.opensTransaction() ? session.execWrite({proc.callStatement(), values})
                                    : session.exec({proc.callStatement(), values});
        unit.commit();
    }
    return q;
}
}  // namespace

QVariantList TStoredProc::takeValues(bool& commitAfter)
{
    // This call's values: what the caller set, the declared value for the rest. They are
    // taken now and the component goes back to its declared state whatever the call's
    // outcome, so the next call starts from nothing of this one.
    QVariantList values;
    commitAfter = false;
    try {
        for (size_t i = 0; i < m_params.size(); ++i) {
            Param& p = m_params[i];
            if (p.dir == Out)
                continue;
            if (!m_set[i])
                p.value = m_declared[i];
            values << typed(*this, p);
            if (p.name.compare(QStringLiteral("PCOMMIT"), Qt::CaseInsensitive) == 0 &&
                p.asString().trimmed().compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0)
                commitAfter = true;
        }
    } catch (...) {
        resetToDeclared();
        throw;
    }
    resetToDeclared();
    return values;
}

void TStoredProc::ExecProc(DbSession& session)
{
    bool commitAfter = false;
    const QVariantList values = takeValues(commitAfter);
    // A call that commits is a unit of work of its own: the routine's work (with the
    // session's work before it, as on Oracle) is committed after it, or rolled back when
    // the call fails; inside a caller's open unit it becomes part of that unit, which
    // alone commits.
    std::optional<UnitOfWork> unit;
    if (commitAfter)
        unit.emplace(session);
    DbResult q;
    if (unit && session.openUnits() == 1) {
        // The unit is the outermost one: its commit travels with the call.
        q = CallAndCommit(session, *this, values, *unit);
        unit.reset();
    } else {
        q = m_opensTransaction ? session.execWrite({callStatement(), values}) : session.exec({callStatement(), values});
    }
    Take(q);
    if (unit)
        unit->commit();
}

DbResult TStoredProc::Send(DbSession& session)
{
    bool commitAfter = false;
    const QVariantList values = takeValues(commitAfter);
    if (commitAfter)
        throw DbError(QStringLiteral("%1: a call that commits runs by ExecProc").arg(m_component));
    return m_opensTransaction ? session.execWrite({callStatement(), values}) : session.exec({callStatement(), values});
}

void TStoredProc::Take(DbResult& q)
{
    // A call that went with a commit whose answer the connection lost, the commit found
    // stored: its work is done, its outputs never came and keep their declared values.
    if (!q.answered() || !q.next())
        return;
    if (m_isFunction) {
        m_result = q.value(0);
        return;
    }
    for (Param& p : m_params) {
        if (p.dir == In)
            continue;
        const int i = q.indexOf(p.name);
        if (i >= 0)
            p.value = q.value(i);
    }
}

void ExecProcAndCommit(TStoredProc& proc, DbSession& session, UnitOfWork& unit)
{
    if (proc.isFunction() || session.openUnits() != 1) {
        proc.ExecProc(session);
        unit.commit();
        return;
    }
    // The values as ExecProc binds them: each input's value is the caller's or, unset, the
    // declared one (the component keeps it so between calls).
    QVariantList values;
    try {
        for (const TStoredProc::Param& p : proc.params())
            if (p.dir != TStoredProc::Out)
                values << typed(proc, p);
    } catch (...) {
        proc.clearValues();
        throw;
    }
    proc.clearValues();
    DbResult q = CallAndCommit(session, proc, values, unit);
    if (!q.answered() || !q.next())
        return;
    std::vector<std::pair<QString, QVariant>> outputs;
    for (const TStoredProc::Param& p : proc.params()) {
        if (p.dir == TStoredProc::In)
            continue;
        const int i = q.indexOf(p.name);
        if (i >= 0)
            outputs.emplace_back(p.name, q.value(i));
    }
    for (const auto& [name, value] : outputs)
        proc.setParam(name, value);
}
