/*
 * Holds the database and file work behind the visit export: safe file names, the logged writing of
 * one record file, the captions and field texts of the spreadsheet, and the batch that stores
 * plain copies of rich texts. A record file and its log row share one unit of work, with the file
 * put in place between the insert and the commit. The batch instead reads and converts its records
 * first and opens its unit of work only for the updates. Failures are reported in three ways: by
 * an outcome value, by an empty text, or by a DbError that reaches the caller.
 */
#include "history/RecordExport.h"

#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/SessionContext.h"
#include "db/UnitOfWork.h"
#include "print/TF1Book.h"
#include "widgets/RtfCodec.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

QString SafeFileNamePart(const QString& text)
{
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    QString out;
    // Characters are replaced before the ends are trimmed: "../a:b" becomes ".._a_b" and then
    // "_a_b".
    out.reserve(text.size());
    for (const QChar c : text)
        out += (c.unicode() < 0x20 || c.unicode() == 0x7f || refused.contains(c)) ? QChar(u'_') : c;
    qsizetype from = 0;
    while (from < out.size() && (out[from] == u'.' || out[from].isSpace()))
        ++from;
    qsizetype to = out.size();
    // The bound "to > from" stops the scan when nothing but dots and blanks is left: for "..."
    // both ends stand at 3 and the result is empty.
    while (to > from && (out[to - 1] == u'.' || out[to - 1].isSpace()))
        --to;
    return out.mid(from, to - from);
}

QString ExportRecordFileName(const QString& Folder, const QString& RegNo, const QString& Name)
{
    const QString base = SafeFileNamePart(RegNo.trimmed()) + SafeFileNamePart(Name.trimmed());
    return QDir(Folder).filePath(base + QStringLiteral(".rtf"));
}

RecordFileOutcome WriteRecordFile(DbSession& db, const QString& FileName, const QByteArray& Rtf,
                                  const QVariant& VisitId, QString* Error)
{
    const auto fail = [Error](RecordFileOutcome o, const QString& why) {
        if (Error)
            *Error = why;
        return o;
    };
    const SessionContext& login = Login();
    UnitOfWork work(db);
    try {
        // The insert runs before the file is touched, so a refused log row ends the call with the
        // folder unchanged.
        db.exec({QStringLiteral("INSERT INTO YS_BLDCRZ (ID0000, DCCZY0, DCKS00, DCRQ00, DCSJ00, GHID00) "
                                "VALUES (nextval('SQ_YS_BLDCRZ_ID0000'), ?, ?, to_char(localtimestamp, 'YYYYMMDD'), "
                                "to_char(localtimestamp, 'HH24:MI:SS'), ?)"),
                 {login.CurEmpNo, login.CurDeptNo, VisitId}});
    } catch (const DbError& e) {
        return fail(RecordFileOutcome::LogFailed, e.text());
    }
    // The file is put in place only whole: a failed write leaves an older file as it was.
    QSaveFile file(FileName);
    // A write that stores fewer bytes than Rtf holds counts as a failure too. QSaveFile writes to
    // a temporary file, and only its commit replaces the target. Returning here skips
    // work.commit(), so the log row is not committed.
    if (!file.open(QIODevice::WriteOnly) || file.write(Rtf) != Rtf.size() || !file.commit())
        return fail(RecordFileOutcome::FileFailed, file.errorString());
    try {
        // Committed last, because the log row may become permanent only once the file is in place.
        work.commit();
    } catch (const DbError& e) {
        // No log row: no new file either.
        QFile::remove(FileName);
        return fail(RecordFileOutcome::LogFailed, e.text());
    }
    return RecordFileOutcome::Written;
}

QString ExportSheetFileName(const QString& Folder, const QString& ServerDate)
{
    return QDir(Folder).filePath(QStringLiteral("门诊病历导出") + SafeFileNamePart(ServerDate) +
                                 QStringLiteral(".xlsx"));
}

