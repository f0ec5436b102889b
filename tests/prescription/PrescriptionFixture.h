#pragma once
// Stored prescriptions on this executable's database: a western pharmacy (401) and a herbal
// one (402), a drug dictionary of two drugs, the visit 880001/880002 of patient 400001
// (earlier visit) and the visit 880003 of patient 400002, and a frame that records what
// the page rules set on the window. Rows are written on the working connection and rolled
// back after each test; a test whose command commits leaves them to the next SetUp, which
// empties the prescription tables. The suite runs in the one test environment.
#include "common/PageTag.h"
#include "common/EncounterPage.h"
#include "common/WsParams.h"
#include "login/Session.h"
#include "support/DataModuleSuite.h"
#include "support/TestText.h"
#include "support/TestLogin.h"

#include <map>

// The window as the prescription rules see it.
class RecordingFrame : public IEncounterFrame {
public:
    explicit RecordingFrame(DbSession& db) : m_db(db) {}
    VisitContext& Visit() override { return visit; }
    DbSession& Session() override { return m_db; }
    PageTag ActiveTag() const override { return activeTag; }
    bool CommandEnabled(EncounterCommand c) const override
    {
        auto it = enabled.find(c);
        return it != enabled.end() && it->second;
    }
    void SetCommandEnabled(EncounterCommand c, bool on) override { enabled[c] = on; }
    void SetCommandCaption(EncounterCommand c, const QString& caption) override { captions[c] = caption; }
    void SetStatusPanel(int index, const QString& text) override { panels[index] = text; }
    void SetMainStatusText(const QString& text) override { mainStatus = text; }
    void SetButtonState(int mode) override { buttonStates << mode; }
    void SetPageReadOnly(bool readOnly, PageTag tag) override { readOnlyCalls << QStringLiteral("%1:%2").arg(PageTagNumber(tag)).arg(readOnly); }
    bool IsAnyPageEditing() const override { return visit.IsAnyPageEditing(); }
    bool IsEditOnActivePage() const override { return visit.IsEditOnActivePage(activeTag); }
    void ActivateEditedPage() override {}
    void CancelEdit() override {}
    void ShowActivePage() override {}
    void FocusCardNumber() override { ++cardFocus; }
    void ShowPopupMessage(const QString&) override {}

    bool on(EncounterCommand c) const { return CommandEnabled(c); }

    VisitContext visit;
    EncounterWindowState& state = visit.State;
    PageTag activeTag = PageTag::Western;
    std::map<EncounterCommand, bool> enabled;
    std::map<EncounterCommand, QString> captions;
    std::map<int, QString> panels;
    QString mainStatus;
    QList<int> buttonStates;
    QStringList readOnlyCalls;
    int cardFocus = 0;

private:
    DbSession& m_db;
};

class PrescriptionFixture : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        discardRowsAtTheEnd();
        for (const char* t : {"YS_CFMX00", "YS_CFXXB0", "YF_MZCFMX", "YF_MZCF00", "YJ_YWMX00", "YJ_YW0000",
                              "YS_ZQTYS0", "BM_DMZD00"})
            db.exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
        db.exec(QStringLiteral("delete from BM_BMBM00 where BMBH00 in (401, 402)"));
        db.exec(QStringLiteral("delete from BM_YD0000 where YPNM00 in (7001, 7002)"));
        db.commit();
        db.exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (401, '西药房', '2'), (402, '中药房', '3')");
        db.exec("insert into BM_YD0000 (YPNM00, YPMC00, YPGG00, NSBL00) values (7001, '阿莫西林胶囊', '0.25g*24粒', 1), "
                "(7002, '当归', '1g', 10)");
        db.exec("insert into BM_DMZD00 (BZID00, BZBH00, BZMC00) values (11, 'DM01', '癌性疼痛')");
        ResetWsParams();
        frame.visit.ClearEditFlagsAtCreation();
        ClearCurOperYwdh(frame.visit.CurOperYwdh);
        ClearCurGhxx(frame.visit.CurGhxx);
        ClearBrxx(frame.visit.CurBrxx);
        LogInDoctor();
        frame.state.FDoctorId = QStringLiteral("1001");
        openVisit(QStringLiteral("880002"), QStringLiteral("400001"));
    }
    void openVisit(const QString& visit, const QString& patient)
    {
        frame.visit.CurGhxx.GHH000 = visit;
        frame.visit.CurGhxx.GHID00 = DbId::fromText(visit);
        frame.visit.CurBrxx.BRID00 = DbId::fromText(patient);
    }

    // A doctor's header (and, with a state, its pharmacy copy by the given doctor).
    void header(const QString& no, const QString& visit, const QString& patient, const QString& ypdlbh,
                const QString& cfxz00 = QStringLiteral("0"), const QString& pharmacyState = QStringLiteral("0"),
                int pharmacy = 401, int pharmacyDoctor = 1001, const QString& cfzt = QStringLiteral("1"))
    {
        db.exec({"insert into YS_CFXXB0 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, YSGZH0, CZY000, YPDLBH, "
                "CFXZ00, CFZT00, SRRQ00, SRSJ00, CFZJE0, ZYTS00, BZID00, BRDZ00, ZYSFJJ, ZYMRCS, ZYMRJS, ZYDJS0, "
                "ZJZFID, DYCJSL) values (?, ?, ?, ?, ?, '陈明', 1001, 1001, ?, ?, ?, '20240105', '09:30:00', 25, "
                "?, ?, ?, 'Y', 3, 2, 1, null, 300)",
                {no, pharmacy, visit, visit, patient, ypdlbh, cfxz00, cfzt, ypdlbh == QStringLiteral("2") ? 7 : 1,
                 cfxz00 == QStringLiteral("0") ? 0 : 11, cfxz00 == QStringLiteral("0") ? QVariant() : QVariant("鼓楼区")}});
        if (!pharmacyState.isNull())
            db.exec({"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, YSGZH0, YSXM00, YPDLBH, CFXZ00, "
                    "CFZT00) values (?, ?, ?, ?, ?, ?, '李芳', ?, ?, ?)",
                    {no, pharmacy, visit, visit, patient, pharmacyDoctor, ypdlbh, cfxz00, pharmacyState}});
    }
    // A doctor's line (and its pharmacy line when the header has a pharmacy copy).
    void line(int id, const QString& no, int drug, const QString& quantity, const QString& price,
              const QString& group = QStringLiteral("1"), const QString& selfBrought = QStringLiteral("N"))
    {
        db.exec({"insert into YS_CFMX00 (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, ZB0000, "
                "SFZBY0, CSL000, JLDW00, YBLB00, ZJYFID) values (?, ?, ?, (select YPMC00 from BM_YD0000 where "
                "YPNM00 = ?), '规格', ?, ?, '盒', ?, ?, 0.5, 'g', '4', null)",
                {id, no, drug, drug, price, quantity, group, selfBrought}});
    }

    RecordingFrame frame{db};
};
