#pragma once
#include "common/WsParamValues.h"
#include "db/SqlStatement.h"
#include <QList>
#include <QString>
#include <QVariantList>

class DbSession;

// The rules of the ICD picker "国际疾病标准分类码ICD-10" (TfrmICDBM): its search settings,
// the statements of its search and of a chapter's diseases, and its chapter tree. Every
// value reaches the statements bound; a typed "%" or "_" is a character like any other.

// The search field: code (ICD900), name (JBMC00), pinyin (PYSM00), wubi (WBSM00), or all
// four, ordered by pinyin.
enum class IcdField { BM, MC, PY, WB, ALL };
// The match direction: the text at the start (向后), anywhere (前后), or its characters in
// order with anything between (完全).
enum class IcdDirection { XHPP, QHPP, WQPP };

struct IcdSearchSettings {
    IcdField field = IcdField::BM;
    IcdDirection direction = IcdDirection::XHPP;
    int rowLimit = 30;
};

// TfrmICDBM.ApplyUserSearchSettings: the user's lookup settings (WsParams.FZSRF0, IPTDRT,
// RTNRUM). A field setting that names none of the five keeps the code; an empty or
// unreadable row limit keeps 30, the lookup edits' own.
IcdSearchSettings IcdSearchSettingsOf(const QString& FZSRF0, LookupMatch IPTDRT, const QString& RTNRUM);

// The captions of the buttons and the names of their menu items.
QString IcdFieldCaption(IcdField f);           // 编码, 名称, 拼音, 五笔, 所有
QString IcdFieldMenuText(IcdField f);          // 编码, 名称, 拼音码, 五笔码, 所有
QString IcdDirectionCaption(IcdDirection d);   // 向后, 前后, 完全
QString IcdDirectionMenuText(IcdDirection d);  // 向后模糊匹配, 前后模糊匹配, 完全模糊匹配
// The buttons cycle 编码 → 名称 → 拼音 → 五笔 → 所有 → 编码 and 向后 → 前后 → 完全 → 向后.
IcdField NextIcdField(IcdField f);
IcdDirection NextIcdDirection(IcdDirection d);

// TfrmICDBM.MakeWholeFuzzyPattern: "%" and every character of the text followed by "%"
// ("ab" gives "%a%b%"); a character outside the basic plane counts as one.
QString MakeWholeFuzzyPattern(const QString& text);

// The disease source of a scope: vw_ys_jbzdzd (0, the hospital), vw_ys_ksjbzd (1, the
// department's common diagnoses), vw_ys_ysjbzd (2, the doctor's).
QString IcdSourceView(int scope);

// TfrmICDBM.SearchDiseases: the scope's diseases that are the doctor's, the department's
// or everyone's, whose search field matches the text, in the field's order (pinyin for
// all four), cut at the row limit. The text is trimmed; the pinyin and wubi are matched
// in lower case, the code in upper case (ICD codes are stored so), the name as typed. An
// empty text lists the scope's diseases up to the limit. A search of the text anywhere
// (前后) or in order (完全) in a field of taggedFields (the source's fields the search tags
// index, XT_JSBQ00) takes its candidates by those tags, so it reads only the rows that can
// match rather than the whole dictionary; the result is the same.
SqlStatement BuildIcdSearch(int scope, const IcdSearchSettings& settings, const QString& text, qint64 empNo,
                            qint64 deptNo, const QStringList& taggedFields = {});

// One row of the chapter tree as read: node code (BH0000, upper-cased), title, own-class
// flag (ZDYBZ0, "0" a range of ICD categories).
struct IcdChapter {
    QString code;
    QString title;
    QString ownFlag;
};
// The chapter rows of a scope: every node for 0; for 1 and 2 the nodes that hold one of
// the department's (1) or the doctor's (2) common diagnoses (a range covering its
// category, or a node of the hospital's own listing it).
SqlStatement IcdChapterRowsStatement(int scope, qint64 empNo, qint64 deptNo);
QList<IcdChapter> ReadIcdChapters(DbSession& db, int scope, qint64 empNo, qint64 deptNo);

// TfrmICDBM.BuildChapterTree: the entries sorted by code; each becomes the child of the
// nearest entry on the current path whose code is a prefix of its own, or a top-level
// node. Gives the entries in that order with the index of each one's parent (-1 top).
struct IcdTreeNode {
    IcdChapter entry;
    int parent = -1;
};
QList<IcdTreeNode> BuildIcdChapterTree(QList<IcdChapter> rows);

// TfrmICDBM.ShowChapterDiseases: every disease of a node of the scope (the scope's owner
// condition for 1 and 2), ordered by code, without a limit: a range node's diseases by
// their first three characters between its start and end categories (its start alone
// when it has no end), a node of the hospital's own those listed for it. The range is
// read from the node. Database errors reach the caller.
SqlStatement BuildChapterDiseases(DbSession& db, int scope, const IcdChapter& node, qint64 empNo, qint64 deptNo);

// A disease row as the picker's grid holds it.
struct IcdRow {
    QString ICD900;
    QString JBMC00;
    QString PYSM00;
    QString WBSM00;
    QString SFCRB0;
    QString crbmc0;
    // Drawn in red: an infectious class neither empty nor "0".
    bool infectious() const;
};
QList<IcdRow> ReadIcdRows(DbSession& db, const SqlStatement& st);
