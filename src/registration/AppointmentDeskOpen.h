#pragma once

class QMdiArea;
class QWidget;

// Opens the appointment desk "预约挂号管理" (TFrmYYGH) in the main window's area, as its
// command does: the encounter books the patient's next visit there after the visit ends.
// Null when it could not open (the reason is shown).
QWidget* OpenAppointmentDesk(QMdiArea* area);
