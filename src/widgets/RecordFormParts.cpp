/*
 * Builds two rows of a record form, the vital signs and the tongue and pulse combos, as widgets
 * for the caller to place in a layout. Each function makes the holding widget, lets the caller's
 * maker create the inputs on it, sets labels and inputs alternately, and hands the inputs back
 * through its output arguments.
 */
#include "widgets/RecordFormParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace RecordFormParts {

QWidget* VitalsLine(QWidget* parent, const QString& prefix, const QString& pressureUnit, const VitalEditMaker& make,
                    TVitalEdits& edits)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    edits.temperature = make(line, prefix + QStringLiteral("Wd"), 0);
    edits.pulse = make(line, prefix + QStringLiteral("Xl"), 1);
    edits.breathing = make(line, prefix + QStringLiteral("Hx"), 2);
    edits.systolic = make(line, prefix + QStringLiteral("Ssy"), 3);
    edits.diastolic = make(line, prefix + QStringLiteral("Szy"), 4);
    const QString captions[] = {QStringLiteral("T"), QStringLiteral("℃,P"), QStringLiteral("次/分,R"),
                                QStringLiteral("次/分,BP"), QStringLiteral("/")};
    // Copied after the five makers have run, or it would hold the old pointers. captions[i]
    // belongs to order[i], so both arrays and the loop's bound of 5 must change together.
    QLineEdit* const order[] = {edits.temperature, edits.pulse, edits.breathing, edits.systolic, edits.diastolic};
    for (int i = 0; i < 5; ++i) {
        row->addWidget(new QLabel(captions[i], line));
        row->addWidget(order[i]);
    }
    row->addWidget(new QLabel(pressureUnit, line));
    row->addStretch(1);
    return line;
}

// The three output pointers are written and read back without a test, so each must point to a real
// variable.
QWidget* TonguePanel(QWidget* parent, const char* name, const char* tongueName, const char* coatingName,
                     const char* pulseName, const ComboMaker& make, QComboBox** tongue, QComboBox** coating,
                     QComboBox** pulse)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    *tongue = make(panel, tongueName);
    *coating = make(panel, coatingName);
    *pulse = make(panel, pulseName);
    row->addWidget(new QLabel(QStringLiteral("舌质"), panel));
    row->addWidget(*tongue);
    row->addWidget(new QLabel(QStringLiteral("舌苔"), panel));
    row->addWidget(*coating);
    row->addWidget(new QLabel(QStringLiteral("脉"), panel));
    row->addWidget(*pulse);
    row->addStretch(1);
    return panel;
}

}  // namespace RecordFormParts
