#pragma once
// Same crossing, spelled with quotes.
#include "app/MainWindow.h"
