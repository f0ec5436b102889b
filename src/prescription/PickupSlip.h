#pragma once
#include <QString>

// One row of the pickup slip (TfrmYs_Qyxxxs): a charged prescription of the visit waiting
// in a pharmacy's dispensing queue.
struct PickupRow {
    QString CFLSH0;  // prescription number
    QString FYDLXH;  // queue number
    QString FYCK00;  // the window that hands it out
    QString BRXM00;  // patient
    QString FYYF00;  // pharmacy
    bool operator==(const PickupRow&) const = default;
};
