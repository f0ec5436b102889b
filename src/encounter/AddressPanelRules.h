#pragma once
#include <QString>
#include <QVariantList>

class EncounterWindowState;

// The rules of the patient address panel: the place picker's search for each level, what
// an accepted pick writes, and the heights the other-information box gives.

// The picker's condition on BM_BRXXZD for a level (1 province, 2 city, 3 county or town,
// 4 village) with its bound values: valid entries of the level under the place picked one
// level up, or valid under any parent (FJDID0 0).
struct PlaceFilter {
    QString filter;
    QVariantList values;
};
PlaceFilter PlacePickerFilter(int level, const EncounterWindowState& state);

// An accepted pick of a level: with a name, levels 1 to 3 keep its id as the parent of
// the next level's search (the village keeps none); without one the level's id goes
// back to "0" and its edit keeps what was typed. Returns whether the edit takes the name.
bool AcceptPlace(EncounterWindowState& state, int level, const QString& name, const QString& id);

// Heights after the other-information box was (un)checked: PanelDZXX, whether the
// diagnosis-method and treatment-plan lists show, Panel8 (taller when the history special
// diseases show, WsParams.YS_SFXSLSTSBZ beginning with "Y").
struct OtherInfoHeights {
    int panelDZXX = 30;
    bool listsVisible = false;
    int panel8 = 64;
};
OtherInfoHeights OtherInfoLayout(bool checked);
