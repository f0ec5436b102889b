#pragma once
#include "common/EncounterState.h"
#include "common/PatientCover.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <vector>

class DbSession;

// Order templates in the prescription pages of the encounter window: the template kind a
// page asks the chooser for, and the lines of a chosen template taken into the page's
// unsaved prescription (TfrmYS_CFLR.TBtnRefrndClick for the pages 1 to 3). What is taken
// over is checked as typed lines are: the doctor's drug permissions, the dictionary's
// names and rounding (switch YS_MBYYSFYZ), the patient's recent use of a drug, and the
// stock and price of the page's pharmacy. The lines join the page's prescription with the
// state CFMXZT "2"; the visit's save writes them.

// TemplateUseKind of a page: western/patent (tag 1) "6" when its prescriptions take
// western and patent drugs together, else "1" for the kind item 1 ("成药处方") and "0"
// for "西药处方"; herbal "2"; narcotic "7"; lab pages (5, 8) "4"; the other request pages
// (4, 6, 10) "5"; empty for the record and summary pages.
QString TemplateUseKind(PageTag tag, int westernKindItem);

// The lines of the page a template goes into.
class ITemplateLineTarget {
public:
    virtual ~ITemplateLineTarget() = default;
    // A new line with the page's new-line defaults (its number, SFZBY0 "N" …); its row.
    virtual int AppendLine() = 0;
    // Fields the page's lines do not keep are left out by the page.
    virtual void SetValue(int row, const QString& field, const QVariant& value) = 0;
    virtual QString Text(int row, const QString& field) const = 0;
    // TfrmYS_CFLR.CalcDrugLineTotal with kind "0" (western and narcotic lines) or "2"
    // (herbal lines).
    virtual void CalcDrugLineTotal(int row, const QString& kind) = 0;
    // The herbal page's doses count EditZYTS.
    virtual void SetHerbalDoses(const QString& doses) = 0;
    virtual QString HerbalDoses() const = 0;
    // The page's grid takes the focus.
    virtual void FocusGrid() = 0;
    // Lines without a drug dropped (before the chooser opens; on the herbal page the blank
    // line at the end, after it closed).
    virtual void RemoveBlankLines() = 0;
    // How many lines the page holds.
    virtual int LineCount() const = 0;
};

// The page, pharmacy and patient a template is applied for.
struct TemplateUseContext {
    PageTag tag = PageTag::Western;  // 1 western/patent, 2 herbal, 3 narcotic
    QString kind;                    // TemplateUseKind of the page
    QString pharmacyCode;            // YFBMBH of the page's pharmacy combo; empty without one
    QString pharmacyName;            // the combo's text
    QString number;                  // the page's prescription number
    QString BRID00;                  // the patient
    PatientCover cover;              // the patient's
    // TfrmYS_CFLR.CheckDrugPermission over the template's lines (by field name): the
    // refusal to show, empty when every drug is within the doctor's levels. Unset: no
    // refusal.
    std::function<QString(const std::vector<QVariantMap>& lines)> permissionRefusal;
};

// What came of an application.
struct TemplateUseOutcome {
    bool refused = false;  // nothing applied: a permission, the dictionary or recent use
    int applied = 0;       // lines appended
    QStringList missing;   // "\"name(id)\"" of the drugs the pharmacy does not keep
};

// The chosen template line ids applied to the page's lines (Part of 4.121, the drug
// lines' steps 1 to 10), with every message of those steps. Database errors reach the
// caller (the lines appended so far stay on the page, unsaved).
TemplateUseOutcome ApplyTemplateDrugLines(DbSession& db, const QStringList& lineIds, const TemplateUseContext& context,
                                          ITemplateLineTarget& target);

// TfrmYS_CFLR.CheckTemplateDrugsMatchDictionary over rows of the template statement:
// every line's template name and rounding against the dictionary's; a warning naming the
// lines that differ and false, else true.
bool CheckTemplateDrugsMatchDictionary(const std::vector<QVariantMap>& lines);

// The card check of the template button: the card read must be the open patient's
// ("请先读卡,才能查询!" when none is read, "此卡非当前病人的卡,请重新读卡!" for another
// patient's). Reader: reads a card in mode "1" and gives the patient's id; false when no
// card was read.
bool TemplateCardCheck(const std::function<bool(QString& patientId)>& reader, const QString& openPatientId);
