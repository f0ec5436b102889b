// The onset date check the registration window and the record's save share: a table of
// what was given, whether it is required, and the refusal with its words.
#include "common/OnsetDate.h"

#include <gtest/gtest.h>

namespace {

TEST(OnsetDate, RefusalsByWhatWasGivenAndWhetherItIsRequired)
{
    const QString today = QStringLiteral("20261218");
    const struct {
        const char* digits;
        bool isDate;
        bool required;
        bool laterRefusedAlways;
        OnsetRefusal refusal;
        const char* text;
    } cases[] = {
        {"", true, false, false, OnsetRefusal::None, ""},
        {"", true, true, false, OnsetRefusal::Missing, "请选择发病日期!"},
        {"", false, true, true, OnsetRefusal::Missing, "请选择发病日期!"},
        {"20261218", true, true, false, OnsetRefusal::None, ""},
        {"20261219", true, true, false, OnsetRefusal::AfterToday, "发病日期不能大于今天!"},
        // the record refuses a later date only where a date is required; the registration always
        {"20261219", true, false, false, OnsetRefusal::None, ""},
        {"20261219", true, false, true, OnsetRefusal::AfterToday, "发病日期不能大于今天!"},
        // compared as digits: a later impossible date is refused as later first
        {"20261341", false, true, false, OnsetRefusal::AfterToday, "发病日期不能大于今天!"},
        {"20260231", false, true, false, OnsetRefusal::NotADate, "选择的发病日期非有效日期!"},
        {"20260231", false, false, true, OnsetRefusal::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.digits) + (c.required ? " required" : "") + (c.laterRefusedAlways ? " always" : ""));
        OnsetInput in;
        in.digits = QString::fromLatin1(c.digits);
        in.isDate = c.isDate;
        in.required = c.required;
        in.laterRefusedAlways = c.laterRefusedAlways;
        const OnsetRefusal r = CheckOnsetDate(in, today);
        EXPECT_EQ(r, c.refusal);
        EXPECT_EQ(OnsetRefusalText(r).toStdString(), c.text);
    }
}

}  // namespace
