#pragma once
#include "core/DbSession.h"
#include "core/StoredProc.h"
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

    // Opens DBHis and the journal connection with the same parameters.
    void OpenWorking(const DbConnectParams& params);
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
