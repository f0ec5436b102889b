/*
 * Builds print templates as database rows and reads printed PDFs back as text. A test inserts a
 * header first by habit of the data, then adds labels, edits, parameters or a grid under the same
 * template id, which ties the rows of the different tables together. Every insert helper writes
 * f_sysid '8', the same value loginAs puts into the shared Program() state. The id is bound as
 * text, so 901 goes in as "901". Once a PDF exists, pdfPages turns it into one string per page.
 */
#pragma once
#include "db/DbSession.h"
#include "login/ProgramSettings.h"
#include "login/Session.h"
#include "support/DataModuleSuite.h"
#include "support/TestLogin.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// Template rows for the print tests, written on the working connection inside the test's
// own work (rolled back when the test ends).
namespace printtest {

// Runs a script of statements, each ending with ";" at the end of a line.
inline void execScript(DbSession& db, const QString& script)
{
    QString statement;
    for (const QString& line : script.split(u'\n')) {
        const QString t = line.trimmed();
        // Blank and "--" lines are dropped only between statements; within one they stay, so a
        // literal spanning several lines keeps its text.
        if (statement.isEmpty() && (t.isEmpty() || t.startsWith(QLatin1String("--"))))
            continue;
        statement += line + u'\n';
        // The test looks at the line's end alone, so a ";" closing a line inside a literal or
        // comment also ends the statement.
        if (t.endsWith(u';')) {
            // Trimming first removes the added newline, which makes the ";" the last character for
            // chopped(1) to cut.
            db.exec(statement.trimmed().chopped(1));
            statement.clear();
        }
    }
    // A last statement without its ";" is still run.
    if (!statement.trimmed().isEmpty())
        db.exec(statement.trimmed());
}

struct Header {
    int id = 901;
    QString sql;
    int model = 0;
    int across = 1;
    int down = 1;
    int width = 210;
    int height = 297;
    int dataSrc = 0;
    QString name = QStringLiteral("测试模板");
    int menuShow = 0;
};

inline void addHeader(DbSession& db, const Header& h)
{
    db.exec({QStringLiteral("insert into t_ctltemp (f_sysid, f_tempid, f_sql, f_namecn, f_width, f_height, f_datasrc, "
                           "f_model, f_modelcolcount, f_modelrowcount, f_menushow) values ('8',?,?,?,?,?,?,?,?,?,?)"),
            {QString::number(h.id), h.sql, h.name, h.width, h.height, h.dataSrc, h.model, h.across, h.down, h.menuShow}});
}

// A label at (left, top) 400 x 50 printing Field (or Caption).
inline void addLabel(DbSession& db, int id, int seq, const QString& field, const QString& caption, int left = 100,
                     int top = 100)
{
    // The values follow the column list, caption before field, the reverse of the function's
    // arguments. The name comes from seq: 2 gives "L2".
    db.exec({QStringLiteral("insert into t_ctllabel (f_sysid, f_tempid, f_sequence, f_nameeg, f_caption, f_field, f_left, "
                           "f_top, f_width, f_height) values ('8',?,?,?,?,?,?,?,400,50)"),
            {QString::number(id), seq, QStringLiteral("L%1").arg(seq), caption, field, left, top}});
}

// With the default positions a label fills 100 to 150 from the top, an edit 200 to 250, and a grid
// starts at 300, so one of each can share a template without overlapping.
inline void addEdit(DbSession& db, int id, int seq, const QString& field, int left = 100, int top = 200)
{
    db.exec({QStringLiteral("insert into t_ctledit (f_sysid, f_tempid, f_sequence, f_nameeg, f_field, f_left, f_top, "
                           "f_width, f_height) values ('8',?,?,?,?,?,?,400,50)"),
            {QString::number(id), seq, QStringLiteral("E%1").arg(seq), field, left, top}});
}

inline void addParam(DbSession& db, int id, int seq, const QString& name, int valueType, int editType,
                     const QString& combo = {})
{
    // seq is bound twice, as the row's sequence and as its parameter id.
    db.exec({QStringLiteral("insert into t_sqlparams (f_sysid, f_tempid, f_sequence, f_paramid, f_paramname, "
                           "f_valuetype, f_edittype, f_combostr) values ('8',?,?,?,?,?,?,?)"),
            {QString::number(id), seq, seq, name, valueType, editType, combo}});
}

inline void addGrid(DbSession& db, int id, const QString& sql, int height = 600, int fixHeight = 60,
                    int detailHeight = 50, const QString& masterField = {})
{
    db.exec({QStringLiteral("insert into t_ctlgrid (f_sysid, f_tempid, f_sequence, f_nameeg, f_sql, f_masterfield, "
                           "f_left, f_top, f_width, f_height, f_fixrows, f_fixheight, f_detailheight) "
                           "values ('8',?,1,'G1',?,?,100,300,1800,?,1,?,?)"),
            {QString::number(id), sql, masterField, height, fixHeight, detailHeight}});
}

inline void addGridCol(DbSession& db, int id, int colId, const QString& caption, const QString& field, int width = 400)
{
    // The fixed sequence 1 matches the one addGrid writes, so columns belong to the template's
    // single grid G1, and colId tells them apart.
    db.exec({QStringLiteral("insert into t_ctlgridcol (f_sysid, f_tempid, f_sequence, f_colid, f_colcaption, "
                           "f_colfield, f_colwidth) values ('8',?,1,?,?,?,?)"),
            {QString::number(id), colId, caption, field, width}});
}

// The text of a PDF, page by page (pdftotext's form feeds), or empty when it cannot be read.
inline QStringList pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A pdftotext that cannot start, or runs longer than 60 seconds, makes waitForFinished return
    // false.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    // A form feed follows each page, so "A\fB\f" splits into "A", "B" and an empty rest. Only that
    // one rest is removed; a blank page before it still counts.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The logged-in employee the template field names answer with.
inline void loginAs()
{
    // The login comes first, so the two values set below replace whatever it left there.
    LogInDoctor();
    Login().HospitalShortName = QStringLiteral("演示医院");
    Program().SystemCode = QStringLiteral("8");
}

}  // namespace printtest
