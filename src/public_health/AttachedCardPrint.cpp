/*
 * Prints two kinds of attached card along separate routes. The hepatitis card reads a layout from
 * the program folder, gives a ReportEngine the view's rows as its main dataset and shows it. The
 * AIDS card first finds its FKID00 in YS_CRBFK0, then passes that to PrintBySQLTemplate with the
 * configured bill. Both bind a typed null for an id that is not a number, so it matches no row.
 */
#include "public_health/AttachedCardPrint.h"

#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "print/TemplateDataset.h"
#include "print/TemplatePrinting.h"
#include "print/ReportLayout.h"

#include <QFile>
#include <memory>

void PrintHepatitisAttachedCard(DbSession& db, const QString& keyField, const QString& value, QWidget* parent)
{
    const QString name = QStringLiteral("传染病附卡.fr3");
    QFile file(ProgramFile(name));
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        ShowWarning(QStringLiteral("不存在'传染病附卡.fr3'"));
        return;
    }
    try {
        ReportEngine report;
        if (!report.LoadFromStream(file.readAll(), name))
            return;
        auto rows = std::make_shared<TemplateDataset>();
        bool ok = false;
        const qint64 key = value.trimmed().toLongLong(&ok);
        // The column comes from two fixed texts: any keyField other than "DJID00" searches by
        // FKID00. Only the DJID00 search needs CRBBS0, since a report's cards can be of several
        // kinds.
        rows->open(db,
                   QStringLiteral("select * from VW_YS_CBRFKDY where ") +
                       (keyField == QStringLiteral("DJID00") ? QStringLiteral("DJID00=? and CRBBS0='1'")
                                                             : QStringLiteral("FKID00=?")),
                   {ok ? QVariant(key) : QVariant(QMetaType(QMetaType::LongLong))});
        report.SetDataset(ReportEngine::MainDatasetName(), rows);
        report.ShowReport(parent);
    } catch (const DbError&) {
        // As the card has always done: a failure after the layout was read says nothing.
    }
}

bool PrintAidsAttachedCard(DbSession& db, const QString& reportCardId)
{
    const QString bill = WsParams.CR_AZBFKPrintID.trimmed();
    if (bill.isEmpty() || bill == QStringLiteral("0")) {
        ShowWarning(QStringLiteral("没有定义自定义单据!CR_AZBFKPrintID"));
        return false;
    }
    try {
        bool ok = false;
        const qint64 djid = reportCardId.trimmed().toLongLong(&ok);
        // Of several cards the lowest FKID00 is printed. From here on the result is true, even
        // when nothing was printed.
        DbResult q =
            db.exec({QStringLiteral("select FKID00 from YS_CRBFK0 where MZZYBZ='0' and CRBBS0='2' and DJID00=? "
                                    "order by FKID00 limit 1"),
                     {ok ? QVariant(djid) : QVariant(QMetaType(QMetaType::LongLong))}});
        if (!q.next()) {
            ShowWarning(QStringLiteral("无附卡信息!"));
            return true;
        }
        PrintBySQLTemplate(QStringLiteral("select * from VW_YS_AZBFKXXPrint a where FKID00=?"), QStringLiteral("0"),
                           bill, QStringLiteral("W"), {q.value(0)});
    } catch (const DbError&) {
        ShowWarning(QStringLiteral("打印失败"));
    }
    return true;
}
