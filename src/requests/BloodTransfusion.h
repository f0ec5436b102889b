#pragma once
#include "db/DbId.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class DbSession;

// The blood transfusion requests of an outpatient visit, kept in the blood bank's shared
// tables (XK_SXSQ00, its results XK_SQDJG0, the blood bank's patient XK_BRXX00) and, by
// the system parameters, announced to the blood bank through its library (CallZfxkSjcz)
// at save and delete or at send. Each step is one unit of work: the library's refusal
// rolls it back, so that the tables and the blood bank stay in step.

// The parameters read when the window shows.
struct TransfusionSettings {
    QString link = QStringLiteral("N");                // YS_SXSQXKJK: "TO_ZFXK" passes requests on
    QString linkMode = QStringLiteral("0");            // YS_ZFSXJKFS: "0" at save and delete, "1" at send
    QString reportRegistration = QStringLiteral("0");  // XK_SXSQBGDJ
    QString bloodBankDept = QStringLiteral("0");       // XK_XKBMBH
    QString autoRead = QStringLiteral("N");            // XK_SFZDJYJG: results read from the laboratory
    static TransfusionSettings Read();
    bool linked() const { return link.trimmed() == QLatin1String("TO_ZFXK"); }
    bool atSave() const { return linked() && linkMode.trimmed() == QLatin1String("0"); }
    bool atSend() const { return linked() && linkMode.trimmed() == QLatin1String("1"); }
    // The refusal of the window's show, or empty.
    QString Refusal() const;
};

// The recipient of the visit (VW_MZ_XKBRXX).
struct TransfusionPatient {
    QString XM0000, XB0000, NL0000, MRN000, KSMC00, ZYH000, SXZSD0, LCZDMC, CHYS00, SCS000, CSRQ00;
    DbId BRID00;
};

// A request as the window edits it: its boxes and, for a request read back, the stored
// values the blood bank is told on delete and send.
struct TransfusionRequest {
    QString SQDH00 = QStringLiteral("-1");  // "-1" until saved
    DbId ZYID00, BRID00;
    QString SQZT00 = QStringLiteral("0");
    QString BRXM00, XB0000, NL0000, CSRQ00, MRN000, ZYH000, KSMC00, BQMC00, CH0000;
    QString SXZSD0;  // residence "本市"/"外埠"
    QString SFJWSX;  // past transfusions: "0" 无, "1" 有, empty when none chosen
    QString LCZDMC, CHYS00, SCS000;
    QString SXMD00, SXCF00, SXSL00, SXDW00, SXSZ00;
    QString SQYSBH, SQYSXM, SHYSXM, CXRXM0;
    QString YJSXRQ, YJSRSJ;                  // planned date "yyyymmdd", time "HH:MM:SS"
    QString SQRQ00, SQSJ00, CYRQ00, LRRQ00;  // as stored
    int readbz = 0;
};

// One result line of a request.
struct TransfusionResult {
    QString JYXMMC, JYXMBH, JYJG00, BGXMID, JYXMID;
};

class TransfusionRequests {
public:
    using Bridge = std::function<QString(const QStringList&)>;
    TransfusionRequests(DbSession& db, TransfusionSettings settings, Bridge bridge = {});

    const TransfusionSettings& Settings() const { return m_settings; }
    TransfusionPatient Patient(DbId visit);
    // The patient's requests of the date range ("yyyymmdd"), by number.
    std::vector<TransfusionRequest> List(const QString& from, const QString& to, DbId patient);
    TransfusionRequest Read(const QString& number);
    // The result lines of a request: stored, or read from the laboratory when results are
    // read automatically and none were recorded yet.
    std::vector<TransfusionResult> Results(const TransfusionRequest& request);
    // The laboratory's latest results of the visit for every item of the report registration.
    std::vector<TransfusionResult> LabResults(DbId visit);

    // The first missing box of a save: its message and the box's name, or empty.
    struct Missing {
        QString message, box;
    };
    static Missing SaveCheck(const TransfusionRequest& r);

    // Save in one unit of work: the blood bank's patient, the request (a new number when
    // adding), its results when they were edited (results non-null), the library at save
    // with link mode "0" (operation "0" new, "1" modified), commit. Shows its failures;
    // the number saved, or empty when nothing was stored.
    QString Save(const TransfusionRequest& r, bool adding, const std::vector<TransfusionResult>* results, int loginDept,
                 const QString& empName, const QString& caption);
    // "删除": only state "0" ("此申请单已经发送到输血科了,不能删除!"); "确定删除?"; the library
    // (operation "2") with link mode "0"; the row deleted; commit. True when deleted.
    bool Delete(const QString& number, int loginDept, const QString& caption);
    // "发送": a request in state "0" becomes "1", with link mode "1" after the library's
    // "TRUE" (operation "0"); "发送成功！,请让患者 签订<输血治疗同意书>!". True when sent.
    bool Send(const QString& number, int loginDept, const QString& caption);

    // The 23 arguments of the library for a request and an operation ("0" new at save and
    // send, "1" modified, "2" delete); atSave: the boxes' values of a save.
    static QStringList BridgeArgs(const TransfusionRequest& r, const QString& operation, int loginDept, bool atSave,
                                  const QString& now);

private:
    QString callBridge(const QStringList& args);

    DbSession& m_db;
    TransfusionSettings m_settings;
    Bridge m_bridge;
};
