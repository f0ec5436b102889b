#pragma once
// What the patient chooser's sources share: its captions and small readings of settings
// and rows. Only the chooser includes it.
#include "common/WsParams.h"
#include "core_ui/WindowRegistry.h"
#include "db/DbResult.h"
#include "db/Parameter.h"
#include "db/SqlRoutines.h"

#include <QDialog>
#include <QString>

#include <memory>

inline const QString chooserCaption = QStringLiteral("门诊病人就诊");
inline const QString chooserAsk = QStringLiteral("询问");
inline const QString chooserCrLf2 = QStringLiteral("\r\n\r\n");

// The cash-registration conversion is on when the cash category names a real category.
inline bool chooserConversionOn()
{
    return WsParams.SF_GHLBBH != QStringLiteral("-100000");
}

inline QString chooserCol(const DbResult& r, const char* name)
{
    const QVariant v = r.value(QString::fromLatin1(name));
    return v.isNull() ? QString() : v.toString();
}

// A patient id as the card routines and the views hand it: a whole number, else none.
inline bool chooserIsPatientId(const QString& text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && t.size() <= 18 && IsAllDigits(t);
}

// The registration windows are QDialogs of the registration work, created by name.
inline std::unique_ptr<QDialog> chooserCreateDialog(const char* className, QWidget* owner)
{
    QWidget* w = CreateRegisteredWindow(QString::fromLatin1(className), owner);
    if (auto* d = qobject_cast<QDialog*>(w))
        return std::unique_ptr<QDialog>(d);
    delete w;
    return nullptr;
}

inline QString chooserWindowName(const char* className)
{
    // The registry's answer names the window without its leading "T".
    return QString::fromLatin1(className).mid(1);
}
