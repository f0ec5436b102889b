#pragma once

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
