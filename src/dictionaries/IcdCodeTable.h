#pragma once
#include <QString>

class DbResult;
class DbSession;
class CachedRowsModel;

// The ICD code table XT_ICD900 as its maintenance window reads and writes it.

// The listing of the code table: every column the window shows, under a condition
// (empty, or beginning with "where"), in the order of the sort number, then the code.
QString IcdCodeListSql(const QString& condition = {});
// The listing of every code, of the codes of an ICD-10 block (its range "A00-A09" at the
// start of the text), and of one code.
DbResult IcdCodeRows(DbSession& db);
DbResult IcdCodeRowsOfBlock(DbSession& db, const QString& range);
DbResult IcdCodeRowsOfCode(DbSession& db, const QString& code);

// The ICD-10 blocks (VW_BM_ICD100_TREE) by range, with their trimmed titles.
DbResult IcdBlockRows(DbSession& db);
// The range of the first block that holds a code (empty: none).
QString IcdBlockOf(DbSession& db, const QString& code);

// Applies the window's held changes in one go (deletions, changes, new rows), each keyed
// by the code the row was read with: a change never touches XTBZ00, a new row is the
// hospital's own (XTBZ00 "0"), and only the hospital's own rows can be deleted. Every
// statement must hit exactly one row, else "Update failed" (DbError) ends the save — so
// deleting a row of the delivered dictionary fails the save. Throws DbError.
void ApplyIcdCodeChanges(DbSession& db, const CachedRowsModel& model);