QStringList ExportSheetCaptions()
{
    return {QStringLiteral("接诊时间"),   QStringLiteral("姓名"),           QStringLiteral("性别"),
            QStringLiteral("出生日期"),   QStringLiteral("年龄"),           QStringLiteral("职业"),
            QStringLiteral("电话"),       QStringLiteral("地址"),           QStringLiteral("联系人"),
            QStringLiteral("主述"),       QStringLiteral("病史"),           QStringLiteral("体格检查"),
            QStringLiteral("实验室检查"), QStringLiteral("初步诊断及处理"), QStringLiteral("病人ID"),
            QStringLiteral("挂号号")};
}

void WriteExcelHeader(TF1Book& book)
{
    const QStringList captions = ExportSheetCaptions();
    for (int c = 0; c < captions.size(); ++c) {
        book.setText(1, c + 1, captions[c]);
        TF1Book::Format& f = book.formatRef(1, c + 1);
        f.fontSize = 10;
        f.bold = true;
    }
}

QString RecordFieldText(DbSession& db, const QString& RegNo, const QString& Field)
{
    // The field names are the program's own; anything else reads nothing.
    const QString field = Field.trimmed().toUpper();
    static const QStringList rich{QStringLiteral("BS0000"), QStringLiteral("TGJC00"), QStringLiteral("SYSJC0"),
                                  QStringLiteral("ZDCLNR")};
    const bool plain = field == QStringLiteral("ZS0000");
    // This check must stay ahead of the query: the field name is spliced into the statement, as a
    // column cannot be bound.
    if (!plain && !rich.contains(field))
        return {};
    QString text;
    try {
        DbResult r = db.exec(
            {QStringLiteral("SELECT %1 FROM YS_BRBQB0 WHERE GHH000 = ? LIMIT 1").arg(field), {RegNo.trimmed()}});
        if (!r.next())
            return {};
        text = plain ? r.value(0).toString() : RtfToPlainText(r.value(0).toByteArray());
    } catch (const DbError&) {
        return {};
    }
    return text.replace(u'\'', QChar(0x2018));
}

namespace {

// A rich text of a record as its plain copy stores it ("'" as "‘", as RecordFieldText).
QString batchPlain(const QVariant& rich)
{
    return RtfToPlainText(rich.toByteArray()).replace(u'\'', QChar(0x2018));
}

}  // namespace

BatchTextRun ConvertRecordTexts(DbSession& db, const QString& From, const QString& To,
                                const std::function<bool(int done, int total)>& Poll, QString* LastStatement)
{
    struct Texts {
        QString regNo;
        QString history, examination, laboratory, handling;
    };
    BatchTextRun run;
    DbResult rows = db.exec({QStringLiteral("SELECT GHH000, BS0000, TGJC00, SYSJC0, ZDCLNR FROM YS_BRBQB0 "
                                            "WHERE CZRQ00 BETWEEN ? AND ?"),
                             {From, To}});
    run.total = rows.size();
    QList<Texts> done;
    while (rows.next()) {
        // Poll runs before the record is converted, so it never sees done equal to total here:
        // three records give (0,3), (1,3) and (2,3).
        if (Poll && Poll(int(done.size()), run.total)) {
            run.stopped = true;
            break;
        }
        done.append({rows.value(0).toString().trimmed(), batchPlain(rows.value(1)), batchPlain(rows.value(2)),
                     batchPlain(rows.value(3)), batchPlain(rows.value(4))});
    }
    UnitOfWork work(db);
    for (const Texts& t : done) {
        // Set before the update runs, so that after an exception it names the record that failed
        // and not the one before it.
        if (LastStatement)
            *LastStatement = QStringLiteral("UPDATE YS_BRBQB0 SET BSWB00 = ?, TGJCWB = ?, SYJCWB = ?, ZDCLWB = ? "
                                            "WHERE GHH000 = '%1' ")
                                 .arg(t.regNo);
        db.exec({QStringLiteral("UPDATE YS_BRBQB0 SET BSWB00 = ?, TGJCWB = ?, SYJCWB = ?, ZDCLWB = ? WHERE GHH000 = ?"),
                 {t.history, t.examination, t.laboratory, t.handling, t.regNo}});
    }
    work.commit();
    // Counted only after the commit, and a stopped run counts just the records it had read.
    run.converted = int(done.size());
    return run;
}
