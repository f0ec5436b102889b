#pragma once
#include "common/PageTag.h"
#include "requests/RequestPage.h"
#include "requests/LabRequests.h"

#include <QWidget>
#include <functional>
#include <memory>

class ISpecialDiseaseChoice;
class QComboBox;
class QLabel;
class QTableWidget;
class QTreeWidget;
class CatalogueRequestMenu;
class TInputEditBDE;
class OtherItems;

// The catalogue-style lab page "检 验(&5)" (tsJYXMLN, tag 8), shown instead of the lab page
// when YS_JYXMLRFS is "1": the lab specialties as a tree of their codes, the items of the
// chosen specialty (and the ones below it) to tick with their quantity and urgency, and
// the visit's lab requests. The window's save writes every ticked item as a request of its
// own (LabCatalogueSavePart); there is no new or modify mode.
class LabCataloguePage : public RequestPageBase {
    Q_OBJECT
public:
    explicit LabCataloguePage(QWidget* parent = nullptr);
    ~LabCataloguePage() override;

    PageTag Tag() const override { return PageTag::LabLN; }
    void Attach(IEncounterFrame* frame) override;
    void ApplySettings(const EncounterPageSettings& settings) override;
    void ShowPage() override { tsJYXMLNShow(); }
    // Show: the load, then the special-disease window at every show when it applies, its
    // choice selected in EcbJytsbzLN and the items listed again.
    void tsJYXMLNShow();
    void ResetPage() override;
    void NewDocument() override {}
    void BeginEdit() override {}
    void CancelEdit(bool activePage) override;
    void SetReadOnly(bool) override {}
    // 删除 on the page's requests: one line (the current one when none is selected) must be
    // the doctor's own ("该项目非本医师的申请检验项目，不能进行删除操作！" stops) and is asked
    // about by its name; several are asked about once ("真的要删除所选的项目吗?") and each
    // is deleted in turn, another doctor's or a charged one told and passed. Each request is
    // deleted in a unit of its own under its lock (LabRequests::DeleteOne); the list is
    // read again after.
    bool DeleteCurrent() override;
    // 冲销 of the current request of the list, as on the lab page.
    void CancelChargedDocument() override;
    void Quote(bool) override {}
    int EditFlag() const override { return 0; }
    std::vector<IVisitSavePart*> SaveParts() override;
    // An order template's items were written: the list read again and the execution of
    // the login department's own items offered.
    void TemplateItemsWritten(const QStringList& written) override
    {
        LoadLabRequestsLN();
        OfferOwnDepartmentExecution(written);
    }
    // The newer lab item picker's filter for the patient and the doctor's scope.
    void WindowActivated() override { ApplyItemScope(); }
    void ApplyItemScope();

    std::function<void(const QStringList& groups)> printSheets;
    LisConnection lisLink;
    // The request list's popup (PMenuYj_LN).
    CatalogueRequestMenu* PMenuYj_LN = nullptr;

    bool LoadLabRequestsLN();
    // "执行本科室项目" over the page's requests (ExecuteOwnDepartmentLabItemsLN): the
    // login department's open requests executed after one question; then the balance, the
    // list again and its last row. Also offered after a save that wrote such a request.
    void ExecuteOwnDepartmentLabItemsLN();
    // The execution offered when the login department executes one of these requests of
    // the list (after a save, after an order template).
    void OfferOwnDepartmentExecution(const QStringList& written);
    // The specialty tree from BM_JYZYZB (CreateTreeView).
    void CreateTreeView();
    void LoadCatalogueItemsByTreeNode(const QString& code);
    // List mode (YS_SFSYSXZYZBMS not "Y"): the items of the specialty of a list row.
    void LoadCatalogueItemsBySpecialty(int row);
    // Leaving the item lookup with a chosen item: its detail items, all ticked.
    void IptEdtJyZxxm_LNExit();
    // The item classes of TCMB_XMFL_LN (BuildItemCategoryTree); the first is chosen.
    void BuildItemCategoryTree();
    // A class chosen in TCMB_XMFL_LN: its items, none ticked.
    void TCMB_XMFL_LNChange();
    // The department picker over the current row's department cell, with the typed
    // character as its start text (ShowLabExecDeptPicker).
    void ShowLabExecDeptPicker(const QString& typed);
    // Leaving the picker: a chosen department goes into the row (IptEdtYJKS_LNExit).
    void IptEdtYJKS_LNExit();
    std::vector<LabCatalogueRow> Rows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The patient, the login department's branch and the special disease the item lists
    // keep to.
    LabItemScope itemScope() const;
    void itemCellChanged(int row, int column);
    void requestRowChanged();
    void reloadItems();
    void fillItems();
    void fillRequests();

    // The page's widgets by their names (tests find them by these object names).
    QTreeWidget* tv_ZYZB = nullptr;
    QTableWidget* DBGridEhZY = nullptr;  // the specialty list
    TInputEditBDE* IptEdtJyZxxm_LN = nullptr;
    QTableWidget* DBGridEhJyzxxm_LN = nullptr;
    QTableWidget* DBGridEhJyxmLN = nullptr;
    QLabel* lblXMFL_LN = nullptr;
    QComboBox* EcbJytsbzLN = nullptr;
    QLabel* lblJytsbzLN = nullptr;
    QComboBox* TCMB_XMFL_LN = nullptr;  // entries index m_classNodes
    TInputEditBDE* IptEdtYJKS_LN = nullptr;

    std::unique_ptr<LabRequests> m_lab;
    std::unique_ptr<LabCatalogueSavePart> m_savePart;
    std::vector<LabCatalogueRow> m_rows;
    QString m_labDeptId;
    bool m_treeMode = false;
    std::vector<std::pair<QString, QString>> m_specialties;
    std::unique_ptr<OtherItems> m_items;  // executing departments of an item
    QList<TZLXMInfo> m_classNodes;
    bool m_classesBuilt = false;
    bool m_lisResent = false;  // what the laboratory was not told went at the page's first show
    int m_deptRow = -1;
};
