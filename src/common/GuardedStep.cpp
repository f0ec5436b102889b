/*
 * Runs a callable and shows what it throws in a message box, with database errors caught ahead of
 * others.
 */
#include "common/GuardedStep.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"

#include <exception>

void RunGuarded(const QString& caption, const std::function<void()>& step)
{
    try {
        step();
    } catch (const DbError& e) {
        ShowDBError(caption, e);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}
