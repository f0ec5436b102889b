/*
 * Picks the colour scale in force, maps one stored light to a cell fill and folds a page's lights
 * into one header value. ReviewLightColour is handed its scale and reads no settings itself.
 */
#include "prescription/ReviewLights.h"
#include "common/WsParams.h"
#include "outside/PassService.h"

#include <QVariant>

LightScale CurrentLightScale()
{
    if (WsParams.XT_SFSYTYTYYSCXT)
        return LightScale::Tyt;
    if (WsParams.YS_SFSYPASSXT) {
        IPassService* pass = PassService();
        if (pass && pass->LastReady())
            return LightScale::Pass;
    }
    return LightScale::None;
}

QColor ReviewLightColour(LightScale scale, const QVariant& light, bool westernGrid)
{
    if (scale == LightScale::None || light.isNull() || !light.isValid() || light.toString().trimmed().isEmpty())
        return {};
    bool ok = false;
    // Text that is no integer counts as 0 and so fills white, as a stored "-1" does.
    const int v = light.toString().trimmed().toInt(&ok);
    if (scale == LightScale::Tyt) {
        switch (ok ? v : 0) {
        case 1:
            return QColor(Qt::red);
        case 2:
            return QColor(Qt::yellow);
        case 3:
            return QColor(Qt::cyan);
        default:
            return QColor(Qt::white);
        }
    }
    switch (ok ? v : 0) {
    case 1:
        return QColor(Qt::blue);
    case 2:
        return QColor(Qt::yellow);
    case 3:
        return QColor(Qt::red);
    case 4:
        return QColor(Qt::black);
    case 5:
        return westernGrid ? QColor(243, 215, 12) : QColor(128, 64, 0);
    default:
        return QColor(Qt::white);
    }
}

QString TytPageHeaderValue(const QStringList& lineLights)
{
    QString first;
    for (const QString& l : lineLights) {
        if (l == QLatin1String("1"))
            return l;
        // The loop goes on after a first hit because a later "1" still wins. As text, "-1", "0"
        // and an empty light sort below "1" and are passed over: "-1", "2", "1" gives "1".
        if (first.isEmpty() && QString::compare(l, QLatin1String("1")) > 0)
            first = l;
    }
    return first.isEmpty() ? QStringLiteral("-1") : first;
}
