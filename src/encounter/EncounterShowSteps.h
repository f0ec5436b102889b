#pragma once
#include "encounter/TfrmYS_CFLR.h"

#include <QString>
#include <vector>

// The show of the encounter window as one ordered list. The steps apply the workstation
// parameters to the window's layout, its pages' settings and its state; a later step may
// change what an earlier one set (the panel heights, the sheets shown), so the order is
// the meaning and stays in this one list. They run at every show.
struct ShowStep {
    int number;
    void (*run)(TfrmYS_CFLR& w, TfrmYS_CFLR::Ui& ui);
};
const std::vector<ShowStep>& EncounterShowSteps();

// The host and port the health-information server is tested at: the address without its
// scheme, cut before the first "/" and the first ":" (the port after that ":", else the
// scheme's).
struct HealthServerAddress {
    QString host;
    quint16 port = 80;
};
HealthServerAddress HealthServerOf(const QString& address);
