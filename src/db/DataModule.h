#pragma once
#include "db/DbSession.h"
#include "db/StoredProc.h"
#include <QDateTime>
#include <memory>

// The shared data module: the working connection DBHis ("His_DB"), the bootstrap
// connection Database1 used only by the connect step, the journal connection for rows
// that commit on their own, and the stored-procedure components that many windows share.
class TfrmDB {
public:
    TfrmDB();
    ~TfrmDB();
    TfrmDB(const TfrmDB&) = delete;
    TfrmDB& operator=(const TfrmDB&) = delete;

    DbSession DBHis;
    DbSession Database1;
    // Autocommit connection to the same database as DBHis, for login and operation
    // journals, error rows of the detail box and settings rows: they never commit or roll
    // back a window's half-done work. Opened with DBHis by OpenWorking.
    DbSession Journal;
    // The report session: statistics, history queries and the report centre read through
    // it, so that a hospital can send them to a hot standby and keep the primary for the
    // doctors' saves. It connects at its first statement, every transaction read-only:
    // a window that writes (flags, work rows) does so on DBHis in a unit of its own. A
    // read whose connection was lost (the standby stopped) goes once more on a new one,
    // which libpq takes from the next host the service names.
    DbSession Report;

    // Opens DBHis and the journal connection with the same parameters, and readies the
    // report session with them.
    void OpenWorking(const DbConnectParams& params);
    // Readies the report session for another connection service (a service that names a
    // standby before the primary, target_session_attrs=prefer-standby); empty or "N":
    // the working one. The login's own user and password go with it.
    void UseReportService(const QString& service);
    // Readies the report session with parameters of their own (kept read-only).
    void UseReportParams(DbConnectParams params);
    // Closes what OpenWorking opened.
    void CloseWorking();
    void CloseAll();

    TStoredProc SP_GetPYWB;
    TStoredProc SF_YK_GETLSH;
    TStoredProc Sp_Ys_czjzcl;
    TStoredProc SProcYWZX;
    TStoredProc SP_YJ_CXCX00;
    TStoredProc SP_YS_CFTY;
    TStoredProc SP_YJ_YWCX;
    TStoredProc SProcGetBrxx;
    TStoredProc SP_YS_GHF000;
    TStoredProc sp_ys_cfcxcx;
    TStoredProc SP_SF_BRGHXX;

    std::vector<TStoredProc*> storedProcs();
};

// The one data module of the program (null until the start routine creates it).
extern TfrmDB* frmDB;

// The data module's report session; "数据库没有连接" (DbError) without a data module.
DbSession& ReportSession();
