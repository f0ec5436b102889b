#pragma once
#include <QDate>
#include <QString>

// What the two sources of the registration window (TfrmYs_gh.cpp, its layout, fill and
// confirm; TfrmYs_ghDiagnoses.cpp, its diagnosis panel) share.

// The lowest onset date means "no onset date": shown blank, the doctor must pick one.
inline const QDate ghNoOnset{1900, 1, 1};
