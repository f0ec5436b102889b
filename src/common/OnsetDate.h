#pragma once
#include <QString>

// The onset date of a visit's illness as the registration window and the record's save
// take it: one check and the words of its refusals. Dates are compared as "YYYYMMDD"
// digit texts against the server's today.
enum class OnsetRefusal { None, Missing, AfterToday, NotADate };

struct OnsetInput {
    QString digits;         // the date given as "YYYYMMDD"; empty: none given
    bool isDate = true;     // false: what was typed is no date (month 13, half written)
    bool required = false;  // the hospital requires an onset date here
    // A date after today is refused even where no date is required (the registration
    // window); else only where one is.
    bool laterRefusedAlways = false;
};

// In this order: a required date missing, a date after today, a typed text that is no date.
OnsetRefusal CheckOnsetDate(const OnsetInput& in, const QString& todayYmd);
// The words shown for a refusal; empty for None.
QString OnsetRefusalText(OnsetRefusal r);
