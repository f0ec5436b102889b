#pragma once
#include "db/DbId.h"

#include <QString>
#include <QHash>
#include <QStringList>
#include <vector>

class DbSession;

// The doctor's confirmation of refunds ("退费医生确认"): the requests of the login
// department that wait for it (VW_YS_YW0000_TFQR) are stamped with the confirming doctor
// (QRYSBH) and the day (QRRQ00). A refund is never confirmed for more than was charged:
// the refunds that name one charged request may not add up to more than its amount.
namespace RefundConfirmation {

// The request list's statement, with the patient and the department bound.
QString ListSql();
// The requests it lists, each by its columns' lower-case names with the values as text,
// trimmed.
std::vector<QHash<QString, QString>> ListRequests(DbSession& db, qint64 patient, int department);
// A request's lines (YJ_YWMX00) in their order: name, unit, quantity, reference value and
// remark.
std::vector<QStringList> RequestLines(DbSession& db, const QString& requestNo);

// Confirms the requests numbered (their YJDJH0) of the patient and department, in one
// unit of work: only rows the view lists for them are stamped; when the refunds of any
// charged request they refund would come to more than it was charged, nothing is stamped
// and error names the requests ("退费金额超过收费金额,不能确认:" + numbers). Answers the
// number of rows stamped; database errors reach the caller (the unit rolled back).
int Confirm(DbSession& db, const QStringList& numbers, DbId patient, int department, int doctor, QString& error);

}  // namespace RefundConfirmation
