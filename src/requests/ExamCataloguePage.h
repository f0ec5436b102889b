#pragma once
#include "common/PageTag.h"
#include <functional>
#include "requests/RequestPage.h"
#include "requests/ExamRequests.h"
#include "requests/RequestForms.h"

#include <QWidget>
#include <memory>

class ISpecialDiseaseChoice;
class QComboBox;
class QLabel;
class QStandardItemModel;
class QTableWidget;
class QTreeWidget;
class CatalogueRequestMenu;
class TDBGridEh;
class TInputEditBDE;

// The catalogue-style exam page "检查(&6) " (tsJCXMLN, tag 10), shown when YS_JCXMSFXZLR is
// "Y": the exam catalogue as a tree, the exams of the chosen catalogue to tick with their
// price, insurance class and self-pay ratio, executing department, quantity, urgency and
// body part, and the visit's exam requests.
// The window's save writes every ticked exam as a request of its own
// (ExamCatalogueSavePart); a ticked exam without a department refuses the save.
class ExamCataloguePage : public RequestPageBase {
    Q_OBJECT
public:
    explicit ExamCataloguePage(QWidget* parent = nullptr, RequestFormEditorFn formEditor = RunRequestFormEditor);
    ~ExamCataloguePage() override;

    // The columns of the item list DBGridEhJCZLZD: the price, insurance class and self-pay
    // ratio are what the visit's patient pays for the exam.
    enum ItemColumn {
        ColTick,
        ColUrgent,
        ColName,
        ColPrice,
        ColClass,
        ColRatio,
        ColDepartment,
        ColQuantity,
        ColParts,
        ItemColumns
    };
    // The columns of the request list DBGridEhJCYW_LN. Its footer row reads "合计：" under
    // the item name and the sum of 总金额 for the requests listed.
    enum RequestColumn {
        ReqUrgent,
        ReqNumber,
        ReqGroup,
        ReqName,
        ReqQuantity,
        ReqAmount,
        ReqState,
        ReqDepartment,
        ReqDoctor,
        ReqDate,
        ReqDiagnosis,
        ReqDisease,
        ReqParts,
        ReqFormState,
        RequestColumns
    };

    PageTag Tag() const override { return PageTag::ExamLN; }
    void Attach(IEncounterFrame* frame) override;
    void ApplySettings(const EncounterPageSettings&) override {}
    void ShowPage() override { tsJCXMLNShow(); }
    // Show: the load, then the special-disease window when it applies, its choice
    // selected in EcbJctsbzLN.
    void tsJCXMLNShow();
    void ResetPage() override;
    // "增  加": the page is always ready for ticks; only the special-disease window when
    // the switches ask for it at the add, its choice selected in EcbJctsbzLN.
    void NewDocument() override;
    void BeginEdit() override {}
    void CancelEdit(bool activePage) override;
    void SetReadOnly(bool) override {}
    // In browse mode while the page is in front: 冲 销 as the list's first request allows.
    void ApplyButtonState(int mode) override;
    bool DeleteCurrent() override;
    void Quote(bool) override {}
    int EditFlag() const override { return 0; }
    std::vector<IVisitSavePart*> SaveParts() override;
    // An order template's items were written: the list read again.
    void TemplateItemsWritten(const QStringList&) override { LoadExamRequestsLN(); }
    void WindowActivated() override {}

    bool LoadExamRequestsLN();
    // The login department's open requests of the page executed after one question
    // (ExecuteOwnDepartmentExamItemsLN), offered after a save that wrote such a request;
    // then the balance and the list again on the last one executed.
    void ExecuteOwnDepartmentExamItemsLN();
    void LoadExamCatalogueTree();
    void LoadExamCatalogueItems(const QString& JCMLID);
    // Leaving the item search with a chosen item: the list holds that item alone, ticked
    // (IptEdtJcZxxm_LNExit). Enter in the search (with text) goes to the list's body parts.
    void IptEdtJcZxxm_LNExit();
    std::vector<ExamCatalogueRow> Rows() const { return m_rows; }

    // The request list's popup (PMenuYj_LN): pricing, detail items, the line's execution,
    // the reports, the appointment and the knowledge base.
    CatalogueRequestMenu* PMenuYj_LN = nullptr;

    // The body-part column: a space, digit or letter opens the body-part choice window for
    // the row's exam category; its choice becomes the row's names and codes.
    void ShowBodyPartWindow(int row);
    // The department column: a space, digit or letter lays the department lookup over the
    // cell with the typed character (ShowExamDepartmentLookup).
    void ShowExamDepartmentLookup(const QString& typed);
    // Leaving the lookup: a chosen department goes into the row (IptEdtJCZXKSExit).
    void IptEdtJCZXKSExit(bool toQuantity);
    // Double click on a request: with request forms in use its form (another doctor's
    // refused), else the doctor's own request priced (DBGridEhJCYW_LNDblClick).
    void DBGridEhJCYW_LNDblClick();
    // After the save: for each request just written whose item has a form type and no
    // form yet, "是否编辑电子申请单?" and on Yes its form.
    void AskRequestForms(const QStringList& written);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fillItems();
    // The request list's current row (-1 without one), and a row made current.
    int currentRequestRow() const;
    void setCurrentRequestRow(int row);
    // 冲 销 only when the list's first request is charged or executed ("2"/"3").
    void applyCancelOut();

    // The page's widgets by their names (tests find them by these object names).
    QTreeWidget* TreeViewYZFL = nullptr;
    TInputEditBDE* IptEdtJcZxxm_LN = nullptr;
    QTableWidget* DBGridEhJCZLZD = nullptr;
    TDBGridEh* DBGridEhJCYW_LN = nullptr;
    QStandardItemModel* m_requestRows = nullptr;  // the rows of DBGridEhJCYW_LN
    QComboBox* EcbJctsbzLN = nullptr;
    QLabel* lblJctsbzLN = nullptr;
    TInputEditBDE* IptEdtJCZXKS = nullptr;

    std::unique_ptr<ExamRequests> m_exams;
    std::unique_ptr<ExamCatalogueSavePart> m_savePart;
    std::vector<ExamCatalogueRow> m_rows;
    int m_deptRow = -1;
    RequestFormEditorFn m_formEditor;
    std::unique_ptr<RequestForms> m_forms;
};
