#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class IEncounterFrame;
class QAbstractItemView;
class QAction;
class QMenu;
class DrugReviewSavePart;
struct PrescriptionDraft;
struct ReviewPage;

// The drug reviews on a prescription page with line entry: the review items of the
// grid's pop-up menu PCyzd (PASS N2 to N29, DT DTCD1 to DTCD11, TYT TYTCD1, the in-house
// knowledge base N_YNZDZSK_YP), the hints when a drug is chosen for a line (PASS's floating
// hint, DT's command 12), the TYT line detail of a double click, and the page's review
// part of the save. The page owns it; the actions keep the object names of the menu
// items.
class ReviewPageTools : public QObject {
    Q_OBJECT
public:
    ReviewPageTools(QMenu* menu, QAbstractItemView* grid, PrescriptionDraft& draft, IEncounterFrame& frame);
    ~ReviewPageTools() override;

    // PCyzdPopup's review share: PassQueryCurrentDrug, SetDtMenuVisibility and
    // SetTytMenuVisibility for the moment the menu opens.
    void Popup();
    // PassShowDrugHint and DT's command 12 for the drug just chosen on the row.
    void DrugChosen(int row);
    // DBgEhXYCFDblClick / DBgEhDMCFDblClick (the herbal grid does nothing).
    void LineDoubleClicked(int row);

    // A menu item by its object name (null when there is none).
    QAction* Item(const QString& name) const;
    DrugReviewSavePart* SavePart() const { return m_part.get(); }

private:
    ReviewPage page() const;
    int currentRow() const;
    QString currentText(const char* field) const;
    QAction* add(QMenu* menu, const char* name, const char* caption, std::function<void()> run);
    void addPassItems();
    void addDtItems();
    void passCommand(int command);
    void passReview(int command);

    QMenu* m_menu;
    QAbstractItemView* m_grid;
    PrescriptionDraft& m_draft;
    IEncounterFrame& m_frame;
    std::unique_ptr<DrugReviewSavePart> m_part;
    std::map<QString, QAction*> m_items;
    std::map<QAction*, QString> m_passStates;  // the state code that enables a PASS item
    bool m_passHidden = false;                 // hidden once, for the life of the page
};
