#pragma once

#include <QHashFunctions>
#include <iosfwd>

// The tag of a tab sheet of the page control PgConCF; the tag of the active sheet selects
// the topic everywhere. No sheet has tag 9.
enum class PageTag : int {
    All = -1,      // "every page" where an operation takes a tag
    Record = 0,    // tsJBXX   record and diagnoses
    Western = 1,   // tsXYCF   western and patent prescription
    Herbal = 2,    // tsCYCF   herbal prescription
    Narcotic = 3,  // tsDMCF   narcotic and psychotropic prescription
    Exam = 4,      // tsJCXM   exam, operation and treatment requests
    Lab = 5,       // tsJYXM   lab requests, older entry page
    Other = 6,     // tsQTXM   other requests
    Summary = 7,   // tsJZHZ   summary of the visit
    LabLN = 8,     // tsJYXMLN lab requests, newer entry page
    ExamLN = 10,   // tsJCXMLN exam requests, newer entry page
};
// The number of a tag, as the sheets' designed tags and the stored rows carry it.
constexpr int PageTagNumber(PageTag tag)
{
    return static_cast<int>(tag);
}
inline size_t qHash(PageTag tag, size_t seed = 0) noexcept
{
    return qHash(PageTagNumber(tag), seed);
}
// The tag's name and number ("Western(1)"), for messages of tests and traces.
std::ostream& operator<<(std::ostream& out, PageTag tag);
