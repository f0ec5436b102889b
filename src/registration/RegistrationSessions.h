#pragma once

class DbSession;
class TStoredProc;
class TfrmDB;

// What the windows of this folder that register patients or work the waiting queue are
// handed by their factory: the working session, the autocommit journal session for rows
// that commit on their own (messages marked read), and the data module's shared routine
// components, so that one call's parameters are the program's one component as before.
struct RegistrationSessions {
    DbSession& db;
    DbSession& journal;
    TStoredProc& queueStep;     // Sp_Ys_czjzcl
    TStoredProc& registration;  // SP_SF_BRGHXX
    TStoredProc& patientInfo;   // SProcGetBrxx
};

// The data module's working session; "数据库没有连接" (a DbError) before there is one. For
// the factories that open this folder's windows.
DbSession& WorkingSession();
// The same with the journal and the shared components.
RegistrationSessions DataModuleSessions();
// Those of a data module (tests hand their own).
RegistrationSessions SessionsOf(TfrmDB& module);
