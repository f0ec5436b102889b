#pragma once
// A visit ready to be written and saved, committed to the database (the save commits, so
// what it reads must be committed too): the western pharmacy 401 of department 101, four
// drugs with their prices, usages and frequencies, two diseases of the ICD dictionary,
// the patient 7400001 王小明 and his waiting registration 740001 (GHID00 7400001) of
// today without a doctor. Rows go in and out through the journal connection around every
// test. The doctor is 1001 张明 of 内科 (101).
//
// Drugs (LSDJ00 the price of one prescription unit; NSBL00 how many of them the pharmacy
// counts as one of its own units):
//   7101 阿莫西林胶囊   粒  0.5208  NSBL00 12 (the pharmacy counts blisters of 12)
//   7102 布洛芬缓释胶囊 粒  0.79    NSBL00 1
//   7103 氨溴索口服溶液 瓶  24      NSBL00 1
//   7104 左氧氟沙星片   片  5.60    NSBL00 1, prescription level 3 (above the doctor's)
#include "WindowVisit.h"
#include "common/EncounterState.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "login/Session.h"
#include "encounter/VisitSave.h"
#include "prescription/PrescriptionLines.h"
#include "prescription/PrescriptionSave.h"
#include "record/DiagnosisLists.h"
#include "support/DataModuleSuite.h"
#include "support/TestText.h"
#include "support/TestLogin.h"
#include "widgets/CachedRowsModel.h"

#include <QDate>

inline constexpr qint64 SaveGhid = 7400001;
inline const char* const SaveGhh = "740001";
inline constexpr qint64 SavePatient = 7400001;

// The visit as a window test opens it: registration 740001 of patient 王小明, 男, born
// 1980-01-01, with the identity number when the test needs one.
inline WindowVisit saveVisit(const QString& idNumber = {})
{
    WindowVisit v(SaveGhid, QString::fromLatin1(SaveGhh), SavePatient, QStringLiteral("王小明"));
    v.sex = QStringLiteral("男");
    v.birth = QStringLiteral("19800101");
    v.idNumber = idNumber;
    return v;
}

// The frame of a save without a window.
class HeadlessSaveHost : public IVisitSaveHost {
public:
    SaveVisitValues SaveVisit() override { return visit; }
    bool IsEditOnActivePage() override { return editOnActivePage; }
    void ActivateEditedPage() override { log << QStringLiteral("ActivateEditedPage"); }
    std::vector<IVisitSavePart*> SaveParts() override { return parts; }
    bool SaveDeskRegistration() override { return true; }
    void CarryOverLastDiagnoses() override {}
    void VisitStateSaved(const SaveVisitValues&, bool doctor, bool state) override
    {
        log << QStringLiteral("VisitStateSaved(%1,%2)").arg(doctor).arg(state);
    }
    void AfterSave(PageTag tag) override { log << QStringLiteral("AfterSave(%1)").arg(PageTagNumber(tag)); }
    void SaveFollowUps(PageTag tag) override { log << QStringLiteral("SaveFollowUps(%1)").arg(PageTagNumber(tag)); }
    void FinalStep() override { log << QStringLiteral("FinalStep"); }

    SaveVisitValues visit;
    bool editOnActivePage = true;
    std::vector<IVisitSavePart*> parts;
    QStringList log;
};

// The rows of the visit to be saved, committed through an autocommit session; and away.
inline void CleanSaveVisitRows(DbSession& journal)
{
    for (const char* sql :
         {"delete from YF_MZCFMX where CFLSH0 in (select CFLSH0 from YS_CFXXB0 where GHID00 = 7400001)",
          "delete from YF_MZCF00 where GHID00 = 7400001",
          "delete from YS_CFMX00 where CFLSH0 in (select CFLSH0 from YS_CFXXB0 where GHID00 = 7400001)",
          "delete from YS_CFXXB0 where GHID00 = 7400001", "delete from YS_BRZDXX where GHID00 = 7400001",
          "delete from SF_BRXXB0 where GHID00 = 7400001", "delete from BM_BRXXB0 where BRID00 = 7400001",
          "delete from XT_ICD900 where ICD900 in ('J06.900', 'J20.900')",
          "delete from YF_YPKCXX where YPNM00 between 7101 and 7104",
          "delete from XT_YFFWFX where SLBMBH = 101 and YFBMBH = 401",
          "delete from BM_YD0000 where YPNM00 between 7101 and 7104", "delete from BM_PC0000 where PCID00 = 'TID'",
          "delete from BM_YPYF00 where YFID00 = '1'", "delete from BM_BMBM00 where BMBH00 in (401, 101)"})
        journal.exec(QString::fromLatin1(sql));
}

