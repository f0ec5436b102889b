/*
 * Opens, readies and closes the program's database sessions and declares the stored procedures its
 * windows share. OpenWorking connects DBHis and Journal side by side, closes the one that
 * succeeded if the other fails, then hands the same parameters to UseReportParams, which readies
 * Report without connecting it. UseReportService belongs after OpenWorking, because it starts from
 * the parameters DBHis holds. ReportSession reaches Report through the global frmDB.
 */
#include "db/DataModule.h"

#include <exception>
#include <thread>

// The constructor does not set this pointer; whoever creates the module assigns it, and the
// destructor clears it.
TfrmDB* frmDB = nullptr;

namespace {
using P = TStoredProc;
}

// Each component gets its own name, then the name of the database routine, and the two can differ:
// SP_YJ_YWCX calls SP_YS_YJYWCX. The parameter lists give name, direction and type; an InOut entry
// such as PBRID00 carries a value in and brings one back. A change to a routine's parameters in
// the database has to be repeated here.
TfrmDB::TfrmDB()
    : DBHis(QStringLiteral("His_DB")), Database1(QStringLiteral("Login"), true),
      Journal(QStringLiteral("His_DB_Journal"), true), Report(QStringLiteral("His_DB_Report"), true),
      SP_GetPYWB(QStringLiteral("SP_GetPYWB"), "SP_YK_GETPYWB", false,
                 {{"P_HZ", P::In, P::Text}, {"P_PY", P::Out, P::Text}, {"P_WB", P::Out, P::Text}}),
      SF_YK_GETLSH(QStringLiteral("SF_YK_GETLSH"), "SF_YK_GETLSH", true, {{"p_LSH", P::In, P::Text}}),
      Sp_Ys_czjzcl(QStringLiteral("Sp_Ys_czjzcl"), "SP_YS_CZJZCL", false,
                   {{"PID0000", P::In, P::Number},
                    {"PJZYS00", P::In, P::Integer},
                    {"PJZKS00", P::In, P::Integer},
                    {"POPFLAG", P::In, P::Integer},
                    {"PCZY000", P::In, P::Integer},
                    {"PZXJG00", P::Out, P::Text},
                    {"PZXBZ00", P::Out, P::Integer},
                    {"PCOMMIT", P::In, P::Text},
                    {"PGHHZCK", P::In, P::Number}}),
      SProcYWZX(QStringLiteral("SProcYWZX"), "SP_YJ_YWZX00", false,
                {{"PYJDJH0", P::In, P::Number},
                 {"PZLXMID", P::In, P::Number},
                 {"PZXSL00", P::In, P::Number},
                 {"PZXMBZ", P::In, P::Number},
                 {"PXKH000", P::In, P::Text},
                 {"PZXKS00", P::In, P::Number}}),
      SP_YJ_CXCX00(QStringLiteral("SP_YJ_CXCX00"), "SP_YJ_CXCX00", false,
                   {{"PYJDJH0", P::In, P::Number},
                    {"PCZY000", P::In, P::Number},
                    {"PCZYKS0", P::In, P::Number},
                    {"PCOMMIT", P::In, P::Text}}),
      SP_YS_CFTY(QStringLiteral("SP_YS_CFTY"), "SP_YS_CFTY", false,
                 {{"P_CFLSH0", P::In, P::Text},
                  {"PS_CFID00", P::In, P::Text},
                  {"P_CZYBH0", P::In, P::Number},
                  {"P_SFCP", P::In, P::Number},
                  {"P_OUT_CFLSH0", P::Out, P::Text}}),
      SP_YJ_YWCX(QStringLiteral("SP_YJ_YWCX"), "SP_YS_YJYWCX", false,
                 {{"PYJDJH0", P::In, P::Number}, {"PCZY000", P::In, P::Number}, {"PCZYKS0", P::In, P::Number}}),
      SProcGetBrxx(QStringLiteral("SProcGetBrxx"), "SP_YJ_GETBRXX", false,
                   {{"PBRID00", P::InOut, P::Number},
                    {"PMZZYBZ", P::InOut, P::Text},
                    {"PZYHGHH", P::InOut, P::Text},
                    {"PZYGHID", P::Out, P::Number},
                    {"PXM0000", P::Out, P::Text},
                    {"PXB0000", P::Out, P::Text},
                    {"PCH0000", P::Out, P::Text},
                    {"PYBLB00", P::Out, P::Text},
                    {"PFBBH00", P::Out, P::Text},
                    {"PFBMC00", P::Out, P::Text},
                    {"PYBBRLB", P::Out, P::Text},
                    {"PYBMC00", P::Out, P::Text},
                    {"PKSMC00", P::Out, P::Text},
                    {"PCSRQ00", P::Out, P::Text},
                    {"PMZYE00", P::Out, P::Number},
                    {"PZYYE00", P::Out, P::Number},
                    {"PBRNL00", P::InOut, P::Text}}),
      SP_YS_GHF000(QStringLiteral("SP_YS_GHF000"), "SP_YS_GHF000", false,
                   {{"PBRID00", P::In, P::Number},
                    {"PGHLB00", P::In, P::Number},
                    {"PGHKS00", P::In, P::Number},
                    {"PBRLB00", P::In, P::Text},
                    {"PYDJM00", P::In, P::Text},
                    {"PSFYY00", P::In, P::Text},
                    {"PSFGHF0", P::In, P::Text},
                    {"PGHFZJE", P::Out, P::Number},
                    {"PGHXJJE", P::Out, P::Number},
                    {"PGHYS00", P::In, P::Integer},
                    {"PGHHBID", P::In, P::Number}}),
      sp_ys_cfcxcx(QStringLiteral("sp_ys_cfcxcx"), "SP_YS_CFCXCX", false,
                   {{"PCFLSH0", P::In, P::Text}, {"PCOMMIT", P::In, P::Text}}),
      SP_SF_BRGHXX(
          QStringLiteral("SP_SF_BRGHXX"), "SP_SF_BRGHXX", false,
          {{"AS_BRBLH0", P::In, P::Text},    {"AS_YBGHH0", P::In, P::Text},    {"AS_GHLBMC", P::In, P::Text},
           {"AD_BRID00", P::In, P::Number},  {"AS_SFCZ00", P::In, P::Text},    {"AS_XM0000", P::In, P::Text},
           {"AS_XB0000", P::In, P::Text},    {"AS_CSRQ00", P::In, P::Text},    {"AS_FBMC00", P::In, P::Text},
           {"AS_GFZH00", P::In, P::Text},    {"AS_BRDH00", P::In, P::Text},    {"AS_BRHYZK", P::In, P::Text},
           {"AD_GHY000", P::In, P::Number},  {"AS_GHYXM0", P::In, P::Text},    {"AD_CZYKS0", P::In, P::Number},
           {"AD_GHKS00", P::In, P::Number},  {"AD_JZYS00", P::In, P::Number},  {"AS_JZYSXM", P::In, P::Text},
           {"AD_GHHBID", P::In, P::Number},  {"AS_YJJXH0", P::In, P::Text},    {"AS_FPXH00", P::In, P::Text},
           {"AD_GHF000", P::In, P::Number},  {"AD_GRZHZF", P::In, P::Number},  {"AD_TCJJZF", P::In, P::Number},
           {"AD_ZFJE00", P::In, P::Number},  {"AS_ZPZH00", P::In, P::Text},    {"AS_YBID00", P::In, P::Text},
           {"AS_YBKH00", P::In, P::Text},    {"AS_GHRQ00", P::In, P::Text},    {"AS_SFYYGH", P::In, P::Text},
           {"AS_CZBZ00", P::In, P::Text},    {"AS_SFSBLF", P::In, P::Text},    {"AS_BRZY00", P::In, P::Text},
           {"AS_BRMZ00", P::In, P::Text},    {"AS_BRZJLX", P::In, P::Text},    {"AS_BRZJBH", P::In, P::Text},
           {"AS_TYDWMC", P::In, P::Text},    {"AS_SFNLYD", P::In, P::Text},    {"AS_HZLB00", P::In, P::Text},
           {"AS_ICKH00", P::In, P::Text},    {"AS_BRJTDZ", P::In, P::Text},    {"AD_FJJZDH", P::Out, P::Number},
           {"AD_ZFDJH0", P::Out, P::Number}, {"AD_TJDJH0", P::Out, P::Number}, {"AD_GRDJH0", P::Out, P::Number},
           {"AD_SBZHDH", P::Out, P::Number}, {"AD_SBTJDH", P::Out, P::Number}, {"AS_GHH000", P::InOut, P::Text},
           {"AS_YHMSG0", P::Out, P::Text},   {"AS_SYSMSG", P::Out, P::Text},   {"AS_JZSJ00", P::In, P::Text},
           {"AS_ZSQGFF", P::In, P::Text},    {"as_SFZJDK", P::In, P::Text},    {"as_SFZZ00", P::In, P::Text},
           {"as_YGHH00", P::In, P::Text},    {"as_SFZRZY", P::In, P::Text}})
{
    // A call that does not set it binds 0, as the component was declared.
    SP_YS_GHF000.setDeclaredValue(QStringLiteral("PGHYS00"), 0);
    // Search codes and document numbers are fetched while a document is being typed;
    // they must not open a transaction that would then wait for the save.
    SP_GetPYWB.setOpensTransaction(false);
    SF_YK_GETLSH.setOpensTransaction(false);
    // The registration fee is only read (the routine never writes): the desk asks for it
    // while the clerk is still choosing, which must not leave the session in a transaction.
    SP_YS_GHF000.setOpensTransaction(false);
    // The patient of the executing departments' header is only read.
    SProcGetBrxx.setOpensTransaction(false);
    // Repeating a lost read is harmless here, since UseReportParams makes this session read-only.
    Report.setRetryReadsOnLoss(true);
    // Report receives the address of DBHis. DBHis is declared before Report in the class and is
    // therefore destroyed after it, so the address stays valid for Report's whole life; keep that
    // order of members.
    Report.follow(&DBHis);
    // The working session rides through a primary that died while it was idle: only work
    // that was open goes with the connection, and only that is told.
    DBHis.setRetryReadsOnLoss(true);
}

