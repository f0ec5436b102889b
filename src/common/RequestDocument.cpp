#include "common/RequestDocument.h"
#include "common/StoredDocument.h"
#include "core/DbSession.h"
#include "core/MessageBoxes.h"
#include "core/SqlRoutines.h"

#include <QFile>
#include <stdexcept>

bool SaveRequestDocument(DbSession& db, TRequestDocument& doc)
{
    bool inserted = false;
    try {
        if (!doc.Inserted) {
            db.exec(QStringLiteral("INSERT INTO YS_XMSQD0 (SQID00,YJDJH0,SQDID0,SQDMC0,SQRQ00,SQSJ00)"
                                   " VALUES (nextval('sq_YS_XMSQD0_SQID00'),?,?,?,"
                                   "to_char(localtimestamp,'YYYYMMDD'),to_char(localtimestamp,'HH24MISS'))"),
                    {doc.No, doc.FormId, doc.FormName});
            inserted = true;
        }
        auto row = db.exec(QStringLiteral("SELECT SQID00 FROM YS_XMSQD0 WHERE YJDJH0=? AND SQDID0=?"
                                               " ORDER BY SQID00 LIMIT 1 FOR UPDATE"),
                                {doc.No, doc.FormId});
        if (!row.next()) {
            RollbackQuietly(db);
            ShowError(QStringLiteral("保存时，没有找到要保存的文件，保存失败"));
            return false;
        }
        const QVariant sqid = row.value(0);

        QFile file(doc.FileName);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        QByteArray content = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw std::runtime_error(file.errorString().toStdString());
        CompressStream(content, StoreDefault);
        db.exec(QStringLiteral("UPDATE YS_XMSQD0 SET SQDNR0=? WHERE SQID00=?"), {content, sqid});
        db.commit();
    } catch (const DbError& e) {
        RollbackQuietly(db);
        ShowError(QStringLiteral("保存失败") + e.text());
        return false;
    } catch (const std::exception& e) {
        RollbackQuietly(db);
        ShowError(QStringLiteral("保存失败") + QString::fromUtf8(e.what()));
        return false;
    }
    // Only a committed row counts: after a rollback the next save has to write it again.
    if (inserted)
        doc.Inserted = true;
    return true;
}
