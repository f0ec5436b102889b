#include "common/RequestDocument.h"
#include "common/StoredDocument.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"

#include <QFile>
#include <stdexcept>

bool SaveRequestDocument(DbSession& db, EditedRequestDocument& doc)
{
    // The row and its document are one unit of work; a failure is shown only after the
    // unit has been rolled back, so no message waits while the row is locked.
    bool inserted = false;
    QString failure;
    try {
        // Inside a caller's unit the row could be undone after it was counted as saved.
        if (db.openUnits() > 0)
            throw DbError(QStringLiteral("工作单元尚未结束，不能单独提交"), QStringLiteral("25000"),
                          QStringLiteral("commit"));
        UnitOfWork work(db);
        if (!doc.Inserted) {
            db.exec({QStringLiteral("INSERT INTO YS_XMSQD0 (SQID00,YJDJH0,SQDID0,SQDMC0,SQRQ00,SQSJ00)"
                                    " VALUES (nextval('sq_YS_XMSQD0_SQID00'),?,?,?,"
                                    "to_char(localtimestamp,'YYYYMMDD'),to_char(localtimestamp,'HH24MISS'))"),
                     {doc.No, doc.FormId, doc.FormName}});
            inserted = true;
        }
        auto row = db.exec({QStringLiteral("SELECT SQID00 FROM YS_XMSQD0 WHERE YJDJH0=? AND SQDID0=?"
                                           " ORDER BY SQID00 LIMIT 1 FOR UPDATE"),
                            {doc.No, doc.FormId}});
        if (!row.next()) {
            failure = QStringLiteral("保存时，没有找到要保存的文件，保存失败");
        } else {
            const QVariant sqid = row.value(0);
            QFile file(doc.FileName);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(file.errorString().toStdString());
            QByteArray content = file.readAll();
            if (file.error() != QFileDevice::NoError)
                throw std::runtime_error(file.errorString().toStdString());
            CompressStream(content, StoreDefault);
            db.exec({QStringLiteral("UPDATE YS_XMSQD0 SET SQDNR0=? WHERE SQID00=?"), {content, sqid}});
            work.commit();
        }
    } catch (const DbError& e) {
        failure = QStringLiteral("保存失败") + e.text();
    } catch (const std::exception& e) {
        failure = QStringLiteral("保存失败") + QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        ShowError(failure);
        return false;
    }
    // Only a committed row counts: after a rollback the next save has to write it again.
    if (inserted)
        doc.Inserted = true;
    return true;
}
