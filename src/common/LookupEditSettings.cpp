/*
 * Carries the workstation parameters over to the lookup edits of a window.
 * InstallLookupEditSettings hands ApplyInputEditSettingsTo over as the configurator; run for a
 * window, it finds the TInputEditBDE descendants and sets each through ApplyInputEditSetting.
 * WsParams is read at that moment, so a later change of a parameter reaches an edit only when the
 * settings are applied again.
 */
#include "common/LookupEditSettings.h"
#include "common/InputEditBDE.h"
#include "common/WsParams.h"
#include "core/BaseWindows.h"

#include <stdexcept>

void ApplyInputEditSetting(TInputEditBDE& edit)
{
    edit.QueryOption().DisplayMemo = WsParams.YS_XSYPSC == QStringLiteral("Y");

    // A text that matches none of the five names leaves InputFieldIndex as it was.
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

    if (WsParams.IPTDRT == QStringLiteral("N"))
        edit.PPFX = pvQHPP;
    else if (WsParams.IPTDRT == QStringLiteral("Y"))
        edit.PPFX = pvXHPP;
    else
        edit.PPFX = pvWQPP;

    if (!WsParams.RTNRUM.isEmpty()) {
        bool ok = false;
        // A failed conversion throws with DisplayMemo, InputFieldIndex and PPFX already set, and
        // EnterBh still untouched.
        const int n = WsParams.RTNRUM.toInt(&ok);
        if (!ok)
            throw std::invalid_argument("RTNRUM is not an integer");
        edit.QueryOption().RecordNumber = n;
    }

    edit.EnterBh = WsParams.YS_INPUTBMDIRECT == QStringLiteral("Y");

    if (edit.SelectedValues.isEmpty())
        edit.clear();
}

void ApplyInputEditSettingsTo(QWidget* window)
{
    if (!window)
        return;
    const QList<TInputEditBDE*> edits = window->findChildren<TInputEditBDE*>();
    for (auto it = edits.crbegin(); it != edits.crend(); ++it) {
        try {
            ApplyInputEditSetting(**it);
        } catch (const std::exception&) {
            // One badly set edit must not leave the others of the window unset.
        }
    }
}

void InstallLookupEditSettings()
{
    SetLookupEditsConfigurator(&ApplyInputEditSettingsTo);
}