inline void InsertSaveVisitRows(DbSession& journal)
{
    CleanSaveVisitRows(journal);
    auto commit = [&journal](const char* sql, const QVariantList& values = {}) {
        journal.exec({QString::fromUtf8(sql), values});
    };
    // Other suites of this executable leave lines with ids of their own: the save's ids
    // start above them.
    commit("select setval('SQ_YS_CFMX00_CFID00', (select coalesce(max(CFID00), 0)::bigint + 1 from YS_CFMX00))");
    commit("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (401, '西药房', '2'), (101, '内科', '1')");
    commit("insert into XT_YFFWFX (SLBMBH, YFBMBH, YPDLBH, MRBZ00) values (101, 401, '0', '1')");
    commit("insert into BM_YPYF00 (YFID00, YPYFMC, PYSM00, WBSM00) values ('1', '口服', 'kf', 'kf')");
    commit("insert into BM_PC0000 (PCID00, PCMC00, ZQCS00, ZQCD00, ZQDW00, BH0000, PYSM00, ORDER0) values "
           "('TID', '每日三次', 3, 1, '天', 'TID', 'mrsc', 1)");
    commit("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, JLDW00, MZFYDW, KCDW00, NSBL00, ZDXL00, "
           "CFJB00, M2J000, K2J000, LSJ000, PYSM00) values "
           "(7101, 'T01', '阿莫西林胶囊', '0.25g*24粒', '0', 'g', '粒', '盒', 12, 1, 0, 0.25, 6, 12.5, 'amxljn'), "
           "(7102, 'T02', '布洛芬缓释胶囊', '0.3g*20粒', '0', 'g', '粒', '盒', 1, 0.6, 0, 0.3, 6, 15.8, 'blfhsjn'), "
           "(7103, 'T03', '氨溴索口服溶液', '100ml', '0', 'ml', '瓶', '瓶', 1, 30, 0, 100, 100, 24, 'axskfry'), "
           "(7104, 'T04', '左氧氟沙星片', '0.5g*4片', '0', 'g', '片', '盒', 1, 0.75, 3, 0.5, 2, 22.4, 'zyfsxp')");
    commit("insert into YF_YPKCXX (YFBMBH, YPNM00, SJKCSL) values (401, 7101, 120), (401, 7102, 120), "
           "(401, 7103, 1000), (401, 7104, 40)");
    commit("insert into XT_ICD900 (ICD900, JBMC00, PYSM00, SFCRB0) values "
           "('J06.900', '急性上呼吸道感染', 'jxshxdgr', '0'), ('J20.900', '急性支气管炎', 'jxzqgy', '0')");
    commit("insert into BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, BRZJBH) values "
           "(?, 'R7400001', '王小明', '男', '19800101', '1', '110101198001010011')",
           {SavePatient});
    commit("insert into SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHSJ00, GHKS00, JZKS00, JZYS00, "
           "GHLBMC, XM0000) values (?, ?, ?, '1', to_char(localtimestamp,'YYYYMMDD'), '08:00:00', 101, 101, 0, "
           "'普通', '王小明')",
           {SaveGhid, QString::fromLatin1(SaveGhh), SavePatient});
}

class SaveFixture : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        InsertSaveVisitRows(journal);
        ResetWsParams();
        // The amount question comes at the hospital's limit (with none, every save asks).
        WsParams.YS_CFXXB0_DCFXE = 1000;
        LogInDoctor();

        host.visit.GHID00 = DbId(SaveGhid);
        host.visit.GHH000 = QString::fromLatin1(SaveGhh);
        host.visit.GHLBMC = QStringLiteral("普通");
        host.visit.JZYS00 = QStringLiteral("0");
        host.visit.BRID00 = DbId(SavePatient);
        host.visit.BRXM00 = QStringLiteral("王小明");
        host.visit.BRXB00 = QStringLiteral("男");
        host.visit.BRCSRQ = QStringLiteral("19800101");
        host.visit.FBBH00 = QStringLiteral("1");
        host.visit.BRZJBH = QStringLiteral("110101198001010011");
        host.visit.doctorId = QStringLiteral("1001");
        host.visit.deptId = QStringLiteral("101");
        host.visit.homeDeptId = QStringLiteral("101");
        host.visit.empName = QStringLiteral("张明");
        host.visit.activeTag = PageTag::Western;
        host.visit.windowCaption = QStringLiteral("门诊病人就诊");

        host.editOnActivePage = true;
        host.log.clear();
        prescriptionNo.clear();
        westernFlag = 0;
        recordFlag = 0;
        while (lines.rowCount() > 0)
            lines.deleteRow(0);
        lines.commitUpdates();
        diagnoses.Clear();
        diagnoses.SetEditing(false);
        draft.currentRow = -1;
        draft.header = PrescriptionHeader();
        draft.header.YFBMBH = QStringLiteral("401");
        draft.header.YPDLBH = QStringLiteral("0");
        draft.pharmacyName = QStringLiteral("西药房");
        draft.levels.CFJB00 = QStringLiteral("2");
        diagnoses.SetWriter({QStringLiteral("1001"), QStringLiteral("张明"), QStringLiteral("101"), DbId(SaveGhid),
                             QString::fromLatin1(SaveGhh)});
        host.parts = {&prescriptionPart, &diagnosisPart, &derivedPart};
    }
    void TearDown() override
    {
        DataModuleSuite::TearDown();
        clean();
    }
    void clean() { CleanSaveVisitRows(journal); }

