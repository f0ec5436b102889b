#pragma once
// Declared publicly and included by the header: both pass.
#include "core/Session.h"
#include "print/Pages.h"
