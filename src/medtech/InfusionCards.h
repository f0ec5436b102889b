#pragma once
#include <QString>
#include <QStringList>
#include <vector>

class DbSession;

// The executing department's infusion cards ("加药单"): one card per daily use of a drug
// group of a prescription, three cards across in blocks of 21 text lines for the slip
// printer.

// One drug group of the cards (a row of VW_YJ_SYKP00 grouped) with its drugs.
struct InfusionGroup {
    QString ZB0000;  // prescription number, "-", group
    int CS0000 = 1;  // cards: the highest uses a day
    QString GHH000, XM0000;
    QString QSSJ00;  // "YYYY-MM-DDHH24:MI:SS"
    struct Drug {
        QString YPMC00;  // name, dose and unit
        QString YYZF00;  // the instruction (10 columns at most)
    };
    std::vector<Drug> drugs;
};

// "2026-12-14  9AM": the date and the hour of a start time, 12 being "12AM".
QString InfusionTimeText(const QString& qssj00);

// The card lines of the groups, in order (the numbering restarts with each patient).
QStringList LayoutInfusionCards(const std::vector<InfusionGroup>& groups);

// The groups of the requests numbered (bound as one array) that the department executes,
// each with its drugs, as the cards are laid out.
std::vector<InfusionGroup> ReadInfusionGroups(DbSession& db, const QStringList& numbers, int dept);
