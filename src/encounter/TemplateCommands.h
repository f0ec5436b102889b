#pragma once
#include "common/PageTag.h"
#include "core/Money.h"
#include <QString>
#include <functional>

class EncounterPages;
class IEncounterFrame;
class IItemTemplatePage;
class QWidget;

// The encounter window's two template buttons: "模板引用(&Y)" (TBtnRefrndClick) quotes the
// lines of an order template into the prescription page being written, "另存模板(&O)"
// (TBtnSaveAsClick) saves the page's stored prescription as an order template; on the
// record page both pop up the page's template menu. The chooser
// and the save-as dialog are those of the template windows (templates/); the lines are
// taken over by the prescription rules (prescription/TemplateUse.h) into the page, which
// offers its lines through ITemplateLineTarget.
class TemplateCommands {
public:
    TemplateCommands(IEncounterFrame& frame, EncounterPages& pages, QWidget* owner);

    void TBtnRefrndClick();
    void TBtnSaveAsClick();

    // Reads the patient's card (mode "1") and gives its patient; false when none was read.
    // The card reader by default; tests put their own.
    std::function<bool(QString& patientId)> ReadCard;
    // The desk registration's save for template use, and the visit's unpaid total: a visit
    // whose desk registration is still prepared is registered before a template is quoted
    // into it. Unset: nothing is registered here.
    std::function<bool()> RegisterVisitWithWallet;
    std::function<Money(const QString& GHH000)> GetUnpaidAmount;
    // The window's save command (保存), for other items being written when a template's
    // items join the visit.
    std::function<void()> SaveCommand;

private:
    // On a page with a template menu of its own (the record page) both buttons pop it up;
    // false elsewhere.
    bool popPageTemplateMenu(PageTag tag);
    // The request pages: the template's items become requests of the visit, committed
    // one by one (a lab request sent to the laboratory while its interface is on), then
    // the page is told (it reads its requests again and offers the clinic's own for
    // execution).
    void applyItemTemplate(PageTag tag, IItemTemplatePage& page);
    // Writes a desk registration left prepared; false (told) stops the template use.
    bool registerPreparedVisit();

    IEncounterFrame& m_frame;
    EncounterPages& m_pages;
    QWidget* m_owner;
};
