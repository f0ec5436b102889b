/*
 * Turns the text of a failed database step into a sentence for the user and shows it with the full
 * text as details. A text that IsDbServerText accepts goes to DbServerMessage; the older ORA and
 * PLS rules serve plain texts and errors without an SQLSTATE. Both ShowDBError overloads test for
 * silenced key errors before they reach Show, so a result of 1 or 2 means that no box appeared.
 */
#include "common/DbErrorText.h"
#include "login/MessageBoxes.h"

#include <QList>

namespace {

const QString kUniqueKey = QStringLiteral("23505");
const QString kNotNull = QStringLiteral("23502");

QString AfterFirstColon(const QString& s)
{
    const int c = s.indexOf(u':');
    return c < 0 ? QString() : s.mid(c + 1);
}

// Rules 2 and 3 of the older form: from Marker, cut before the next "ORA", after the ":".
QString CompilerMessage(const QString& errMsg, const QString& marker)
{
    QString t = errMsg.mid(errMsg.indexOf(marker));
    const int ora = t.indexOf(QStringLiteral("ORA"));
    t = ora < 0 ? QString() : t.left(ora);
    return AfterFirstColon(t);
}

struct OraEntry {
    int pos;
    QString number;
};

QList<OraEntry> OraEntries(const QString& s)
{
    QList<OraEntry> out;
    for (int i = s.indexOf(QStringLiteral("ORA-")); i >= 0; i = s.indexOf(QStringLiteral("ORA-"), i + 4))
        out.append({i, s.mid(i + 4, 5)});
    return out;
}

// The text of an entry after its first ":", up to the start of the next entry.
QString EntryText(const QString& s, const QList<OraEntry>& e, int k)
{
    // An entry runs to the next "ORA-" or the end of the text: in "ORA-20001: full ORA-06512: at
    // x" entry 0 gives " full ", blanks kept.
    const int end = k + 1 < e.size() ? e[k + 1].pos : int(s.size());
    const QString entry = s.mid(e[k].pos, end - e[k].pos);
    return AfterFirstColon(entry);
}

// The message of the older form, and the number of its last entry ("" when none).
QString OlderFormMessage(const QString& errMsg, QString& lastNumber)
{
    lastNumber.clear();
    const int star = errMsg.indexOf(u'*');
    // The star rule comes first and leaves lastNumber empty, so such a text is never silenced as a
    // key error.
    if (star >= 0) {
        QString t = errMsg.left(star);
        const int colon = t.lastIndexOf(u':');
        return colon < 0 ? t : t.mid(colon + 1);
    }
    if (errMsg.contains(QStringLiteral("PLS")))
        return CompilerMessage(errMsg, QStringLiteral("PLS"));
    if (errMsg.contains(QStringLiteral("PL/SQL")))
        return CompilerMessage(errMsg, QStringLiteral("PL/SQL"));
    const QList<OraEntry> e = OraEntries(errMsg);
    if (e.isEmpty())
        return errMsg;
    // Numbers are compared as texts (the error number is text in the message): "2xxxx" and
    // above are raised by an application's stored procedure.
    auto application = [](const QString& n) { return n >= QStringLiteral("20000"); };
    // Takes the first unbroken run of application entries and answers its last one: with 20001,
    // 20002, 06512 the text of 20002 is shown. "06512" sorts below "20000" because its first
    // character is smaller.
    for (int k = 0; k < e.size(); ++k) {
        if (!application(e[k].number))
            continue;
        QString msg = EntryText(errMsg, e, k);
        while (k + 1 < e.size() && application(e[k + 1].number)) {
            ++k;
            msg = EntryText(errMsg, e, k);
        }
        return msg;  // an application error is always shown
    }
    // The text comes from the first entry but the number from the last; they belong together only
    // when there is a single entry.
    lastNumber = e.last().number;
    return EntryText(errMsg, e, 0);
}

int Show(const QString& caption, const QString& message, const QString& details)
{
    MessageBoxes().detailBox(caption.isEmpty() ? ApplicationTitle() : caption, message, details, false);
    return 0;
}

}  // namespace

