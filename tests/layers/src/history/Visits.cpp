// A source reaching up into app/, which history does not declare: the check refuses it.
#include "history/Visits.h"
#include "app/MainWindow.h"
