// Which drugs a patient may take on a prescription page: the list chosen for a cover and a
// page, as a table; and the drug picker searching that list with its key bound.
#include "common/EncounterState.h"
#include "common/WsParams.h"
#include "prescription/DrugLists.h"
#include "prescription/DrugPickerFilter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using DrugListsTest = TestEnvironment;

// The names pair what coverOf puts into the second and third constructor arguments ("0", null or
// real codes) with whether a self-pay key is given. The numeric value shows up in the trace text
// of a failing row, so reordering the names changes those messages but no expectation.
enum class Cover { None, Unknown, SelfPay, UnknownSelfPay, Scheme, SchemeNotCharged };

// None passes the text "0" and Unknown passes null strings for the same two codes. The table
// expects both to end in the uninsured list, and both to end in the insured one as soon as a
// self-pay key is added.
PatientCover coverOf(Cover c)
{
    // The Scheme cover receives this key as well, yet its rows expect 5/51/3 and not 92/921/1: a
    // cover's own scheme codes must win over the self-pay key.
    const InsuranceKey selfPay{QStringLiteral("92"), QStringLiteral("921"), QStringLiteral("1")};
    switch (c) {
    case Cover::None:
        return PatientCover(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"));
    case Cover::Unknown:
        return PatientCover(QStringLiteral("1"), QString(), QString());
    case Cover::SelfPay:
        return PatientCover(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), {}, selfPay);
    case Cover::UnknownSelfPay:
        return PatientCover(QStringLiteral("1"), QString(), QString(), {}, selfPay);
    case Cover::Scheme:
        return PatientCover(QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("51"), {}, selfPay);
    case Cover::SchemeNotCharged:
        return PatientCover(QStringLiteral("11"), QStringLiteral("5"), QStringLiteral("51"));
    }
    return {};
}

struct ListCase {
    Cover cover;
    PageTag tag;
    DrugListScope scope;
    const char* view;
    bool insured;
    // The parts stand in the order keyText joins them, which is not the order of the PatientCover
    // arguments: ("3", "5", "51") is expected back as 5/51/3, with the first argument last.
    const char* key;  // centre/class/fee, "-" none
};

// A narcotic page without insurance expects the same view for both scopes, so the common scope has
// an effect on the Western rows only. SchemeNotCharged has no self-pay key and still expects an
// insured list.
const ListCase kCases[] = {
    {Cover::None, PageTag::Western, DrugListScope::All, "VW_YS_FDMYPSR", false, "-"},
    {Cover::None, PageTag::Herbal, DrugListScope::All, "VW_YS_FDMYPSR", false, "-"},
    {Cover::None, PageTag::Western, DrugListScope::Common, "VW_YS_KSYSCYY", false, "-"},
    {Cover::None, PageTag::Narcotic, DrugListScope::All, "VW_YS_DMYPSR", false, "-"},
    {Cover::None, PageTag::Narcotic, DrugListScope::Common, "VW_YS_DMYPSR", false, "-"},
    {Cover::Unknown, PageTag::Western, DrugListScope::All, "VW_YS_FDMYPSR", false, "-"},
    {Cover::SelfPay, PageTag::Western, DrugListScope::All, "VW_YS_YBFDMYPSR", true, "92/921/1"},
    {Cover::SelfPay, PageTag::Western, DrugListScope::Common, "VW_YS_YBKSYSCYY", true, "92/921/1"},
    {Cover::UnknownSelfPay, PageTag::Narcotic, DrugListScope::All, "VW_YS_YBDMYPSR", true, "92/921/1"},
    {Cover::Scheme, PageTag::Western, DrugListScope::All, "VW_YS_YBFDMYPSR", true, "5/51/3"},
    {Cover::Scheme, PageTag::Herbal, DrugListScope::All, "VW_YS_YBFDMYPSR", true, "5/51/3"},
    {Cover::Scheme, PageTag::Western, DrugListScope::Common, "VW_YS_YBKSYSCYY", true, "5/51/3"},
    {Cover::Scheme, PageTag::Narcotic, DrugListScope::All, "VW_YS_YBDMYPSR", true, "5/51/3"},
    {Cover::SchemeNotCharged, PageTag::Western, DrugListScope::All, "VW_YS_YBFDMYPSR", true, "5/51/11"},
};

// An empty key is written "-" so that it can be compared with the table's text directly; any other
// key is joined with slashes.
std::string keyText(const InsuranceKey& k)
{
    return k.isEmpty() ? std::string("-") : (k.centre + u'/' + k.patientClass + u'/' + k.feeClass).toStdString();
}

std::string trace(const ListCase& c)
{
    return "cover " + std::to_string(int(c.cover)) + " tag " + std::to_string(PageTagNumber(c.tag)) +
           (c.scope == DrugListScope::Common ? " common" : " all");
}

TEST_F(DrugListsTest, TheListOfACoverOnAPage)
{
    for (const ListCase& c : kCases) {
        // EXPECT failures do not stop the loop, so the trace is what tells which row of the table
        // failed.
        SCOPED_TRACE(trace(c));
        const DrugList list = DrugListFor(c.tag, coverOf(c.cover), c.scope);
        EXPECT_EQ(list.view.toStdString(), c.view);
        EXPECT_EQ(list.insured, c.insured);
        EXPECT_EQ(keyText(list.key), c.key);
    }
}

// The picker searches the list of its page and cover, and lets through only the rows of
// the list's key: the key's three codes bound, last before the prescriber's levels' end.
TEST_F(DrugListsTest, ThePickerSearchesThatListWithItsKeyBound)
{
    WsParams.YS_SFXSGXZD = Yn::Yes;
    for (const ListCase& c : kCases) {
        SCOPED_TRACE(trace(c));
        DrugPickerInputs in;
        in.tag = c.tag;
        in.classes = {QStringLiteral("0")};
        in.pharmacy = QStringLiteral("96601");
        // The picker takes the scope as a character, '1' for the common list and '0' for all
        // drugs, while DrugListFor takes the enum.
        in.scope = c.scope == DrugListScope::Common ? u'1' : u'0';
        in.deptId = QStringLiteral("101");
        in.cover = coverOf(c.cover);
        const DrugPickerSource f = DrugPickerFilter(in);
        EXPECT_EQ(f.table.toStdString(), c.view);
        EXPECT_EQ(f.insured, c.insured);
        const bool keyed = f.filter.contains(QStringLiteral("YBZXLB=? AND YBBRLB=? AND FBBH00=?"));
        // This checks both directions: a row with a key must have the clause, and a row marked "-"
        // must not have it.
        EXPECT_EQ(keyed, std::string(c.key) != "-") << f.filter.toStdString();
        if (keyed) {
            // The key is read from the end of the bound values, so the test does not depend on how
            // many values come before it. For 92/921/1 the value at n - 3 is "92" and the one at n
            // - 1 is "1". A condition with a value bound after the key would shift all three.
            const qsizetype n = f.values.size();
            const QString bound = f.values.at(n - 3).toString() + u'/' + f.values.at(n - 2).toString() + u'/' +
                                  f.values.at(n - 1).toString();
            EXPECT_EQ(bound.toStdString(), c.key);
        }
    }
}

}  // namespace
