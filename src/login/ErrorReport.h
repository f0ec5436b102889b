#pragma once
#include <QString>

class DbSession;

// Keeps an error from the detail box for the hospital's support: one XT_ERROR0 row of the
// logged-in employee (CurEmpNo, CurEmpName, LocalHostName, SystemCode) on the given
// session. The kept text is the user's note, a line feed, a carriage return and the
// details; the details alone when the note is empty. Throws DbError.
void SaveErrorReport(DbSession& db, const QString& note, const QString& details);
