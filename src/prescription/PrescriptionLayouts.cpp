/*
 * Fills the report engine for a print: a layout is read from the program folder, and one row of
 * texts, given directly or taken from a query result, becomes its title dataset.
 */
#include "prescription/PrescriptionLayouts.h"
#include "db/DbResult.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "print/ReportLayout.h"
#include "print/TemplateDataset.h"

#include <QFile>
#include <QFileInfo>

bool LoadPrescriptionLayout(ReportEngine& engine, const QString& fileName)
{
    QFile file(ProgramFile(fileName));
    const QString missing = QStringLiteral("”") + QFileInfo(fileName).completeBaseName() +
                            QStringLiteral("“模板文件不存在，请和管理员联系！");
    // A file that cannot be opened and one the engine rejects below end in the same message, and
    // the caller gets false.
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        ShowMsgBox(missing, IMessageBoxes::Plain);
        return false;
    }
    if (!engine.LoadFromStream(file.readAll(), QFileInfo(fileName).completeBaseName())) {
        ShowMsgBox(missing, IMessageBoxes::Plain);
        return false;
    }
    return true;
}

void SetLayoutValues(ReportEngine& engine, const QStringList& names, const QStringList& values)
{
    auto data = std::make_shared<TemplateDataset>();
    std::vector<TemplateDataset::Value> row;
    // value(i) yields an empty text past the end, so a values list shorter than names leaves the
    // remaining columns blank.
    for (int i = 0; i < names.size(); ++i)
        row.push_back({TemplateDataset::Text, values.value(i)});
    data->setRows(names, {row});
    engine.SetDataset(ReportEngine::TitleDatasetName(), data);
}

void SetLayoutRow(ReportEngine& engine, const DbResult& row)
{
    QStringList names, values;
    for (int c = 0; c < row.columnCount(); ++c) {
        names << row.columnName(c).toUpper();
        const QVariant v = row.value(c);
        values << (v.isNull() ? QString() : v.toString().trimmed());
    }
    SetLayoutValues(engine, names, values);
}
