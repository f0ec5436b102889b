#pragma once
#include <QList>
#include <QString>
#include <vector>

class DbResult;
class DbSession;

// The hospital's ICD classification tree (BM_ICD000, served by VW_YS_ICD100_TREE) as its
// maintenance window builds and writes it. Node codes are digits: a child's code is its
// parent's code followed by a segment of its own (three digits for new nodes).

// What every tree node carries besides its caption.
struct Tzdfl {
    QString Id;  // ID0000; empty for a node not yet saved
    QString Segment;
    QString Range;
    QString Description;
    QString Pinyin;
    QString OwnFlag;  // "1" a node of the hospital's own (its codes in BM_ICDMX0)
    QString StartCode;
    QString EndCode;
    QString ParentCode;
};

// One row of VW_YS_ICD100_TREE.
struct IcdClassRow {
    QString id, code, range, caption, description, pinyin, startCode, endCode, ownFlag;
};

// One node as BuildTree lays it out: parent -1 is the root "全部" (node 0 of the window's
// tree is that root; these nodes follow it in row order).
struct IcdClassNode {
    QString caption;
    QString code;
    QString data;  // own flag ":" id
    Tzdfl record;
    int parent = -1;  // index into the node list; -1 the root
};

// The rows of the tree view, ordered by code and range.
QList<IcdClassRow> ReadIcdClassRows(DbSession& db);

// TfrmYS_ICDBMFLWH.BuildTree: places each row under the nearest earlier node whose code
// begins its own (a row of the top length under the root; a row of the previous row's
// length under the parent found last, when that parent's code begins it; otherwise the
// nearest such node upward from the previous row's node, or the root).
std::vector<IcdClassNode> BuildIcdClassNodes(const QList<IcdClassRow>& rows);

// TfrmYS_ICDBMFLWH.NextChildCode, given the largest code of the shortest descendants of a
// node and how many there are (count 0: none): that code plus one, padded with "0" to its
// length; without descendants the node's code followed by "001". A result longer than the
// base keeps its extra digit. Codes that are no number of at most 15 digits give empty.
QString NextIcdChildCode(const QString& code, const QString& largest, int count);
// The same, reading the descendants of a node (the root: the shortest codes) from BM_ICD000.
QString NextIcdChildCode(DbSession& db, const QString& code);

// The caption of a node as the tree view gives it: a range node its range, a blank and its
// description; a node of the hospital's own its description.
QString IcdClassCaption(const QString& range, const QString& description, const QString& ownFlag);

// Stores a node (a new one when id is empty: the id comes from SQ_BM_ICD000_ID0000) and
// commits; returns its id. Throws DbError (nothing kept).
QString SaveIcdClassNode(DbSession& db, const QString& id, const QString& range, const QString& description,
                         const QString& pinyin, const QString& code, const QString& ownFlag);
// Deletes a node by its id and code, and the codes listed for that code; commits. Its
// descendants stay. Throws DbError (nothing kept).
void DeleteIcdClassNode(DbSession& db, const QString& id, const QString& code);
// Adds codes to a node of the hospital's own in one unit of work. Throws DbError (none kept).
void AddIcdClassCodes(DbSession& db, const QList<QPair<QString, QString>>& nodeAndCode);
void DeleteIcdClassCode(DbSession& db, const QString& nodeCode, const QString& icd);
// The ICD codes listed for a node of the hospital's own (by its code), by ICD code.
DbResult IcdClassCodeRows(DbSession& db, const QString& nodeCode);
