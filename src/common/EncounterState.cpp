/*
 * Answers small lookups for the encounter window. Tag names, the sheet list and mode texts come
 * from values fixed in the code, and EncounterSheetOf searches that same sheet list; the
 * prescription kinds of a doctor are the one answer read from the database.
 */
#include "common/EncounterState.h"

#include <ostream>
#include "db/DbSession.h"
#include "db/SqlRoutines.h"

std::ostream& operator<<(std::ostream& out, PageTag tag)
{
    // Stays for a value outside the enumerators, so such a tag still prints, as "?" with its
    // number.
    const char* name = "?";
    switch (tag) {
    case PageTag::All:
        name = "All";
        break;
    case PageTag::Record:
        name = "Record";
        break;
    case PageTag::Western:
        name = "Western";
        break;
    case PageTag::Herbal:
        name = "Herbal";
        break;
    case PageTag::Narcotic:
        name = "Narcotic";
        break;
    case PageTag::Exam:
        name = "Exam";
        break;
    case PageTag::Lab:
        name = "Lab";
        break;
    case PageTag::Other:
        name = "Other";
        break;
    case PageTag::Summary:
        name = "Summary";
        break;
    case PageTag::LabLN:
        name = "LabLN";
        break;
    case PageTag::ExamLN:
        name = "ExamLN";
        break;
    }
    return out << name << '(' << PageTagNumber(tag) << ')';
}

const std::vector<EncounterSheet>& EncounterSheets()
{
    // Built on the first call and kept until the program ends, so the pointers EncounterSheetOf
    // hands out into it stay valid.
    static const std::vector<EncounterSheet> sheets{
        {PageTag::Record, "tsJBXX", "病 历(&1)"},
        {PageTag::Western, "tsXYCF", "西成药(&2)"},
        {PageTag::Herbal, "tsCYCF", "中 药(&3) "},
        {PageTag::Narcotic, "tsDMCF", "毒 麻(&4)"},
        {PageTag::Lab, "tsJYXM", "检 验(&5)"},
        {PageTag::LabLN, "tsJYXMLN", "检 验(&5)"},
        {PageTag::Exam, "tsJCXM", "检查手术治疗等(&6) "},
        {PageTag::ExamLN, "tsJCXMLN", "检查(&6) "},
        {PageTag::Other, "tsQTXM", "检查手术治疗等(&6) "},
        {PageTag::Summary, "tsJZHZ", "汇 总(&7)"},
    };
    return sheets;
}

const EncounterSheet* EncounterSheetOf(PageTag tag)
{
    for (const EncounterSheet& s : EncounterSheets())
        if (s.tag == tag)
            return &s;
    // PageTag::All ends here, as no row of the table carries it; a caller has to test for null.
    return nullptr;
}

QString EncounterWindowState::ModeText(int mode)
{
    // A number other than Add or Modify reads as browsing.
    switch (mode) {
    case OperMode::Add:
        return QStringLiteral("增加");
    case OperMode::Modify:
        return QStringLiteral("修改");
    default:
        return QStringLiteral("浏览");
    }
}

QString AllowedPrescriptionKinds(DbSession& db, const QString& doctorId)
{
    auto q = db.exec({QStringLiteral("select MZCFLB from BM_YGBM00 where YGBH00=?"), {NumberOrNull(doctorId)}});
    if (!q.next())
        return QStringLiteral("012");
    // The "012" fallback depends on the row alone: the text of a row found is returned as it
    // stands.
    return q.value(0).toString();
}
