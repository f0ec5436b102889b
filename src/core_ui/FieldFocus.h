#pragma once

class QWidget;

// A refusal that names a field brings that field before the user: every scroll area
// around it scrolls so that the field is seen (a record page longer than the window
// keeps its lower boxes out of sight), then the field takes the focus. Nothing for a
// field that is hidden or disabled, which the user could not reach either.
void FocusRefusedField(QWidget* field);
