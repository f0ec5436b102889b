/*
 * Tells a save's stops to the doctor and runs a unit of work whose questions are asked only after
 * it has rolled back. A stop is built as a plain value and only show() opens a box, so the caller
 * can undo its unit in between. An error that means a held row is worded differently from the
 * others, and the answers given in one save decide whether a write runs again or ends.
 */
#include "common/VisitSaveParts.h"
#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/UnitOfWork.h"

bool HeldByAnotherWorkstation(const DbError& e)
{
    // These are PostgreSQL SQLSTATE codes: class 55 covers states such as 55P03 (lock not
    // available), 40P01 is a deadlock and 40001 a serialization failure.
    const QString state = e.sqlState();
    return state.startsWith(QLatin1String("55")) || state == QLatin1String("40P01") || state == QLatin1String("40001");
}

QString RegistrationHeldText()
{
    return QStringLiteral("该病人的挂号信息正被其他工作站使用，这一步操作已撤销，请稍后再试。");
}

SaveStop SaveStop::detailBox(const QString& caption, const QString& text, const DbError& e, const QString& heldText)
{
    // A row another workstation holds is no fault of the program: the doctor reads what
    // happened and what to do; the step that failed and the server's words stay under
    // the details.
    if (HeldByAnotherWorkstation(e)) {
        const QString sentence = DBErrorMessage(e.text()).trimmed();
        const QString lead = heldText.isEmpty() ? sentence : heldText;
        return {Detail, caption, lead, text + QStringLiteral("\r\n") + e.text()};
    }
    return {Detail, caption, text, e.text()};
}

SaveStop SaveStop::database(const QString& caption, const DbError& e)
{
    return {Database, caption, {}, e.text()};
}

void SaveStop::show() const
{
    switch (kind) {
    case Silent:
        return;
    case Warning:
        ShowWarning(text);
        return;
    case Error:
        ShowError(text);
        return;
    case Information:
        ShowInfo(text);
        return;
    case Plain:
        MessageBoxes().msgBox(text, IMessageBoxes::Plain, caption.isEmpty() ? ApplicationTitle() : caption);
        return;
    case Detail:
        ShowDetailMessage(caption, text, detail, false);
        return;
    case Database:
        ShowDBError(caption, detail);
        return;
    }
}

bool WriteAskingOutside(DbSession& db, SaveAnswers& answers, const std::function<void(UnitOfWork&)>& write)
{
    // The loop ends because another round needs an answer not yet recorded: a write that repeats
    // an answered question returns false. Other exceptions pass through.
    for (;;) {
        UnitOfWork work(db);
        try {
            write(work);
            work.commit();
            return true;
        } catch (const SaveQuestion& question) {
            // Nothing stays locked while the doctor reads the question.
            work.rollback();
            const bool yes = MessageBoxes().question(question.text(), question.caption(), false,
                                                     question.noByDefault() ? IMessageBoxes::No : IMessageBoxes::Yes) ==
                             IMessageBoxes::Yes;
            // A No to a Confirm question returns false at once, while a No to a Choose question is
            // recorded and the write runs again.
            if (yes ? !answers.Agreed(question.about()) : !question.noGoesOn() || !answers.Declined(question.about()))
                return false;
        }
    }
}