// Clears the global only when it points to this object, so destroying a second module leaves frmDB
// on the one still in use. After that, ReportSession throws instead of using a dead object.
TfrmDB::~TfrmDB()
{
    CloseAll();
    if (frmDB == this)
        frmDB = nullptr;
}

// When it throws, neither session is left open and Report keeps its earlier settings. If both
// connects fail, the caller gets the working session's error and the journal's is dropped.
void TfrmDB::OpenWorking(const DbConnectParams& params)
{
    DbConnectParams j = params;
    j.applicationName = params.applicationName + QStringLiteral("-journal");
    // Both at once: the login waits for one connect, not for two in turn. The two
    // sessions share nothing; the journal's connect runs beside the working one's.
    std::exception_ptr journalFailed;
    // The thread uses j and journalFailed by reference, so it must be joined before this function
    // returns or throws. Destroying a thread that is still joinable would also end the program.
    std::thread journal([this, &j, &journalFailed] {
        try {
            Journal.open(j);
        } catch (...) {
            // An exception that leaves a thread's function terminates the program, so it is stored
            // here and thrown again on the calling thread after the join.
            journalFailed = std::current_exception();
        }
    });
    // The working session marks its commits, so that a save whose answer a lost
    // connection took (a crash, a standby promoted) is found committed or not afterwards.
    DbConnectParams w = params;
    // Set on a copy for DBHis alone; the journal connects with the caller's own setting.
    w.markCommits = true;
    try {
        DBHis.open(w);
    } catch (...) {
        // Joined first, so that close does not run while the other thread is still inside open.
        // The wait can last as long as the journal's connect, even though the working one has
        // already failed.
        journal.join();
        Journal.close();
        throw;
    }
    // The join also makes journalFailed fit to read: before it, the other thread may still be
    // writing it.
    journal.join();
    if (journalFailed) {
        DBHis.close();
        std::rethrow_exception(journalFailed);
    }
    // Reached only when both sessions are open, so DBHis already has the application name that
    // UseReportParams looks for.
    UseReportParams(params);
}

