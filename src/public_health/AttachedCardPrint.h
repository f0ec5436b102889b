#pragma once
#include <QString>

class DbSession;
class QWidget;

// The prints of the attached cards.

// The hepatitis-B attached card: the layout "传染病附卡.fr3" of the program folder (a report
// layout of our own, reports/ReportLayout.h) over the rows of VW_YS_CBRFKDY whose key (the
// constant FKID00 or DJID00) is the value, shown in the preview. A missing layout is told
// ("不存在'传染病附卡.fr3'"); a failure after the layout was read is not.
void PrintHepatitisAttachedCard(DbSession& db, const QString& keyField, const QString& value, QWidget* parent);

// The AIDS attached card of a report card through the custom bill WsParams.CR_AZBFKPrintID
// of system "W", previewed. False when no bill is defined ("没有定义自定义单据!
// CR_AZBFKPrintID"): the window holding the print button then closes. No stored card:
// "无附卡信息!"; a failing print: "打印失败".
bool PrintAidsAttachedCard(DbSession& db, const QString& reportCardId);
