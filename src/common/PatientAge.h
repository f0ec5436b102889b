#pragma once
#include <QDate>
#include <QString>

// The arithmetic of the age dialog "病人年龄修改": the age shown for a birth date, the birth
// date for an age typed, and what the age edits accept while the doctor types.

struct PatientAge {
    int years = 0;
    int months = 0;
    bool operator==(const PatientAge&) const = default;
};

// The whole months from the birth date to today, as the dialog counts them (the days
// between divided by the average month of 30.4375 days, truncated), in years and months.
// A birth date after today gives 0 and 0.
PatientAge AgeFromBirthDate(const QDate& birth, const QDate& today);

// The birth date for an age of years and months on today: today's month moved back by
// years × 12 + months, on the old birth date's day of the month, clipped to the length of
// the month reached (the 31st becomes the 30th, the 29th February of a common year the
// 28th). Negative parts count as 0.
QDate BirthDateFromAge(const QDate& oldBirth, int years, int months, const QDate& today);

// The refusal for a digit typed into the years (months false) or months edit whose
// trimmed text is current, nothing selected: "输入后年龄过大,请重新确认!" when the years
// would reach 122, "输入后月份过大,请重新确认!" when the months would reach 13; empty
// when the digit may go in (an empty edit takes any digit; a selection it replaces is
// the caller's to allow).
QString AgeDigitRefusal(const QString& current, QChar digit, bool months);

// The refusal of the dialog's confirm: "出生日期不能超过当前日期，请修改!" for a birth date
// after today (whole days), "请选择病人的性别！" without a sex; empty when it may be written.
// focusDate tells which of the two controls takes the focus.
QString AgeConfirmRefusal(const QDate& birth, const QDate& today, const QString& sex, bool* focusDate = nullptr);
