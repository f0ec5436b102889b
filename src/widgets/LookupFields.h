#pragma once
// Shared by the lookup edit's statements and its hint window; no other folder needs it.
#include "widgets/InputEditBDE.h"

// The field a search in the field f reads: the option's code, name, pinyin or wubi field
// ("所有" searches from the pinyin field).
QString LookupSearchField(const TQueryOption& o, TSRMValue f);
