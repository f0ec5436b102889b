#pragma once
// A header of a lower folder that reaches up into app/: the layer check must refuse it.
#include <app/MainWindow.h>
