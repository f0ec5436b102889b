/*
 * Holds what the exam and the lab request page have in common, with the request kind choosing
 * between them wherever they differ. A page builds its widgets through the New... factories, which
 * also remember the item picker, the diagnosis lookup and the detail grid. Attach() then supplies
 * the frame, the database session and the item rules, on which the department list and the command
 * buttons depend. The detail grid itself stores the picked details between ShowDetails() and
 * PanelDetails().
 */
#include "requests/RequestPage.h"
#include "db/DbError.h"
#include "common/DbErrorText.h"

#include "common/DiseaseKindChoice.h"
#include "common/EncounterState.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "requests/OtherItems.h"
#include "requests/OverlayLookup.h"
#include "requests/RequestListGrid.h"
#include "requests/RequestLookups.h"
#include "widgets/InputEditBDE.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableWidget>

// The gate refuses by throwing. SilentAbort ends the load without a message, a database error is
// shown first, and both give false; without a gate loading is allowed. Other exceptions reach the
// caller.
bool RequestListLoadAllowed(const std::function<void(const QString& origin)>& orderGate)
{
    if (!orderGate)
        return true;
    try {
        orderGate(QStringLiteral("0"));
    } catch (const SilentAbort&) {
        return false;
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        return false;
    }
    return true;
}

RequestPageBase::RequestPageBase(const char* objectName, QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(objectName));
}

RequestPageBase::~RequestPageBase() = default;

// Before Attach() there is no frame and the result is a default visit.
RequestVisit RequestPageBase::CurrentVisit() const
{
    return m_frame ? RequestVisitOf(m_frame->Visit()) : RequestVisit{};
}

RequestPage::RequestPage(RequestKind kind, const char* objectName, QWidget* parent)
    : RequestPageBase(objectName, parent), m_kind(kind)
{
}

RequestPage::~RequestPage() = default;

PageTag RequestPage::Tag() const
{
    return m_kind == RequestKind::Exam ? PageTag::Exam : PageTag::Lab;
}

// The frame must not be null. It is stored before AttachKind() runs, so the kind's own part can
// already use it.
void RequestPage::Attach(IEncounterFrame* frame)
{
    m_frame = frame;
    AttachKind(*frame);
    m_rules = std::make_unique<OtherItems>(frame->Session(), WsParams);
    // The lookups get their session only here, so they must be created before Attach(); a page
    // without one of them simply skips it.
    if (m_itemPicker)
        m_itemPicker->setSession(&frame->Session());
    if (m_diagnosis)
        m_diagnosis->setSession(&frame->Session());
}

// Each kind has its own flag in the shared visit, so editing exams does not mark the lab page as
// being edited. Without a frame it is 0, which counts as not editing.
int RequestPage::EditFlag() const
{
    if (!m_frame)
        return 0;
    return m_kind == RequestKind::Exam ? m_frame->Visit().EditFlagExam : m_frame->Visit().EditFlagLab;
}

TInputEditBDE* RequestPage::NewItemPicker(const char* name, std::initializer_list<LookupColumn> columns)
{
    // The item category of the kind: "3" exams and treatments, "4" laboratory tests.
    m_itemPicker =
        NewPinyinLookup(this, name, QStringLiteral("VW_YS_FBFYYZ"),
                        m_kind == RequestKind::Exam ? QStringLiteral("LBBH00='3'") : QStringLiteral("LBBH00='4'"),
                        columns, "ZLXMBH", "ZLXMJC");
    return m_itemPicker;
}

OverlayLookup* RequestPage::NewDiagnosisLookup(QLineEdit* edit, const char* name, QWidget* next)
{
    // The closing lambda reads the edit flag whenever it is called, so the lookup can be built
    // before a frame is attached.
    m_diagnosis = new OverlayLookup(edit, name, QStringLiteral("vw_XT_ICD900"),
                                    {{"ZDMC00", "诊断名称", 180, true},
                                     {"ICD100", "ICD10编码", 80, true},
                                     {"PYSM00", "拼音首码", 60, false},
                                     {"WBSM00", "五笔首码", 60, false}},
                                    "ICD100", 1, [this] { return EditFlag() != 0; });
    // The widget is held as a plain pointer and must still exist when a diagnosis is chosen.
    m_diagnosis->OnChosen = [next] { next->setFocus(Qt::OtherFocusReason); };
    return m_diagnosis;
}

QTableWidget* RequestPage::NewDetailGrid(const char* name, const QString& caption)
{
    // Column 0 holds the tick and has a blank heading, column 1 the name. ShowDetails() and
    // PanelDetails() rely on this layout and on the grid having been created.
    m_details = new QTableWidget(0, 2, this);
    m_details->setObjectName(QString::fromLatin1(name));
    m_details->setHorizontalHeaderLabels({QStringLiteral(" "), caption});
    m_details->horizontalHeader()->setStretchLastSection(true);
    m_details->verticalHeader()->hide();
    return m_details;
}

RequestListGrid* RequestPage::NewRequestList(const char* name, const QStringList& captions)
{
    auto* list = new RequestListGrid(captions, this);
    list->setObjectName(QString::fromLatin1(name));
    return list;
}

