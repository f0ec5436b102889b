#pragma once
#include <QString>
#include <functional>

class DbSession;

// A year of a mid-size hospital's outpatient work, written into a database built from
// db/ for the benchmarks: departments and doctors, the dictionaries the visit reads,
// about 300,000 patients with their accounts and cards, and about 1,000,000
// registrations spread over the 365 days up to today, each with its queue entry and
// diagnosis, most with a prescription of the pharmacy (one line) and a third with a
// request. Today's registrations wait in their queues with their orders not charged;
// the earlier ones were seen, charged and dispensed, each charge on its document
// (SF_BRFY00), and every outpatient deposit holds its payments (SF_BRJFB0) less those
// charges. Every charge line is priced by its item's price list, as a charging desk
// charges: one price at a time, changed at most three times in the year.
//
// Everything is generated on the server (INSERT … SELECT over generate_series) from a
// hash of the row number and the seed, so one seed gives the same rows on every run of
// the same day, whatever the order of the work; the rows do not depend on each other's
// insertion order. Each table is written in the order of the days, as a hospital's is
// (YearData.cpp says why). Later benchmarks add their tables with further steps here.
//
// Key ranges (all generated rows): departments 1001 …, doctors 10001 … (eight a
// department), patients 1 … patients (record numbers "BL" + id), registrations
// GHID00 1 … registrations with GHH000 the id's digits.
struct TYearOptions {
    qint64 seed = 42;
    int patients = 300000;
    int registrations = 1000000;
    int departments = 40;
    int doctorsPerDepartment = 8;
    // Empty the generated tables first; without it a database that already holds
    // patients is refused.
    bool replace = false;
};

// The first department and doctor: the benchmarks log in as them.
inline constexpr int YearFirstDepartment = 1001;
inline constexpr int YearFirstDoctor = 10001;

// Writes the year, one commit a step, on a session that is not autocommit; progress gets
// one line per step. Throws DbError.
void GenerateYear(DbSession& db, const TYearOptions& options, const std::function<void(const QString&)>& progress);
