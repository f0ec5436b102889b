#pragma once

class DbSession;

// The working session a window of this folder is given when its opener hands it none: the
// data module's. The window factories hand it over; "数据库没有连接" (a DbError) before
// there is a data module.
DbSession& TemplateSession();
