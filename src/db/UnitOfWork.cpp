/*
 * Opens a unit one level deeper than those already open on the session and ends it through commit,
 * rollback or, failing both, the destructor. The level and savepoint flag taken on entry are
 * handed back on leaving, so units must end innermost first.
 */
#include "db/UnitOfWork.h"
#include "db/DbSessionPrivate.h"
#include "db/DbSession.h"

#include <QDebug>

UnitOfWork::UnitOfWork(DbSession& session) : m_session(session), m_level(session.openUnits() + 1)
{
    try {
        m_savepoint = m_session.d->enterUnit(m_level);
    } catch (...) {
        // No destructor runs after a constructor throws, so the session's count is put back here.
        m_session.d->m_units = m_level - 1;
        throw;
    }
}

UnitOfWork::~UnitOfWork()
{
    if (m_ended)
        return;
    try {
        rollback();
    } catch (const std::exception& e) {
        // A destructor cannot report further; the session has left the transaction.
        qWarning().noquote() << "rollback of an unfinished unit of work failed:" << e.what();
    }
}

void UnitOfWork::commit()
{
    if (m_ended)
        throw DbError(QStringLiteral("工作单元已经结束"), QStringLiteral("25000"));
    if (m_session.openUnits() != m_level)
        throw DbError(QStringLiteral("内层工作单元尚未结束，不能提交"), QStringLiteral("25000"));
    // Set before the attempt: after a failed commit the destructor must not roll back again.
    m_ended = true;
    try {
        m_session.d->leaveUnit(m_level, m_savepoint, true);
    } catch (...) {
        // A failed commit leaves nothing of the unit behind.
        try {
            if (!m_savepoint && m_level == 1)
                m_session.d->endTransaction(false);
        } catch (const DbError&) {
        }
        throw;
    }
}

void UnitOfWork::rollback()
{
    if (m_ended)
        return;
    m_ended = true;
    m_session.d->leaveUnit(m_level, m_savepoint, false);
}
