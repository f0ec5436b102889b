#pragma once
#include <QDate>
#include <QString>

class DbSession;

// The drug-share warning the main window gives a doctor at show: the year's drug share of
// today's statistics row (YS_TJYZB0_TEMP00, filled by the hospital's statistics program)
// against the limit of the workstation parameter YS_SFTSYSYBZ ("30%").

// Whether a share reaches the limit. Both texts end in one character that is not part of
// the number ("31.5%"); without it either must be a number, else there is no warning.
bool DrugShareReached(const QString& share, const QString& limit);

// The warning text for the doctor EmpNo, empty when there is none: no row for today, an
// empty share, a share or limit that is not a number, or a share below the limit.
// Yesterday is the day the statistics run up to, shown in the text.
QString DrugShareWarningText(DbSession& db, int empNo, const QString& limit, const QDate& yesterday);
