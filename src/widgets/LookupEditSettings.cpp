#include "widgets/LookupEditSettings.h"
#include "widgets/InputEditBDE.h"
#include "common/WsParams.h"
#include "core_ui/BaseWindows.h"

#include <QPointer>

#include <stdexcept>

void ApplyInputEditSetting(TInputEditBDE& edit)
{
    // "Y" switches the memo and the Enter lookup on; anything else leaves them as the
    // window set them.
    if (WsParams.YS_XSYPSC)
        edit.QueryOption().DisplayMemo = true;

    const QString field = WsParams.FZSRF0;
    if (field == QStringLiteral("五笔码"))
        edit.InputFieldIndex = svWBM;
    else if (field == QStringLiteral("编码"))
        edit.InputFieldIndex = svBM;
    else if (field == QStringLiteral("名称"))
        edit.InputFieldIndex = svMC;
    else if (field == QStringLiteral("拼音码"))
        edit.InputFieldIndex = svPYM;
    else if (field == QStringLiteral("所有"))
        edit.InputFieldIndex = svALL;

    if (WsParams.IPTDRT == LookupMatch::Anywhere)
        edit.PPFX = pvQHPP;
    else if (WsParams.IPTDRT == LookupMatch::FromStart)
        edit.PPFX = pvXHPP;
    else
        edit.PPFX = pvWQPP;

    if (!WsParams.RTNRUM.isEmpty()) {
        bool ok = false;
        const int n = WsParams.RTNRUM.toInt(&ok);
        if (!ok)
            throw std::invalid_argument("RTNRUM is not an integer");
        edit.QueryOption().RecordNumber = n;
    }

    if (WsParams.YS_INPUTBMDIRECT)
        edit.EnterBh = true;

    if (edit.SelectedValues.isEmpty())
        edit.clear();
}

namespace {

// The lookup edits of a window in the order they were placed, a panel's before the ones
// placed after the panel. Another window inside this one (a dialog it owns, a hint list)
// keeps its own edits: those are set when that window is activated.
void CollectLookupEdits(QObject* parent, QList<QPointer<TInputEditBDE>>& edits)
{
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        if (auto* edit = qobject_cast<TInputEditBDE*>(widget))
            edits << edit;
        CollectLookupEdits(widget, edits);
    }
}

}  // namespace

void ApplyInputEditSettingsTo(QWidget* window)
{
    if (!window)
        return;
    QList<QPointer<TInputEditBDE>> edits;
    CollectLookupEdits(window, edits);
    for (auto it = edits.crbegin(); it != edits.crend(); ++it) {
        // Emptying an edit runs the window's handlers, which may have removed a later one.
        if (it->isNull())
            continue;
        try {
            ApplyInputEditSetting(**it);
        } catch (...) {
            // One badly set edit must not leave the others of the window unset.
        }
    }
}

void InstallLookupEditSettings()
{
    SetLookupEditsConfigurator(&ApplyInputEditSettingsTo);
}
