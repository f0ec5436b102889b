// The kinds of diagnosis rows and the codes the rows store for them, both ways.
#include "common/DiagnosisKinds.h"

#include <gtest/gtest.h>

namespace {

TEST(DiagnosisKinds, TcmCategoriesAndTheirStoredCodes)
{
    // Blanks around a stored code are ignored, so " 2 " is read as Syndrome, but the rest must
    // match in full: "12" gives no category although it begins with a valid code.
    const struct {
        const char* code;
        std::optional<TcmCategory> kind;
    } cases[] = {
        {"1", TcmCategory::Disease}, {" 2 ", TcmCategory::Syndrome}, {"3", std::nullopt},
        {"", std::nullopt},          {"12", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(TcmCategoryOf(QString::fromLatin1(c.code)), c.kind);
        if (c.kind) {
            // The way back writes the code without blanks, so the input is trimmed before
            // comparing: " 2 " is stored again as "2".
            EXPECT_EQ(TcmCategoryCode(*c.kind).toStdString(), QString::fromLatin1(c.code).trimmed().toStdString());
        }
    }
    EXPECT_EQ(FirstTcmCategory(true), TcmCategory::Syndrome);
    EXPECT_EQ(FirstTcmCategory(false), TcmCategory::Disease);
    EXPECT_EQ(OtherTcmCategory(TcmCategory::Syndrome), TcmCategory::Disease);
    EXPECT_EQ(OtherTcmCategory(TcmCategory::Disease), TcmCategory::Syndrome);
}

TEST(DiagnosisKinds, WesternKindsAndTheMainCode)
{
    EXPECT_EQ(WesternDiagnosisCode(WesternDiagnosisKind::Main).toStdString(), "3");
    EXPECT_EQ(WesternDiagnosisCode(WesternDiagnosisKind::Other).toStdString(), "4");
    EXPECT_EQ(WesternDiagnosisCode(WesternDiagnosisKind::Subordinate).toStdString(), "5");
    // The trailing blank is deliberate, since a stored code may come padded and must still be
    // recognised as the main one.
    EXPECT_TRUE(IsWesternMainCode(QStringLiteral("3 ")));
    EXPECT_FALSE(IsWesternMainCode(QStringLiteral("4")));
}

}  // namespace
