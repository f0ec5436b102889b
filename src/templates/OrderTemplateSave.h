#pragma once
#include "templates/OrderTemplateLines.h"
#include "templates/OrderTemplates.h"

class DbSession;

// What the save of a template works on: the header being added or changed, the category
// it goes into, and the three line pages with their touched flags (only touched pages are
// checked and readied; the herbal lines are rewritten only when touched).
struct TemplateSaveInput {
    OrderScope scope = OrderScope::Personal;
    bool adding = false;
    QString categoryCode;
    QString caption;  // of the window, for the database messages
    TemplateHeader* header = nullptr;
    CachedRowsModel* western = nullptr;
    bool westernTouched = false;
    CachedRowsModel* items = nullptr;
    bool itemsTouched = false;
    HerbalTemplateLines* herbal = nullptr;
    bool herbalTouched = false;
};

// Where a refused save leaves the user.
enum class SaveStop {
    None,          // saved
    HeaderName,    // the name editor
    HeaderPinyin,  // the pinyin editor
    HeaderWubi,    // the wubi editor
    WesternLine,   // the dose of the western line failedRow
    HerbalLines,   // the herbal page
    Pharmacy,      // the one-pharmacy rule
    Database       // the database refused; its message was shown
};
struct SaveOutcome {
    SaveStop stop = SaveStop::None;
    int failedRow = -1;
    bool saved() const { return stop == SaveStop::None; }
};

// The save of a template: the header checks, the lines readied (a new template takes its
// id here and keeps it when the save fails later), the one-pharmacy rule, then one unit
// of work writing the header, the cached western and item lines and, when touched, the
// herbal lines. Every refusal shows its message. On success the cached line changes are
// marked as stored; on a failure they stay pending, so the user can correct and save
// again.
SaveOutcome SaveOrderTemplate(DbSession& db, TemplateSaveInput& in);
