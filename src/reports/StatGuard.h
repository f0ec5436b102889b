#pragma once
#include "common/DbErrorText.h"
#include "core/DbError.h"
#include "core/MessageBoxes.h"

#include <QString>
#include <exception>

// Runs one step of a statistics window's handler: a database error ends it with the error
// shown under the window's caption, any other failure with its text; never the program.
template <class F> void StatGuarded(const QString& caption, F&& step)
{
    try {
        step();
    } catch (const DbError& e) {
        ShowDBError(caption, e);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}