QStandardItem* RequestPage::ListCell(const QString& text)
{
    auto* item = new QStandardItem(text);
    // Leaving out the editable flag makes the cell read-only while it can still be selected.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QTableWidgetItem* RequestPage::Cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

void RequestPage::ShowDetails(const std::vector<LabDetail>& details)
{
    m_details->setRowCount(int(details.size()));
    for (int r = 0; r < int(details.size()); ++r) {
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        tick->setCheckState(details[size_t(r)].picked ? Qt::Checked : Qt::Unchecked);
        // The item id travels unseen in the tick cell, from where PanelDetails() takes it back.
        tick->setData(Qt::UserRole, details[size_t(r)].ZLXMID);
        m_details->setItem(r, 0, tick);
        m_details->setItem(r, 1, Cell(details[size_t(r)].ZLXMJC));
    }
}

// Rebuilds the details from the grid, including ticks the doctor has changed. Only id, name and
// tick are restored. Both cells of each row must exist, as ShowDetails() leaves them.
std::vector<LabDetail> RequestPage::PanelDetails() const
{
    std::vector<LabDetail> out;
    for (int r = 0; r < m_details->rowCount(); ++r) {
        LabDetail d;
        d.ZLXMID = m_details->item(r, 0)->data(Qt::UserRole).toString();
        d.ZLXMJC = m_details->item(r, 1)->text();
        d.picked = m_details->item(r, 0)->checkState() == Qt::Checked;
        out.push_back(d);
    }
    return out;
}

// Needs Attach() first, which creates the rules. The choice falls on the kept department if it is
// still offered, otherwise on the item's own one.
void RequestPage::FillDepartments(QComboBox* box, const QString& itemId, const QString& keep)
{
    const ExecDepartment dept = m_rules->GetItemExecutionDepartment(itemId, CurrentVisit());
    box->clear();
    // value() gives an empty name when there are fewer names than ids, so the id is still offered.
    for (int i = 0; i < dept.candidateIds.size(); ++i)
        box->addItem(dept.candidateNames.value(i), dept.candidateIds[i]);
    // With no candidates the item's own department becomes the only entry; without that either,
    // the box stays empty.
    if (box->count() == 0 && !dept.id.isEmpty())
        box->addItem(dept.name, dept.id);
    int at = keep.isEmpty() ? -1 : box->findData(keep);
    if (at < 0)
        at = box->findData(dept.id);
    // With candidates 12 and 15 and own department 12, keep 15 selects row 1, and keep 20 is not
    // found and falls back to row 0. If neither matches, a single entry is taken, but several
    // leave the box unselected so that nothing is chosen by chance.
    box->setCurrentIndex(at >= 0 ? at : (box->count() == 1 ? 0 : -1));
}

// Sets the buttons for browsing: adding is possible, saving and cancelling are not. Only editing,
// which needs a line, and TBtnCXCF depend on the arguments.
void RequestPage::EnableBrowseCommands(bool anyLines, bool cancelOut)
{
    using C = EncounterCommand;
    m_frame->SetCommandEnabled(C::TBtnAdd, true);
    m_frame->SetCommandEnabled(C::TBtnEdit, anyLines);
    m_frame->SetCommandEnabled(C::TBtnSave, false);
    m_frame->SetCommandEnabled(C::TBtnCancel, false);
    m_frame->SetCommandEnabled(C::TBtnCXCF, cancelOut);
    m_frame->SetCommandEnabled(C::TBtnReadICK, true);
    m_frame->SetCommandEnabled(C::TBtnRefresh, true);
    m_frame->SetCommandEnabled(C::TBtnRefrnd, true);
    m_frame->SetCommandEnabled(C::TBtnSaveAs, false);
    m_frame->SetCommandEnabled(C::TBtnPrev, false);
    m_frame->SetCommandEnabled(C::TBtnLast, false);
}

void RequestPage::AskSpecialDiseaseOnShow()
{
    // Exams ask under switch "D", laboratory tests under "YD"; each kind once while the
    // doctor stays on its page, asked again after the other kind's page was shown.
    const bool exam = m_kind == RequestKind::Exam;
    EncounterWindowState& state = m_frame->State();
    // A reference into the window state, so the assignment below outlasts this call and is seen by
    // the other kind's page.
    bool& asked = exam ? state.FExamSpecialDiseaseAsked : state.FLabSpecialDiseaseAsked;
    VisitContext& visit = m_frame->Visit();
    if (WsParams.YS_LXLRJCJYSFBDCTCTSBZTS && !asked &&
        SpecialDiseaseAskable(visit, exam ? SpecialDiseaseAsks{SpecialDiseaseAsk::D}
                                          : SpecialDiseaseAsks{SpecialDiseaseAsk::Y, SpecialDiseaseAsk::D})) {
        AskVisitSpecialDisease(specialDiseaseChoice.get(), visit, CurrentVisit().deptId);
        // Set only after the question was really put; a visit that could not be asked is tried
        // again at the next show. Exam, lab, exam asks three times, as each page clears the
        // other's flag below.
        asked = true;
    }
    (exam ? state.FLabSpecialDiseaseAsked : state.FExamSpecialDiseaseAsked) = false;
    // Reached whether or not a question was asked, so showing the page ends with the focus on the
    // card number.
    m_frame->FocusCardNumber();
}