void TfrmDB::UseReportService(const QString& service)
{
    DbConnectParams p = DBHis.params();
    const QString s = service.trimmed();
    if (!s.isEmpty() && s.compare(QStringLiteral("N"), Qt::CaseInsensitive) != 0) {
        p.service = s;
        // In libpq an explicit host, port or database overrides what the service defines. Left in
        // place, the working connection's values would send the reports back to the same server.
        // User and password are not touched.
        p.host.clear();
        p.port = 0;
        p.database.clear();
    }
    UseReportParams(p);
}

void TfrmDB::UseReportParams(DbConnectParams params)
{
    // The working session's name wins over the one passed in. With "clinic" on DBHis the result is
    // "clinic-report", and a second call with the report's own parameters does not make it
    // "clinic-report-report".
    const QString base =
        DBHis.params().applicationName.isEmpty() ? params.applicationName : DBHis.params().applicationName;
    params.applicationName = base + QStringLiteral("-report");
    // Forced whatever the caller passed, so no choice of service or parameters can make the report
    // session writable.
    params.readOnly = true;
    // The parameters may be a copy of those DBHis was opened with, where marking is switched on; a
    // read-only session has no saves to look up afterwards.
    params.markCommits = false;
    Report.openLater(params);
}

// Leaves Database1 alone, since OpenWorking does not open it; CloseAll adds that one.
void TfrmDB::CloseWorking()
{
    Report.close();
    Journal.close();
    DBHis.close();
}

// The reference points into the data module, so it must not be kept beyond the module's life.
DbSession& ReportSession()
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    return frmDB->Report;
}

void TfrmDB::CloseAll()
{
    CloseWorking();
    Database1.close();
}

// The list is kept by hand: a component added to the class is missing for callers until it is
// entered here too. The pointers refer to members and are valid only while this object lives.
std::vector<TStoredProc*> TfrmDB::storedProcs()
{
    return {&SP_GetPYWB, &SF_YK_GETLSH, &Sp_Ys_czjzcl, &SProcYWZX,    &SP_YJ_CXCX00, &SP_YS_CFTY,
            &SP_YJ_YWCX, &SProcGetBrxx, &SP_YS_GHF000, &sp_ys_cfcxcx, &SP_SF_BRGHXX};
}