QString DBErrorMessage(const QString& errMsg)
{
    if (IsDbServerText(errMsg))
        return DbServerMessage(errMsg);
    QString last;
    return OlderFormMessage(errMsg, last);
}

int ShowDBError(const QString& caption, const DbError& error, const QString& detail, bool silentKeyErrors)
{
    const QString state = error.sqlState();
    if (silentKeyErrors && state == kUniqueKey)
        return 1;
    if (silentKeyErrors && state == kNotNull)
        return 2;
    // Without an SQLSTATE the text itself must tell the kind of error, so the other overload looks
    // for the older numbers.
    if (state.isEmpty())
        return ShowDBError(caption, error.text(), detail, silentKeyErrors);
    QString details = error.text() + QStringLiteral("\r\n") + detail;
    // The statement is added only where neither the detail nor the error text already shows it.
    if (!error.statement().isEmpty() && error.statement() != detail && !error.text().contains(error.statement()))
        details += QStringLiteral("\r\n") + error.statement();
    return Show(caption, IsDbServerText(error.text()) ? DbServerMessage(error.text()) : error.text().trimmed(),
                details);
}

int ShowDBError(const QString& caption, const QString& errMsg, const QString& detail, bool silentKeyErrors)
{
    const QString details = errMsg + QStringLiteral("\r\n") + detail;
    // A plain text brings no SQLSTATE, so silentKeyErrors has no effect on a server text here.
    if (IsDbServerText(errMsg))
        return Show(caption, DbServerMessage(errMsg), details);
    QString last;
    const QString message = OlderFormMessage(errMsg, last);
    if (silentKeyErrors && last == QStringLiteral("00001"))
        return 1;
    if (silentKeyErrors && last == QStringLiteral("01400"))
        return 2;
    return Show(caption, message, details);
}

QString StripOraErrorText(const QString& msg)
{
    if (IsDbServerText(msg))
        return DbServerMessage(msg);
    QString t = msg;
    const int star = msg.indexOf(u'*');
    // "ORA-20001: full*x" has its colon at 9 and its star at 15, so the five characters " full"
    // remain.
    if (star >= 0) {
        const int colon = msg.indexOf(u':');
        // No ":" at all: from the start; a first ":" after the "*": nothing.
        t = colon < 0 ? msg.left(star) : colon < star ? msg.mid(colon + 1, star - colon - 1) : QString();
    }
    // Each pass removes one prefix through its colon, so the loop ends; the words of every entry
    // stay, unlike in DBErrorMessage: "ORA-00001: a ORA-06512: b" becomes " a  b".
    for (;;) {
        const int ora = t.indexOf(QStringLiteral("ORA-"));
        if (ora < 0)
            break;
        const int colon = t.indexOf(u':', ora);
        if (colon < 0)
            break;
        t.remove(ora, colon - ora + 1);
    }
    return t;
}

void ShowInvalidStatement(const QString& caption, const QString& sql, const DbError* error)
{
    QString cause;
    // No error means the statement was not run because it does more than read; 25006 is the
    // SQLSTATE for a write in a read-only transaction.
    if (!error)
        cause = DbErrorSentence(QStringLiteral("25006"));
    else if (IsDbServerText(error->text()))
        cause = DbServerMessage(error->text());
    else
        cause = error->text().trimmed();
    // Keeps the box from opening with a blank line when the error has no text.
    if (cause.isEmpty())
        cause = DbErrorSentence(QStringLiteral("42000"));
    QString details = QStringLiteral("无效的SQL语句：") + sql;
    if (error)
        details += QStringLiteral("\r\n") + error->text();
    MessageBoxes().detailBox(caption.isEmpty() ? ApplicationTitle() : caption,
                             cause + QStringLiteral("\n无效的SQL语句，语句见“详细情况”。"), details, false);
}
