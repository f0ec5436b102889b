#pragma once
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>

class DbSession;
class TF1Book;

// The record export of the history window "门诊病人病史查询": each ticked visit's record
// text written as a rich-text file into the folder the user chose, with one row of the
// export log YS_BLDCRZ per file.

// A patient's name or a registration number as a part of a file name: every character a
// file name cannot hold (path separators, the characters Windows refuses, control
// characters) becomes "_", and leading dots and blanks and trailing dots and blanks are
// dropped, so that a name can neither leave the folder nor hide the file.
QString SafeFileNamePart(const QString& text);

// The record file of a visit in Folder: the registration number directly followed by the
// patient's name, then ".rtf", both made safe.
QString ExportRecordFileName(const QString& Folder, const QString& RegNo, const QString& Name);

enum class RecordFileOutcome { Written, FileFailed, LogFailed };

// Writes Rtf as the record file FileName (an older file of that name is overwritten) and
// logs it for the visit VisitId under the logged-in employee and department, in one unit
// of work: the log row exists exactly when the file was written. A file that cannot be
// written leaves no log row; a log row that cannot be stored leaves no new file. Error
// gets the reason of a failure.
RecordFileOutcome WriteRecordFile(DbSession& db, const QString& FileName, const QByteArray& Rtf,
                                  const QVariant& VisitId, QString* Error = nullptr);

// The spreadsheet of the ticked visits: "门诊病历导出" + the database date "YYYYMMDD" +
// ".xlsx" in Folder.
QString ExportSheetFileName(const QString& Folder, const QString& ServerDate);
// The sixteen captions of the spreadsheet's first row, in column order.
QStringList ExportSheetCaptions();
// Writes the captions into row 1 of the book, font size 10 and bold.
void WriteExcelHeader(TF1Book& book);

// The plain text of one field of a visit's record (YS_BRBQB0 by registration number):
// "ZS0000" as stored; "BS0000", "TGJC00", "SYSJC0", "ZDCLNR" read as rich text. Every "'"
// becomes "‘". Empty when the visit has no record row, the field is none of these, or
// reading fails.
QString RecordFieldText(DbSession& db, const QString& RegNo, const QString& Field);

// The batch conversion "批量转文本": for every record operated on (CZRQ00) from From to To
// ("YYYYMMDD", inclusive) the plain texts of BS0000, TGJC00, SYSJC0 and ZDCLNR
// (RecordFieldText) go into BSWB00, TGJCWB, SYJCWB and ZDCLWB. Before each record Poll
// runs with the records done and the total; true stops the run there, and what was
// converted so far is kept. The texts are read first and written together in one unit
// of work at the end, so nothing waits for the user while rows are locked and an error
// leaves none of the run. LastStatement gets the last UPDATE as it reads with its
// registration number (for the error message). Throws DbError.
struct BatchTextRun {
    int converted = 0;
    int total = 0;
    bool stopped = false;
};
BatchTextRun ConvertRecordTexts(DbSession& db, const QString& From, const QString& To,
                                const std::function<bool(int done, int total)>& Poll, QString* LastStatement);
