#pragma once
#include "requests/LisRequests.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class DbSession;
class QWidget;
class PageDocument;

// The lab request sheet: one sheet per same-specimen group with the patient, the ordering
// department and doctor, the specimen and the tests, on paper of YJ_JCDZZGD (91 by 150 mm
// by default), drawn by the print engine.

struct LabSheetRow {
    QString YJFZH0, FZMC00, YJDJH0, BRXM00, BMMC00, KDRQ00, BBMC00, KDYSXM, BRQTXX, ZLXMJC;
};

// The rows of the groups (VM_YS_JYDJDY) in their print order.
std::vector<LabSheetRow> ReadLabSheetRows(DbSession& db, const QStringList& groups);
// Draws the sheets onto a document that has begun: a new page for each group, and where
// the tests fill a page. The title is the hospital's short name + "检验申请单".
void DrawLabSheets(const std::vector<LabSheetRow>& rows, const LabSheetSize& size, const QString& title,
                   const QDateTime& printedAt, PageDocument& doc);
// The sheets of the groups in the print preview "打印预览" (printing is done from there;
// without a printer the pages go to a PDF file in the program folder). Nothing is shown
// when the groups have no rows. Database errors are shown.
void PrintLabSheets(DbSession& db, const QStringList& groups, QWidget* parent);
// The sheets of every lab request of a visit (the record's print with MZYS_SFDYJYSQD "Y").
void PrintVisitLabSheets(DbSession& db, const QVariant& GHID00, QWidget* parent);
