#pragma once
#include "db/DbSession.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The reads of the executing departments' windows that are not rules of their own: the
// lists and look-ups behind their combo boxes, detail pages and the request editor. Each
// takes the session the window was handed; each throws DbError.

// The wards (BM_BMBM00 of kind "9", in use) in number order: name and number.
std::vector<std::pair<QString, QString>> ReadWards(DbSession& db);
// Whether the hospital keeps related items (XT_ZLDCZL has rows): the work list then
// offers the related requests' page.
bool RelatedItemsKept(DbSession& db);

// The detail lines of a request as the write-off window lists them.
DbResult ReadWriteOffDetails(DbSession& db, const QString& number);
// The requests a multiple execution executed, for its result list.
DbResult ReadExecutedRequests(DbSession& db, const QStringList& numbers);

// The pricing window's checks ahead of its questions: whether another department entered
// the request (YJLRBZ "N"), and whether a request of the group is beyond pricing.
bool EnteredByOtherDepartment(DbSession& db, const QString& number);
bool GroupHasUnpricedBeyond(DbSession& db, qint64 group);

// ---- the request editor -------------------------------------------------------------------
// The request as the editor opens it: not charged (states "0", "5", "1"); an empty
// optional when it has changed meanwhile. The row's fields are those of vw_yj_yw0000_wzx.
struct EditableRequest {
    bool Found = false;
    DbResult Row;
};
EditableRequest ReadEditableRequest(DbSession& db, const QString& number);
// The code (ZLXMBH) of a treatment item.
QString ReadItemCode(DbSession& db, const QString& itemId);
// The babies of an inpatient stay (YEXM00).
QStringList ReadBabiesOfStay(DbSession& db, const QString& stay);
// The wards an inpatient stay has lain in: name and number, in number order.
std::vector<std::pair<QString, QString>> ReadWardsOfStay(DbSession& db, const QString& stay);
// The detail items the item structure lists under an item, in code order.
struct EditDetailItem {
    QString Name, Id, Code;
    bool Fixed = false;  // GDXMBZ "Y"
};
std::vector<EditDetailItem> ReadDetailItems(DbSession& db, const QString& itemId);
// The detail items a request has now: item id and quantity.
std::vector<std::pair<QString, double>> ReadRequestDetails(DbSession& db, const QString& number);
