#pragma once
#include <QList>
#include <QString>

class DbSession;

// One node of the item-class choice: the first-level class (YJBH00, YJBHMC) and, under
// it, the second-level class (EJBH00, EJBHMC); "全部" carries four empty strings.
struct TZLXMInfo {
    QString YJBH00, YJBHMC, EJBH00, EJBHMC;
};

// The nodes of the item-class choice in their order: "全部" first when either
// WsParams.YS_JCSSZLLRFL or WsParams.YH_YS_JCZLFL is "N"; each first-level class of
// VW_YS_ZLXMSTRUCTURE (shown ones, by BZ0000) followed by its second-level classes.
// Database errors reach the caller.
QList<TZLXMInfo> ItemClassNodes(DbSession& db);
