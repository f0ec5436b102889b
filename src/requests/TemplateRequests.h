#pragma once
#include "requests/RequestRecords.h"

#include <QString>
#include <QStringList>

class DbSession;
class ILisObjects;

// The item lines of an order template written as requests of the open visit (the template
// use on the request pages): each chosen line is one request of its own, written and
// committed by itself; a lab request is then handed to the laboratory when its interface
// is on.
struct TemplateLabContext {
    RequestVisit visit;
    QString specialDisease;        // PBH0000
    ILisObjects* lis = nullptr;    // null: the laboratory's request interface is off
    QString operatorCard;          // the login card
    QString caption;               // the window's caption, for a database error
    bool visitRestriction = true;  // the visit's restriction after the lines
};

struct TemplateLabOutcome {
    QStringList written;   // the requests committed, in order
    bool stopped = false;  // a database error or the restriction ended the walk
};

// For each template line id (a leading "-1" of the chooser skipped): the quantity (days ×
// per time × times a day, 1 without a line), the item when it is not stopped ("诊疗项目"
// + the name in double quotation marks + " 可能已经被停止" otherwise, and the next line);
// a lab item is written through SP_YS_JYSQWH_JZ with the item's executing department,
// any other item through SP_YS_ZLMBYY_SINGLE; each is checked against the request
// restriction and committed, a lab request then sent to the laboratory (its answer
// shown, but the request stays). After the lines, the visit's restriction (unless
// visitRestriction is false). A database error rolls the line back, is shown under the
// caption and ends the walk.
TemplateLabOutcome ApplyTemplateLabItems(DbSession& db, RequestProcs& procs, const QStringList& lineIds,
                                         const TemplateLabContext& c);