public:
    // The helpers and the page's state, also for the cases of a table.
    void commit(const char* sql, const QVariantList& values = {}) { journal.exec({QString::fromUtf8(sql), values}); }
    QString one(const QString& sql, const QVariantList& values = {})
    {
        return journal.scalar({sql, values}).toString().trimmed();
    }

    // A new western prescription with its number on the page.
    void startNew(const QString& number = QStringLiteral("0000007701"))
    {
        prescriptionNo = number;
        westernFlag = 2;
        diagnoses.SetEditing(true);
    }
    int line(int drug, const char* name, const char* dose, const char* total, const char* price,
             const char* group = "")
    {
        const int r = lines.AppendLine(false);
        lines.setValue(r, QStringLiteral("YPNM00"), drug);
        lines.setValue(r, QStringLiteral("YPMC00"), QString::fromUtf8(name));
        lines.setValue(r, QStringLiteral("YPGG00"), QStringLiteral("规格"));
        lines.setValue(r, QStringLiteral("CSL000"), QString::fromLatin1(dose));
        lines.setValue(r, QStringLiteral("JLDW00"), QStringLiteral("g"));
        lines.SetUsage(r, QStringLiteral("1"), QStringLiteral("口服"));
        lines.SetFrequency(r, QStringLiteral("TID"), QStringLiteral("每日三次"), QStringLiteral("天"), 3);
        lines.setValue(r, QStringLiteral("YYSJ00"), 5);
        lines.UpdateExecutions(r);
        lines.setValue(r, QStringLiteral("YPZSL0"), QString::fromLatin1(total));
        lines.setValue(r, QStringLiteral("CFDW00"), QStringLiteral("粒"));
        lines.setValue(r, QStringLiteral("LSDJ00"), QString::fromLatin1(price));
        lines.setValue(r, QStringLiteral("ZB0000"), QString::fromLatin1(group));
        lines.setValue(r, QStringLiteral("YBLB00"), QStringLiteral("4"));
        return r;
    }
    int diagnosis(const char* icd, const char* name, const char* category)
    {
        const int r = diagnoses.AppendWestern();
        diagnoses.Western().setValue(r, QStringLiteral("ICD900"), QString::fromLatin1(icd));
        diagnoses.Western().setValue(r, QStringLiteral("ZDMC00"), QString::fromUtf8(name));
        diagnoses.Western().setValue(r, QStringLiteral("ZZDBZ0"), QString::fromLatin1(category));
        return r;
    }
    // Three lines and two diagnoses, the main one first.
    void writeVisit()
    {
        startNew();
        line(7101, "阿莫西林胶囊", "0.5", "30", "0.5208", "1");
        line(7102, "布洛芬缓释胶囊", "0.3", "20", "0.79", "1");
        line(7103, "氨溴索口服溶液", "10", "1", "24");
        diagnosis("J06.900", "急性上呼吸道感染", "3");
        diagnosis("J20.900", "急性支气管炎", "4");
    }
    bool save()
    {
        VisitSave s(db, host);
        return s.TBtnSaveClick();
    }
    // What the visit has in the database: header, lines, pharmacy header and lines, diagnoses.
    QString written()
    {
        return QStringLiteral("%1/%2/%3/%4/%5")
            .arg(one("select count(*) from YS_CFXXB0 where GHID00=?", {SaveGhid}))
            .arg(one("select count(*) from YS_CFMX00 m join YS_CFXXB0 h on h.CFLSH0=m.CFLSH0 where h.GHID00=?", {SaveGhid}))
            .arg(one("select count(*) from YF_MZCF00 where GHID00=?", {SaveGhid}))
            .arg(one("select count(*) from YF_MZCFMX m join YF_MZCF00 h on h.CFLSH0=m.CFLSH0 where h.GHID00=?", {SaveGhid}))
            .arg(one("select count(*) from YS_BRZDXX where GHID00=?", {SaveGhid}));
    }
    QString visitState() { return one("select THBZ00||'/'||JZYS00 from SF_BRXXB0 where GHID00=?", {SaveGhid}); }

    DbSession& journal = module.Journal;
    HeadlessSaveHost host;
    QString prescriptionNo;
    int westernFlag = 0;
    int recordFlag = 0;
    PrescriptionLinesModel lines;
    PrescriptionDraft draft{PageTag::Western, prescriptionNo, westernFlag, lines};
    PrescriptionSavePart prescriptionPart{draft};
    DerivedRequestsPart derivedPart;
    DiagnosisLists diagnoses{WsParams};
    DiagnosisSavePart diagnosisPart{diagnoses, [this] { return recordFlag; }};
};
