#pragma once
#include <QString>
#include <optional>

// The kind of a diagnosis row, as the row stores it in ZZDBZ0: the stored codes are named
// here only; rules compare kinds and write the code a kind gives.

// A TCM row is a disease ("1") or a syndrome ("2").
enum class TcmCategory { Disease, Syndrome };

inline QString TcmCategoryCode(TcmCategory c)
{
    return c == TcmCategory::Syndrome ? QStringLiteral("2") : QStringLiteral("1");
}

// The kind of a stored code (trimmed); none for any other code.
inline std::optional<TcmCategory> TcmCategoryOf(const QString& code)
{
    const QString c = code.trimmed();
    if (c == QLatin1String("1"))
        return TcmCategory::Disease;
    if (c == QLatin1String("2"))
        return TcmCategory::Syndrome;
    return std::nullopt;
}

// The kind a hospital's TCM diagnoses start with: the syndrome where it puts the syndrome
// first (setting YS_ZYJBZDLBSFMRWZH "Y"), else the disease.
inline TcmCategory FirstTcmCategory(bool syndromeFirst)
{
    return syndromeFirst ? TcmCategory::Syndrome : TcmCategory::Disease;
}

inline TcmCategory OtherTcmCategory(TcmCategory c)
{
    return c == TcmCategory::Disease ? TcmCategory::Syndrome : TcmCategory::Disease;
}

// A western row's kind: the main diagnosis ("3"), another ("4"), a subordinate one ("5").
enum class WesternDiagnosisKind { Main, Other, Subordinate };

inline QString WesternDiagnosisCode(WesternDiagnosisKind k)
{
    switch (k) {
    case WesternDiagnosisKind::Main:
        return QStringLiteral("3");
    case WesternDiagnosisKind::Other:
        return QStringLiteral("4");
    case WesternDiagnosisKind::Subordinate:
        return QStringLiteral("5");
    }
    return QStringLiteral("3");
}

inline bool IsWesternMainCode(const QString& code)
{
    return code.trimmed() == QLatin1String("3");
}
