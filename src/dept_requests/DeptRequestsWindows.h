#pragma once

// Registers the department-request windows with the window registry, under the names the
// main window's commands and the lists open them by: the lists "TfrmBQ_JYSQWH" (borrowing)
// and "TfrmBQ_LYSQWH" (claims), their entry windows "TfrmBQ_JYSQLR" and "TfrmBQ_LYSQLR" and
// modify windows "TfrmBQ_JYSQXG" and "TfrmBQ_LYSQXG".
void RegisterDeptRequestsWindows();
