#pragma once
#include <QString>

// The link to the hospital's laboratory system, through its two libraries of the outside
// ABI (LIS_PSIO.dll and LIS_PS.dll, OutsideLibraryAbi.h). The main window connects one of
// them at show by the interface mode WsParams.XT_GZYJJYXTJK and keeps the answer in
// LisConnected; the laboratory operations use the library that stays loaded.

// Loads LIS_PSIO (request entry and result search) and connects its request-entry object
// to the laboratory database. True when connected: the library then stays loaded until
// DisconnectLis. Anything else (library missing or not loadable, entry missing, a zero
// answer, an exception in the call) leaves nothing loaded, shows the information box
// "连接检验系统数据库时(DataBase)发生错误,系统将不能操作检验项目!" captioned "怡捷检验系统提示"
// and gives false. A second call connects afresh.
bool ConnectLis();
// The same for LIS_PS and its report-search object.
bool ConnectLisSearch();
// Whether each library is held connected.
bool LisInOutConnected();
bool LisReportSearchConnected();
// Lets go of both libraries.
void DisconnectLis();

// The laboratory objects' operations as the workstation's request routines use them
// (requests/LisRequests.h). Booleans are the objects' answers: true means success; an
// operation of an object that is not connected, or whose entry is missing or throws,
// answers false.
class ILisObjects {
public:
    virtual ~ILisObjects() = default;
    // The request-entry object (LIS_PSIO).
    virtual bool InitDLL() = 0;
    virtual bool FindRecord() = 0;
    virtual bool AddLab() = 0;
    virtual bool editTest() = 0;
    virtual bool DelRecord() = 0;
    virtual bool DelRTest(const QString& test) = 0;
    virtual bool TryToInPut(const QString& test, const QString& item) = 0;
    virtual bool Save() = 0;
    // kind: "T" text, "D" date ("yyyy-MM-dd"), "DT" date-time, "I" integer.
    virtual void SetField(const QString& field, const QString& kind, const QString& value) = 0;
    // Its result-search object: the reply text of the charge mark.
    virtual QString Setbilled(const QString& cardNo, const QString& group, const QString& test) = 0;
    virtual void ShowSearch(const QString& dateFrom, const QString& dateTo, const QString& user, const QString& key,
                            const QString& kind, int option, int languageId, bool flag1, bool flag2) = 0;
    // The report-search object (LIS_PS): the status of a group; -1 when it cannot answer.
    virtual int ReportStatus(const QString& kind, const QString& group, int zero) = 0;
    virtual void ShowReport(const QString& clientCode, const QString& group) = 0;
};

// The objects of the connected libraries (ConnectLis, ConnectLisSearch).
ILisObjects& ConnectedLisObjects();

// What the main window runs once the request interface is connected at the start: the
// messages the laboratory was not told yet, of any workstation, go to it. Installed by
// the folder that keeps them (requests/LisOutbox.h); none installed: nothing.
using LisStartSend = void (*)(ILisObjects& lis);
void SetLisStartSend(LisStartSend send);
LisStartSend InstalledLisStartSend();
