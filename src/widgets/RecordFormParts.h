#pragma once
#include <QString>

#include <functional>

class QComboBox;
class QLineEdit;
class QWidget;

// The parts of the outpatient record's form that the record page of the encounter window
// and the history windows' record tab both show: the vital-signs line and the tongue and
// pulse panel. The form is built once here; each user states what differs: how its edits
// and combos are made (editable with their checks, or for reading) and the unit of the
// blood pressure it prints.
namespace RecordFormParts {

// The five edits of a vitals line, in the order they stand.
struct TVitalEdits {
    QLineEdit* temperature = nullptr;  // T, "<prefix>Wd"
    QLineEdit* pulse = nullptr;        // P, "<prefix>Xl"
    QLineEdit* breathing = nullptr;    // R, "<prefix>Hx"
    QLineEdit* systolic = nullptr;     // BP before the slash, "<prefix>Ssy"
    QLineEdit* diastolic = nullptr;    // BP after the slash, "<prefix>Szy"
};

// Makes one vital-sign edit of the given object name on the line; slot 0..4 as above.
using VitalEditMaker = std::function<QLineEdit*(QWidget* line, const QString& name, int slot)>;

// "T_____℃,P____次/分,R____次/分,BP____/____<pressureUnit>", the edits on the blanks.
QWidget* VitalsLine(QWidget* parent, const QString& prefix, const QString& pressureUnit, const VitalEditMaker& make,
                    TVitalEdits& edits);

// Makes one combo of the panel by its object name.
using ComboMaker = std::function<QComboBox*(QWidget* panel, const char* name)>;

// "舌质 … 舌苔 … 脉 …" with the three combos, on a panel of the given object name.
QWidget* TonguePanel(QWidget* parent, const char* name, const char* tongueName, const char* coatingName,
                     const char* pulseName, const ComboMaker& make, QComboBox** tongue, QComboBox** coating,
                     QComboBox** pulse);

}  // namespace RecordFormParts
