#pragma once
#include "db/DbResult.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class DbSession;

// The rules of the template chooser "引用医师事先定义好的模板" (TfrmYJ_Cfmbyy): which templates
// and lines a page of the encounter window is offered, the stock state of the drug lines
// in the page's pharmacy, the replacement of a stopped drug inside a stored template, and
// the lines chosen. The chooser hands back template line ids (MXID00 of xt_ypmbmx or
// XT_ZLMBMX), in the order they were chosen; the page builds its lines from them.
//
// Page kinds: "0" western, "1" patent, "6" both (the western/patent page), "2" herbal, "7"
// narcotic, "4" and "5" the request pages, "3" items without choosing, empty every kind.
// Every value reaches the statements bound; the kind and the page only choose among the
// program's own statement texts.

// The parameters of the chooser, read when it is created.
struct TemplateChooserSettings {
    bool tickSelection = false;                     // YS_MBYYSFYGXKJXXZYY "Y": item lines chosen by their ticks
    QString itemTickDefault = QStringLiteral("1");  // YS_YJMBSFMRQX: "1" ticked, "0" not
};
TemplateChooserSettings ReadTemplateChooserSettings();

// A drug line can be given from the pharmacy: its drug is not stopped and the pharmacy's
// stock row is neither blocked (ZTBZ00 "1") nor unstocked (PDXH00 "0"); a drug without a
// stock row there counts as blocked.
bool TemplateDrugLineUsable(const QString& TZRQ00, const QString& ZTBZ00, const QString& PDXH00);

class TemplateChooser {
public:
    TemplateChooser(DbSession& db, const QString& pageKind, const QString& pharmacyCode);

    const QString& PageKind() const { return m_kind; }
    const QString& PharmacyCode() const { return m_pharmacy; }

    // The line pages the kind shows.
    bool ShowsWestern() const;
    bool ShowsItems() const;
    bool ShowsHerbal() const;
    // Kind "3": only whole templates are quoted (no adding, removing or choosing).
    bool ChoosingHidden() const;

    // The category rows of the three scopes the doctor may use (LoadCategoryTree).
    DbResult CategoryRows();
    // The templates of a category code (the tree page) and every template the doctor may
    // use (the list page), with the kind's content filter.
    DbResult TemplatesOf(const QString& categoryCode);
    DbResult AllTemplates();
    // The lines of a template by page, with the stock state of the pharmacy (drug pages)
    // or the tick value Tick (items: FLAG00), as the line grids show them.
    DbResult WesternLines(const QString& templateId);
    DbResult HerbalLines(const QString& templateId);
    DbResult ItemLines(const QString& templateId, const QString& tick);
    // The chosen lines (ShowSelectedLines), by page.
    DbResult ChosenWesternLines(const QStringList& ids);
    DbResult ChosenHerbalLines(const QStringList& ids);
    DbResult ChosenItemLines(const QStringList& ids);

    // OfferStoppedDrugSubstitute: for an unusable drug line, a drug of the same name and
    // class (else one whose alias is the drug's name) that is not stopped and has usable
    // stock in the pharmacy; asked about unless the branch drug catalogue lists it for
    // the login department's hospital; on Yes the stored template line takes it
    // (committed). Without a candidate an information box says the template needs care.
    // True when the line was replaced. Database errors reach the caller.
    bool OfferStoppedDrugSubstitute(const QString& drugId, const QString& lineId, const QString& lineDrugName);
    // IsBranchCatalogueDrug: the general dictionary's "不同分院药品目录" lists the drug for
    // the login department's hospital.
    bool IsBranchCatalogueDrug(const QString& name, const QString& drugId);

    // ---- the chosen lines --------------------------------------------------------------
    QStringList SelectedLines;
    void AddLine(const QString& lineId) { SelectedLines << lineId; }
    // Removes the first occurrence.
    void RemoveLine(const QString& lineId);

private:
    QString drugFilter(bool herbal) const;
    QString templateFilter(const QString& alias) const;
    QVariant pharmacy() const;

    DbSession& m_db;
    QString m_kind;
    QString m_pharmacy;
};
