#pragma once
#include "common/EncounterPage.h"
#include "requests/LabRequests.h"

#include <QWidget>
#include <functional>
#include <memory>

class QTableWidget;
class QTreeWidget;
class TInputEditBDE;

// The catalogue-style lab page "检 验(&5)" (tsJYXMLN, tag 8), shown instead of the lab page
// when YS_JYXMLRFS is "1": the lab specialties as a tree of their codes, the items of the
// chosen specialty (and the ones below it) to tick with their quantity and urgency, and
// the visit's lab requests. The window's save writes every ticked item as a request of its
// own (TLabCatalogueSavePart); there is no new or modify mode.
class TLabCataloguePage : public QWidget, public IEncounterPage {
    Q_OBJECT
public:
    explicit TLabCataloguePage(QWidget* parent = nullptr);
    ~TLabCataloguePage() override;

    int Tag() const override { return PageTag::LabLN; }
    void Attach(IEncounterFrame* frame) override;
    void ApplySettings(const TEncounterPageSettings& settings) override;
    void ShowPage() override { LoadLabRequestsLN(); }
    void ResetPage() override;
    void NewDocument() override {}
    void BeginEdit() override {}
    void CancelEdit(bool activePage) override;
    void SetReadOnly(bool) override {}
    void ApplyButtonState(int) override {}
    void DeleteCurrent() override {}
    void Quote(bool) override {}
    void Browse(bool) override {}
    int EditFlag() const override { return 0; }
    std::vector<IVisitSavePart*> SaveParts() override;
    void EditedPageActivated() override {}
    void WindowActivated() override {}

    std::function<void(const QStringList& groups)> printSheets;

    bool LoadLabRequestsLN();
    // The specialty tree from BM_JYZYZB (CreateTreeView).
    void CreateTreeView();
    void LoadCatalogueItemsByTreeNode(const QString& code);
    // List mode (YS_SFSYSXZYZBMS not "Y"): the items of the specialty of a list row.
    void LoadCatalogueItemsBySpecialty(int row);
    // Leaving the item lookup with a chosen item: its detail items, all ticked.
    void IptEdtJyZxxm_LNExit();
    std::vector<TLabCatalogueRow> Rows() const;
    TRequestVisit CurrentVisit() const;

    QTreeWidget* tv_ZYZB = nullptr;
    QTableWidget* DBGridEhZY = nullptr;  // the specialty list
    TInputEditBDE* IptEdtJyZxxm_LN = nullptr;
    QTableWidget* DBGridEhJyzxxm_LN = nullptr;
    QTableWidget* DBGridEhJyxmLN = nullptr;

private:
    void fillItems();
    void fillRequests();

    IEncounterFrame* m_frame = nullptr;
    std::unique_ptr<TLabRequests> m_lab;
    std::unique_ptr<TLabCatalogueSavePart> m_savePart;
    std::vector<TLabCatalogueRow> m_rows;
    QString m_labDeptId;
    bool m_treeMode = false;
    std::vector<std::pair<QString, QString>> m_specialties;
};
