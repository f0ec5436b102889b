#pragma once
// What the save and soak benches write as a doctor would: drugs of the western pharmacy
// 2001 and their lines as the western page fills them.

#include "db/DataModule.h"
#include "prescription/PrescriptionLines.h"
#include "prescription/PrescriptionSave.h"

#include <QString>
#include <vector>

struct BenchDrug {
    QString ypnm, name, strength, unit, doseUnit, content, price;
};

// Up to 200 western drugs the pharmacy 2001 keeps, with their retail price per dose unit.
inline std::vector<BenchDrug> LoadBenchDrugs(DbSession& db)
{
    std::vector<BenchDrug> drugs;
    auto q = db.exec(QStringLiteral("select d.YPNM00, d.YPMC00, d.YPGG00, d.MZFYDW, d.JLDW00, d.M2J000,"
                                    " round(d.LSJ000 / d.K2J000 * d.M2J000, 4) from BM_YD0000 d"
                                    " join YF_YPKCXX k on k.YPNM00 = d.YPNM00 and k.YFBMBH = 2001"
                                    " where d.LBBH00 = '0' order by d.YPNM00 limit 200"));
    while (q.next())
        drugs.push_back({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5), q.text(6)});
    return drugs;
}

// One line of the drug: by mouth, three times a day for five days, fifteen in all.
inline void AppendBenchDrugLine(PrescriptionLinesModel& lines, const BenchDrug& d)
{
    const int r = lines.AppendLine(false);
    lines.setValue(r, QStringLiteral("YPNM00"), d.ypnm);
    lines.setValue(r, QStringLiteral("YPMC00"), d.name);
    lines.setValue(r, QStringLiteral("YPGG00"), d.strength);
    lines.setValue(r, QStringLiteral("CFDW00"), d.unit);
    lines.setValue(r, QStringLiteral("JLDW00"), d.doseUnit);
    lines.setValue(r, QStringLiteral("ZHL000"), d.content);
    lines.setValue(r, QStringLiteral("LSDJ00"), d.price);
    lines.setValue(r, QStringLiteral("CSL000"), d.content);
    lines.SetUsage(r, QStringLiteral("1"), QStringLiteral("口服"));
    lines.SetFrequency(r, QStringLiteral("TID"), QStringLiteral("每日三次"), QStringLiteral("天"), 3);
    lines.setValue(r, QStringLiteral("YYSJ00"), 5);
    lines.UpdateExecutions(r);
    lines.setValue(r, QStringLiteral("YPZSL0"), 15);
    lines.setValue(r, QStringLiteral("YBLB00"), QStringLiteral("4"));
}

// The head of a western prescription of the pharmacy 2001 as the western page opens it.
inline void SetBenchWesternHeader(PrescriptionDraft& draft)
{
    draft.header.YFBMBH = QStringLiteral("2001");
    draft.header.YPDLBH = QStringLiteral("0");
    draft.levels.CFJB00 = QStringLiteral("9");
}
