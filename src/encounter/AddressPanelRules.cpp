/*
 * Links the levels of the place picker through ids kept in the encounter state, and sizes the
 * other-information panels. AcceptPlace stores the id picked at level 1, 2 or 3. PlacePickerFilter
 * binds that id as the parent when the next level is searched, so a pick has to be accepted before
 * the level below it is filtered.
 */
#include "encounter/AddressPanelRules.h"
#include "common/EncounterState.h"
#include "common/WsParams.h"
#include "db/SqlRoutines.h"

namespace {

// An id of the place dictionary as the number it is; anything else names no place.
QVariant PlaceId(const QString& id)
{
    const QVariant v = NumberOrNull(id.trimmed());
    return v.isNull() ? QVariant(0) : v;
}

}  // namespace

PlaceFilter PlacePickerFilter(int level, const EncounterWindowState& state)
{
    PlaceFilter f;
    // Each ? in a filter needs its value appended in the same case; a level outside 1 to 4 gives
    // an empty filter and no values.
    switch (level) {
    case 1:
        f.filter = QStringLiteral(" SFYX00='Y' and ZDLB00=1 ");
        break;
    case 2:
        f.filter = QStringLiteral(" SFYX00='Y' and ZDLB00=2 and (FJDID0=0 or FJDID0=?)");
        f.values << PlaceId(state.FProvinceId);
        break;
    case 3:
        f.filter = QStringLiteral(" SFYX00='Y' and ZDLB00=3 and (FJDID0=0 or FJDID0=?)");
        f.values << PlaceId(state.FCityId);
        break;
    case 4:
        f.filter = QStringLiteral(" SFYX00='Y' and ZDLB00=4 and (FJDID0=0 or FJDID0=?)");
        f.values << PlaceId(state.FCountyId);
        break;
    default:
        break;
    }
    return f;
}

bool AcceptPlace(EncounterWindowState& state, int level, const QString& name, const QString& id)
{
    QString* kept = level == 1   ? &state.FProvinceId
                    : level == 2 ? &state.FCityId
                    : level == 3 ? &state.FCountyId
                                 : nullptr;
    if (name.isEmpty()) {
        if (kept)
            *kept = QStringLiteral("0");
        return false;
    }
    if (kept)
        *kept = id;
    return true;
}

OtherInfoHeights OtherInfoLayout(bool checked)
{
    const bool history = WsParams.YS_SFXSLSTSBZ.left(1) == QStringLiteral("Y");
    OtherInfoHeights l;
    l.panelDZXX = checked ? 52 : 30;
    l.listsVisible = checked;
    // Checking the box adds 26 with or without the history part: 85 becomes 111, 64 becomes 90.
    l.panel8 = checked ? (history ? 111 : 90) : (history ? 85 : 64);
    return l;
}
