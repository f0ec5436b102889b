#pragma once
#include <QString>

#include <functional>
#include <type_traits>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLayout;
class QLineEdit;
class QScrollArea;
class QTabWidget;
class QTextEdit;
class QWidget;

// The outpatient record's form as the record page of the encounter window and the history
// windows' record tab both show it: the first-visit sheet TsCz "初诊" and the follow-up sheet
// TsFz "复诊" with their sections, vital signs, tongue and pulse. The sheets are built once
// here; each user says in a RecordFormLook what differs: how its editors are made, the
// captions and heights, the complaint field, what stands beside the complaint and beside
// the diagnosis caption, the panels the diagnoses sit in and the sheets' last row.
namespace RecordForm {

// The five edits of a vitals line, in the order they stand.
struct VitalEdits {
    QLineEdit* temperature = nullptr;  // T, "<prefix>Wd"
    QLineEdit* pulse = nullptr;        // P, "<prefix>Xl"
    QLineEdit* breathing = nullptr;    // R, "<prefix>Hx"
    QLineEdit* systolic = nullptr;     // BP before the slash, "<prefix>Ssy"
    QLineEdit* diastolic = nullptr;    // BP after the slash, "<prefix>Szy"
};

// Makes one vital-sign edit of the given object name on the line; slot 0..4 as above.
using VitalEditMaker = std::function<QLineEdit*(QWidget* line, const QString& name, int slot)>;
// Makes one tongue or pulse combo by its object name.
using ComboMaker = std::function<QComboBox*(QWidget* panel, const char* name)>;
// Makes one rich-text section of the record by its object name.
using SectionMaker = std::function<QTextEdit*(QWidget* parent, const char* name, int minHeight)>;
// Adds what stands in a row after the widgets the form puts there.
using RowFiller = std::function<void(QWidget* parent, QHBoxLayout* row, bool firstVisit)>;

// What differs between the users of the form.
struct RecordFormLook {
    // The first visit's captions in a column beside their sections (true) or above them;
    // the follow-up's always stand above.
    bool captionsBeside = false;
    // What ends every caption (":" or nothing).
    QString captionEnd;
    // The caption of the first visit's section SYSJC0.
    QString auxiliaryCaption;
    // The unit the blood pressure is written in.
    QString pressureUnit;
    // The heights that differ: the history section and the follow-up examination.
    int historyHeight = 80;
    int followUpExaminationHeight = 60;
    // The scroll areas' object names (empty: unnamed).
    QString firstVisitScrollName;
    QString followUpScrollName;
    // Whether ticking 体格检查 and 补充更正诊断 shows their panels.
    bool ticksShowPanels = false;

    SectionMaker section;
    VitalEditMaker vital;
    ComboMaker combo;
    // The complaint field REdtZs.
    std::function<QWidget*(QWidget* parent)> complaint;
    // After the complaint (first visit) or the change's caption (follow-up); may be empty.
    RowFiller besideHead;
    // After the first visit's diagnosis caption; may be empty.
    RowFiller besideDiagnosisCaption;
    // The panel the diagnoses sit in on each sheet.
    std::function<QWidget*(QWidget* parent, bool firstVisit)> diagnoses;
    // The last row of each sheet; empty: the sheets end with their handling.
    std::function<QLayout*(QWidget* parent, bool firstVisit)> footer;
};

// The examination of a sheet: vital signs, tongue and pulse (their panel), the text.
struct Examination {
    VitalEdits vitals;
    QWidget* tonguePanel = nullptr;
    QComboBox* tongue = nullptr;
    QComboBox* coating = nullptr;
    QComboBox* pulse = nullptr;
    QTextEdit* text = nullptr;
};

struct FirstVisitSheet {
    QWidget* page = nullptr;  // TsCz
    QScrollArea* scroll = nullptr;
    QWidget* complaint = nullptr;    // REdtZs, as the look made it
    QTextEdit* history = nullptr;    // REdtBs
    Examination examination;         // UEdt*, PnlSxmx, ECmbSz, ECmbSt, EcmbMx, REdtTgjc
    QWidget* diagnoses = nullptr;    // as the look made it
    QTextEdit* auxiliary = nullptr;  // REdtJyjc
    QTextEdit* handling = nullptr;   // REdtCl
};

struct FollowUpSheet {
    QWidget* page = nullptr;  // TsFz
    QScrollArea* scroll = nullptr;
    QTextEdit* change = nullptr;           // REdtBqbh
    QCheckBox* examinationTick = nullptr;  // ChkTgjc "体格检查"
    QCheckBox* diagnosesTick = nullptr;    // ChkBczd "补充更正诊断"
    QWidget* examinationPanel = nullptr;   // PnlFzTgjc, hidden
    Examination examination;               // UEdtFz*, PnlFzSxmx, ECmbFzSz, ECmbFzst, ECmbFzMx, REdtFztgjc
    QWidget* diagnoses = nullptr;          // as the look made it, hidden
    QTextEdit* handling = nullptr;         // REdtFzcl
};

// The sheets, added to the tabs in this order.
FirstVisitSheet AddFirstVisitSheet(QTabWidget* tabs, const RecordFormLook& look);
FollowUpSheet AddFollowUpSheet(QTabWidget* tabs, const RecordFormLook& look);

// The sheets' widgets into a user's Ui struct, which calls them by the form's component
// names (TsCz, REdtBs, UEdtWd … REdtFzcl); its combos are of the class its look's combo
// maker makes. The complaint, the scroll areas and the diagnoses are the user's to take.
template <typename Ui> void TakeSheets(Ui& ui, const FirstVisitSheet& first, const FollowUpSheet& followUp)
{
    using Combo = std::remove_pointer_t<decltype(ui.ECmbSz)>;
    ui.TsCz = first.page;
    ui.REdtBs = first.history;
    const Examination& e = first.examination;
    ui.UEdtWd = e.vitals.temperature;
    ui.UEdtXl = e.vitals.pulse;
    ui.UEdtHx = e.vitals.breathing;
    ui.UEdtSsy = e.vitals.systolic;
    ui.UEdtSzy = e.vitals.diastolic;
    ui.PnlSxmx = e.tonguePanel;
    ui.ECmbSz = static_cast<Combo*>(e.tongue);
    ui.ECmbSt = static_cast<Combo*>(e.coating);
    ui.EcmbMx = static_cast<Combo*>(e.pulse);
    ui.REdtTgjc = e.text;
    ui.REdtJyjc = first.auxiliary;
    ui.REdtCl = first.handling;

    ui.TsFz = followUp.page;
    ui.REdtBqbh = followUp.change;
    ui.ChkTgjc = followUp.examinationTick;
    ui.ChkBczd = followUp.diagnosesTick;
    ui.PnlFzTgjc = followUp.examinationPanel;
    const Examination& f = followUp.examination;
    ui.UEdtFzWd = f.vitals.temperature;
    ui.UEdtFzXl = f.vitals.pulse;
    ui.UEdtFzHx = f.vitals.breathing;
    ui.UEdtFzSsy = f.vitals.systolic;
    ui.UEdtFzSzy = f.vitals.diastolic;
    ui.PnlFzSxmx = f.tonguePanel;
    ui.ECmbFzSz = static_cast<Combo*>(f.tongue);
    ui.ECmbFzst = static_cast<Combo*>(f.coating);
    ui.ECmbFzMx = static_cast<Combo*>(f.pulse);
    ui.REdtFztgjc = f.text;
    ui.REdtFzcl = followUp.handling;
}

}  // namespace RecordForm
