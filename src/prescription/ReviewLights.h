#pragma once
#include <QColor>
#include <QString>
#include <QStringList>

// The review lights: the integer TSYS00 of the prescription lines and headers, -1 when
// not reviewed. What a value means depends on the service whose scale applies: the TYT
// scale while WsParams.XT_SFSYTYTYYSCXT is 'Y' (1 red, the most serious, 2 yellow, 3
// light blue), else the PASS scale while PASS is on and its library was ready at its last
// answer (the PASS level + 1: 1 blue, 2 yellow, 3 red, 4 black, the most serious, 5
// orange); otherwise no light is drawn. DT leaves no lights.
enum class LightScale { None, Pass, Tyt };

// The scale the grids draw by now.
LightScale CurrentLightScale();

// The fill of a line's light cell; an invalid colour for no fill (an empty TSYS00 never
// fills). Light 5 of PASS is RGB(243, 215, 12) on the western grid and RGB(128, 64, 0) on
// the herbal and narcotic grids; any other value of a scale fills white.
QColor ReviewLightColour(LightScale scale, const QVariant& light, bool westernGrid);

// The header value a TYT review gives the page being saved, from its lines' lights in
// grid order: "1" when a line is 1; otherwise the first light greater than "1" compared
// as text; otherwise "-1" (lines 3 and 2, in this order, give "3").
QString TytPageHeaderValue(const QStringList& lineLights);
