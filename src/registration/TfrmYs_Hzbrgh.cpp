/*
 * Adapts the registration window to a patient already in the waiting queue. SetDesk supplies that
 * patient and must run before handOver, which copies the prepared registration into the caller's
 * draft, while cancelling empties the draft's DeskGhxx. The draft is borrowed by pointer, so it
 * has to outlive this window's use of it.
 */
#include "registration/TfrmYs_Hzbrgh.h"
#include "registration/RegistrationDeskStore.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/Session.h"

#include <QHash>

TfrmYs_Hzbrgh::TfrmYs_Hzbrgh(DbSession& db, QWidget* parent) : TfrmYs_gh(db, parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYs_Hzbrgh"));
    // The walk-in grids: category, name, suspected, remark (no position, body part or code);
    // the name is the second column, where a row starts.
    setUpWalkIn(
        {QStringLiteral("ZZDBZ0"), QStringLiteral("ZDMC00"), QStringLiteral("SFYZ00"), QStringLiteral("ZDMSMC")});
}

void TfrmYs_Hzbrgh::SetDesk(DeskRegistrationDraft& desk)
{
    m_desk = &desk;
    m_prepared.CurBrxx = desk.QueueBrxx;
    SetVisit(m_prepared);
}

QString TfrmYs_Hzbrgh::walkInDefaultCategory()
{
    // A database error is shown here and not passed on; the caller then gets an empty category.
    try {
        return WalkInDefaultCategory(m_db, Login().CurDeptNo, Login().CurEmpNo);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return QString();
    }
}

void TfrmYs_Hzbrgh::handOver()
{
    // Without a desk there is no draft to fill, so the prepared numbers stay in m_prepared.
    if (!m_desk)
        return;
    m_desk->DeskGhxx = m_prepared.CurGhxx;
    m_desk->DeskReservedGhh = m_prepared.State.ReservedGhh;
    m_desk->DeskReservedGhid = m_prepared.State.ReservedGhid;
    m_desk->DeskGhlbName = m_prepared.CurGhxx.GHLBMC;
}

void TfrmYs_Hzbrgh::reject()
{
    if (m_desk)
        ClearDeskGhxx(m_desk->DeskGhxx);
    TfrmYs_gh::reject();
}

// The walk-in window walks the western categories round: 主要, 其它, 丛属, 主要 …
QString TfrmYs_Hzbrgh::FollowingCategory(const QString& category) const
{
    // Codes 1 and 2 alternate, and 3, 4, 5 lead back to 3; a code outside the table yields an
    // empty string.
    static const QHash<QString, QString> next{{QStringLiteral("1"), QStringLiteral("2")},
                                              {QStringLiteral("2"), QStringLiteral("1")},
                                              {QStringLiteral("3"), QStringLiteral("4")},
                                              {QStringLiteral("4"), QStringLiteral("5")},
                                              {QStringLiteral("5"), QStringLiteral("3")}};
    return next.value(category);
}
