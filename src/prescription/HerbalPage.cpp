/*
 * Runs the herbal prescription sheet: a grid of herbs, the pickers that open over its cells, and
 * the header with doses, decoction, pharmacy and usage. A key typed in the grid opens a picker,
 * the chosen row is checked and copied into the line, and the line's total and the amount follow
 * from it. NewDocument and BeginEdit prepare the header and start the entry; at save the header
 * and the common usage go into the draft. While the page writes cells itself it sets m_reacting,
 * so that fieldTyped ignores those writes. The usage lives in m_usageName and m_usageId, and
 * m_lastPharmacy holds the last accepted pharmacy to return to.
 */
#include "prescription/HerbalPage.h"
#include "login/ProgramSettings.h"
#include "prescription/DrugLists.h"
#include "prescription/PrescriptionPageUi.h"
#include "common/DbErrorText.h"
#include "common/EncounterState.h"
#include "common/PatientCover.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core/TextRoutines.h"
#include "common/SharedRoutines.h"
#include "common/TextColumns.h"
#include "core_ui/FieldFocus.h"
#include "prescription/DrugChoice.h"
#include "prescription/DrugPickerFilter.h"
#include "prescription/HerbalNarcoticRules.h"
#include "prescription/InformedConsent.h"
#include "prescription/OverDose.h"
#include "prescription/PrescriptionDialogs.h"
#include "prescription/PrescriptionChecks.h"
#include "prescription/PrescriptionPageRules.h"
#include "widgets/DictGrid.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <array>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// These are positions in the list HpColumns builds. Inserting or moving a column means changing
// them together with the plain indexes used there, in the constructor, in ApplySettings and in the
// jump table of enterNext.
constexpr int HpNo = 0, HpDrug = 1, HpDose = 3, HpTotal = 5, HpDetail = 8, HpNote = 12, HpReason = 13;

CachedRowsModel::Column HpColumn(const char* field, const char* title, bool readOnly = false)
{
    CachedRowsModel::Column c;
    c.field = QString::fromLatin1(field);
    // Titles hold Chinese text and need UTF-8, while the field names are plain ASCII.
    c.title = QString::fromUtf8(title);
    c.readOnly = readOnly;
    // The doses, totals, days and counts are numbers: full-width digits typed are ordinary.
    c.number = c.field == QLatin1String("CSL000") || c.field == QLatin1String("YPZSL0") ||
               c.field == QLatin1String("YYSJ00") || c.field == QLatin1String("ZXCS00");
    return c;
}

// The 17 columns of the herb grid DBgEhCYCF.
QList<CachedRowsModel::Column> HpColumns()
{
    QList<CachedRowsModel::Column> c;
    c << HpColumn("ROWNUM", "序号", true) << HpColumn("YPMC00", "药  品  名  称 ", true)
      << HpColumn("YPGG00", "规    格", true) << HpColumn("CSL000", "每次剂量\n数量")
      << HpColumn("JLDW00", "每次剂量\n单位", true) << HpColumn("YPZSL0", "药品总量\n数量", true)
      << HpColumn("CFDW00", "药品总量\n单位", true) << HpColumn("LSDJ00", "单 价", true)
      << HpColumn("XMYFMC", "细目用法") << HpColumn("SFZBY0", "自备") << HpColumn("YBLB00", "医保类别", true)
      << HpColumn("ZFBL00", "自付比率", true) << HpColumn("YYZF00", "嘱 咐") << HpColumn("CQLY00", "超期理由", true)
      << HpColumn("CFTHBZ", "退回\n原因", true) << HpColumn("THYY00", "退回\n说明", true)
      << HpColumn("ZFFSBZ", "自费标志");
    // The pick lists are attached by position: 9 is SFZBY0, 10 YBLB00, 14 CFTHBZ and 16 ZFFSBZ.
    // Codes and names pair up by index, so both lists of a column must keep the same length and
    // order.
    c[9].pickCodes = {QStringLiteral("Y"), QStringLiteral("N")};
    c[9].pickNames = {QStringLiteral("是"), QStringLiteral("否")};
    c[10].pickCodes = {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                       QStringLiteral("8")};
    c[10].pickNames = {QStringLiteral("甲类"), QStringLiteral("乙类"), QStringLiteral("民族"), QStringLiteral("非医保"),
                       QStringLiteral("医保")};
    c[14].pickCodes = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                       QStringLiteral("4")};
    c[14].pickNames = {QStringLiteral("正常"), QStringLiteral("错误"), QStringLiteral("缺药"), QStringLiteral("缺钱"),
                       QStringLiteral("其他")};
    c[16].pickCodes = c[9].pickCodes;
    c[16].pickNames = c[9].pickNames;
    // Limits for the detail usage and the note. pickerChosen cuts a picked note to the same 30, so
    // the two numbers belong together.
    c[8].maxColumns = 20;
    c[12].maxColumns = 30;
    return c;
}

// True for a single space, ASCII letter or digit. The size is tested first because keys such as
// the arrows carry no text, and t[0] needs at least one character.
bool HpPickerChar(const QString& t)
{
    return t.size() == 1 && (t[0] == u' ' || (t[0].unicode() < 128 && t[0].isLetterOrNumber()));
}

// The herbal page's part of the save: after the commit the informed consent when over-dose
// herbs need one.
class HerbalSavePart : public PrescriptionSavePart {
public:
    explicit HerbalSavePart(PrescriptionDraft& draft) : PrescriptionSavePart(draft) {}
    void AfterCommit(SaveRun& run) override
    {
        // The number is copied before the base step runs, so the consent window gets the saved
        // prescription's number whatever that step does to the draft.
        const QString no = Draft().number.trimmed();
        PrescriptionSavePart::AfterCommit(run);
        // Only the setting M opens the consent window here; Yes and No change how pickerChosen
        // treats the note instead.
        if (WsParams.YS_CDJLSFTCZF == YesNoM::M)
            EditInformedConsent(QApplication::activeWindow(), run.db(), no, run.visit().doctorId);
    }
};

QStringList HpFieldList(std::initializer_list<std::array<const char*, 3>> columns)
{
    return PrescriptionHintFields(columns);
}

// What the herbal sheet differs in from the western one.
PrescriptionEntryPage::Sheet HpSheet()
{
    PrescriptionEntryPage::Sheet s;
    s.reviewLightColumn = QStringLiteral("ROWNUM");
    return s;
}

// A picker of the herbal sheet: the fields' first column its name, the second its code,
// searched by the initials PYSM00 (WBSM00 for wubi).
void HpSetUp(TInputEditBDE* e, const QString& table, const QStringList& fields, const QString& filter)
{
    TQueryOption o;
    o.TableName = table;
    o.FieldList = fields;
    // The field list is flat, with four strings for each column. Four columns make 16 strings and
    // a FieldNumber of 4, and index 4 is the field name of the second column, the code.
    o.FieldNumber = int(fields.size() / 4);
    o.FilterStr = filter;
    o.RecordNumber = 30;
    o.InputFieldBM = fields.value(4);
    o.InputFieldMC = fields.value(0);
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    e->setQueryOption(o);
    e->InputFieldIndex = svPYM;
}

TInputEditBDE* HpPicker(QWidget* parent, const char* name, const QString& table, const QStringList& fields,
                        const QString& filter)
{
    auto* e = new TInputEditBDE(parent);
    e->setObjectName(QString::fromLatin1(name));
    HpSetUp(e, table, fields, filter);
    return e;
}

}  // namespace

// The model gets its columns before the grid is built on it, and the grid exists before
// connectHeader puts it into the tab order. ZJYFID has no column of its own, so it is added as a
// plain field: herbChosen and collectHeader write the usage id there.
HerbalPrescriptionPage::HerbalPrescriptionPage(QWidget* parent)
    : PrescriptionEntryPage(PageTag::Herbal, HpSheet(), parent)
{
    m_lines.setColumns(HpColumns());
    for (const char* f : {"ZJYFID", "XMYFMC", "ROWNUM"})
        m_lines.addField(QString::fromLatin1(f));
    DBgEhCYCF = buildLineGrid(QStringLiteral("DBgEhCYCF"));
    DBgEhCYCF->setColumnWidth(HpDrug, 160);
    // The overdue reason and the self-pay flag start hidden; ApplySettings decides later whether
    // they show.
    for (int c : {13, 16})
        DBgEhCYCF->setColumnHidden(c, true);
    layout()->addWidget(DBgEhCYCF);
    m_lines.onFieldTyped = [this](int row, const QString& field) { fieldTyped(row, field); };
    buildPickers();
    connectHeader();
}

// Builds the four pickers the grid cells share. herbChosen reads the chosen herb by field name, so
// a field it uses, such as MRYYZF or CYL000, must stay in this list even though it is not shown.
void HerbalPrescriptionPage::buildPickers()
{
    IptEdtZyyp = new TInputEditBDE(this);
    IptEdtZyyp->setObjectName(QStringLiteral("IptEdtZyyp"));
    TQueryOption o;
    // The list of a patient without cover until the visit's patient sets the filter.
    o.TableName = DrugListFor(PageTag::Herbal, PatientCover()).view;
    // What a chosen herb fills into its line, by name; the list shows the names, the
    // strength, price and stock and the insurance.
    o.FieldList = {QStringLiteral("YPMC00"), QStringLiteral("药品名称"), QStringLiteral("140"), QStringLiteral("是"),
                   QStringLiteral("YPNM00"), QStringLiteral("YPNM00"),   QStringLiteral("0"),   QStringLiteral("否"),
                   QStringLiteral("YPGG00"), QStringLiteral("规格"),     QStringLiteral("80"),  QStringLiteral("是"),
                   QStringLiteral("JLDW00"), QStringLiteral("JLDW00"),   QStringLiteral("0"),   QStringLiteral("否"),
                   QStringLiteral("MZFYDW"), QStringLiteral("MZFYDW"),   QStringLiteral("0"),   QStringLiteral("否"),
                   QStringLiteral("M2J000"), QStringLiteral("M2J000"),   QStringLiteral("0"),   QStringLiteral("否"),
                   QStringLiteral("K2J000"), QStringLiteral("K2J000"),   QStringLiteral("0"),   QStringLiteral("否"),
                   QStringLiteral("LSJ000"), QStringLiteral("LSJ000"),   QStringLiteral("0"),   QStringLiteral("否"),
                   QStringLiteral("FYDJ00"), QStringLiteral("单价"),     QStringLiteral("60"),  QStringLiteral("是"),
                   QStringLiteral("XYKC00"), QStringLiteral("库存"),     QStringLiteral("60"),  QStringLiteral("是"),
                   QStringLiteral("CYL000"), QStringLiteral("CYL000"),   QStringLiteral("0"),   QStringLiteral("否"),
                   QStringLiteral("PYSM00"), QStringLiteral("拼音"),     QStringLiteral("60"),  QStringLiteral("是"),
                   QStringLiteral("WBSM00"), QStringLiteral("WBSM00"),   QStringLiteral("0"),   QStringLiteral("否"),
                   QStringLiteral("YPBM00"), QStringLiteral("YPBM00"),   QStringLiteral("0"),   QStringLiteral("否")};
    o.FieldList += HpFieldList({{"YBLBMC", "医保", "50"},
                                {"ZFBL00", "自付", "40"},
                                {"YBLB00", "", ""},
                                {"MRYYZF", "", ""},
                                {"YPYFMC", "", ""},
                                {"NBLBMC", "新农合", "50"},
                                {"NBZFBL", "新农合自付", "60"},
                                {"BZ0000", "备注", "80"}});
    // Taken after the second part of the list has been appended, since the count has to cover both
    // parts.
    o.FieldNumber = int(o.FieldList.size() / 4);
    o.InputFieldBM = QStringLiteral("YPBM00");
    o.InputFieldMC = QStringLiteral("YPMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    IptEdtZyyp->setQueryOption(o);
    IptEdtZyyp->InputFieldIndex = svPYM;
    IptEdtXmyf = HpPicker(
        this, "IptEdtXmyf", QStringLiteral("VW_BM_YPXMYF"),
        HpFieldList(
            {{"YPYFMC", "细目用法", "100"}, {"YFID00", "编码", "40"}, {"PYSM00", "拼音码", "60"}, {"WBSM00", "", ""}}),
        {});
    // Notes and overdue reasons come from the same table. DJLTS0 separates them: '1' or null is a
    // note, '2' an overdue reason.
    IptEdtZYMXyfsm = HpPicker(
        this, "IptEdtZYMXyfsm", QStringLiteral("BM_YPYFSM"),
        HpFieldList(
            {{"YFSMMC", "嘱咐", "120"}, {"YFSMID", "编码", "40"}, {"PYSM00", "拼音码", "60"}, {"WBSM00", "", ""}}),
        QStringLiteral("(DJLTS0='1' OR DJLTS0 IS NULL)"));
    IptEdtZYCQLY = HpPicker(
        this, "IptEdtZYCQLY", QStringLiteral("BM_YPYFSM"),
        HpFieldList(
            {{"YFSMMC", "超期理由", "120"}, {"YFSMID", "编码", "40"}, {"PYSM00", "拼音码", "60"}, {"WBSM00", "", ""}}),
        QStringLiteral("DJLTS0='2'"));
    // All four are registered with the base page, and then the herb picker is named as the one
    // that chooses drugs.
    for (TInputEditBDE* e : {IptEdtZyyp, IptEdtXmyf, IptEdtZYMXyfsm, IptEdtZYCQLY})
        addPicker(e);
    setDrugPicker(IptEdtZyyp);
}

void HerbalPrescriptionPage::connectHeader()
{
    // A whole-dose instruction is one of the notes: a text that is none goes.
    ui().InputEditBDE_ZYZJZF->installEventFilter(this);
    // The usage of the whole prescription, one of the decoction methods; a text that is
    // none gives the chosen one back.
    HpSetUp(ui().IptEdtCYYF, QStringLiteral("VW_BM_YPZJYF"),
            HpFieldList(
                {{"ZJYFMC", "用法", "100"}, {"YFID00", "编码", "40"}, {"PYSM00", "拼音码", "60"}, {"WBSM00", "", ""}}),
            {});
    // The filter handles Esc, the Left key and the loss of focus for this edit.
    ui().IptEdtCYYF->installEventFilter(this);
    connect(ui().IptEdtCYYF, &QLineEdit::returnPressed, this, [this] {
        if (!editing())
            return;
        const QStringList& v = ui().IptEdtCYYF->SelectedValues;
        // Enter takes the usage only when the text still equals the name of the picked row. If the
        // doctor typed on after picking, SelectedValues is out of date and its id must not be
        // stored under the new text.
        if (v.size() > 1 && v.at(0).trimmed() == ui().IptEdtCYYF->text().trimmed()) {
            setUsage(v.at(0).trimmed(), v.at(1).trimmed());
            ui().EditZYTS->setFocus();
        }
    });

    // The header while writing.
    for (QLineEdit* e : {ui().edt_njjl, ui().edt_DYCJSL, ui().edt_DYCJQL, ui().edt_DECJSL, ui().edt_DECJQL})
        connect(e, &QLineEdit::editingFinished, this, [e] { e->setText(CleanDecoctionAmount(e->text())); });
    ui().EditDJTS->installEventFilter(this);
    // The signal also comes when code sets the doses, for example from SetHerbalDoses; the editing
    // test keeps that without effect while nothing is being written.
    connect(ui().EditZYTS, &QSpinBox::valueChanged, this, [this] {
        if (!editing())
            return;
        RecomputeTotals();
        // The doses change the amount: its warning each time it reaches the limit.
        warnAmount(m_lines.Amount(), true);
    });
    // clicked is sent for the user's click and not for setChecked, so taking the tick back below
    // does not call this again.
    connect(ui().chk_sfjj, &QCheckBox::clicked, this, [this](bool on) {
        if (editing() && on && ui().EditDJTS->value() == 0) {
            MessageBoxes().msgBox(QStringLiteral("代煎量必须大于零的时候 “急煎” 才能选择！"),
                                  IMessageBoxes::Information, QStringLiteral("提示"));
            ui().chk_sfjj->setChecked(false);
        }
    });
    // Tab from the herbs goes through the header fields the doctor fills most.
    QWidget::setTabOrder(DBgEhCYCF, ui().EditZYTS);
    QWidget::setTabOrder(ui().EditZYTS, ui().EditDJTS);
    QWidget::setTabOrder(ui().EditDJTS, ui().ECbMRFYCS);
    QWidget::setTabOrder(ui().ECbMRFYCS, ui().EditMRJS);
    // activated comes from a choice by the user, not from setCurrentIndex, so filling the list
    // does not ask the question. Choosing the same entry again also arrives here, and
    // PharmacyChanged lets it pass.
    connect(ui().pharmacy, &QComboBox::activated, this, [this] { PharmacyChanged(); });
    ui().pharmacy->installEventFilter(this);
}

// Follows up a change in a cell: a new dose recomputes the line's total and is held against the
// herb's maximum, and any field refreshes the amount.
void HerbalPrescriptionPage::fieldTyped(int row, const QString& field)
{
    if (m_reacting)
        return;
    if (field.toUpper() == QStringLiteral("CSL000")) {
        // Runs before the guard is set, because calcLine switches m_reacting on and off itself and
        // would end a guard already in force.
        calcLine(row);
        // A herb typed above its maximum dose: confirmed with a reason, or taken back.
        m_reacting = true;
        // When the dose is taken back, the total calcLine has just written must go too, since
        // calcLine leaves an old total alone once the dose is empty. Catching the database error
        // here makes sure the guard is released below.
        try {
            if (CheckLineMaxDose(Frame()->Session(), m_lines, row,
                                 m_draft && m_draft->dialogs ? *m_draft->dialogs : ProgramPrescriptionDialogs()) ==
                OverDoseOutcome::DoseEmptied)
                m_lines.setValue(row, QStringLiteral("YPZSL0"), QVariant());
        } catch (const DbError& e) {
            ShowDBError(QStringLiteral("门诊病人就诊"), e);
        }
        m_reacting = false;
    }
    showAmount(true);
}

HerbalPrescriptionPage::~HerbalPrescriptionPage() = default;

// The usage edit belongs to the header and is not among the pickers registered in buildPickers, so
// it is given the session here.
void HerbalPrescriptionPage::Attach(IEncounterFrame* frame)
{
    PrescriptionEntryPage::Attach(frame);
    ui().IptEdtCYYF->setSession(&frame->Session());
}

std::unique_ptr<PrescriptionSavePart> HerbalPrescriptionPage::makeSavePart(PrescriptionDraft& draft)
{
    return std::make_unique<HerbalSavePart>(draft);
}

// Hands the save a check of the header. The facts are read from the controls when the check runs,
// not when the draft is prepared, so later changes by the doctor count. The closures keep a
// pointer to this page, which therefore has to outlive their use.
void HerbalPrescriptionPage::prepareDraft(PrescriptionDraft& draft)
{
    auto facts = [this] {
        HerbalHeaderFacts f;
        f.pharmacy = ui().pharmacy->currentText();
        f.doses = ui().EditZYTS->text();
        f.dosesPerDay = ui().EditMRJS->text();
        f.decocted = ui().EditDJTS->text();
        f.timesPerDay = ui().ECbMRFYCS->currentText();
        f.usage = ui().IptEdtCYYF->text();
        // A text goes either into wholeDose, when a note of the list was chosen, or into
        // wholeDoseTyped, when it has no id. HerbalHeaderRefusal refuses the second.
        f.wholeDose = WholeDoseInstructionId().isEmpty() ? QString() : ui().InputEditBDE_ZYZJZF->text();
        if (WholeDoseInstructionId().isEmpty())
            f.wholeDoseTyped = ui().InputEditBDE_ZYZJZF->text();
        f.wholeDoseRequired = Frame()->State().DefaultDecoctionMethodFlag == QStringLiteral("Y");
        // Only rows with a herb name count, so the blank entry row at the end does not pass for a
        // line.
        for (int r = 0; r < m_lines.rowCount(); ++r)
            if (!m_lines.text(r, QStringLiteral("YPMC00")).trimmed().isEmpty())
                ++f.lines;
        return f;
    };
    auto focus = [this](const QString& name) {
        // Finds the control by its object name, so the names in HerbalHeaderRefusal must match the
        // form. It is enabled first because a disabled widget cannot take the focus.
        if (auto* w = findChild<QWidget*>(name)) {
            w->setEnabled(true);
            FocusRefusedField(w);
        }
    };
    // The header's checks come after the lines' in the checks of the save.
    draft.headerChecks = [facts, focus] {
        const HerbalRefusal r = HerbalHeaderRefusal(facts());
        if (!r.isRefused())
            return true;
        ShowWarning(r.text);
        if (!r.field.isEmpty())
            focus(r.field);
        return false;
    };
}

// Numbers the lines from 1 without gaps. It clears m_reacting when it ends, so a caller that is
// writing cells under the guard must finish before calling it.
void HerbalPrescriptionPage::renumber()
{
    m_reacting = true;
    for (int r = 0; r < m_lines.rowCount(); ++r)
        m_lines.setValue(r, QStringLiteral("ROWNUM"), r + 1);
    m_reacting = false;
}

void HerbalPrescriptionPage::shownLinesLoaded()
{
    // The usage comes from the stored prescription now shown, which also resets what a mistyped
    // usage falls back to.
    setUsage(Rules()->Shown().usageName, Rules()->Shown().usageId);
}

void HerbalPrescriptionPage::ShowPage()
{
    // The herbal sheet's header shows the stored prescription's again even while one is
    // written; its lines stay as the doctor typed them.
    PrescriptionPage::ShowPage();
    loadShownLines();
}

void HerbalPrescriptionPage::fillQuoteContext(PrescriptionQuoteContext& c)
{
    // The blank herb entry leaves at the end is no line of the prescription.
    RemoveBlankLines();
    c.herbalUsageId = m_usageId;
    // The frequency of the prescription written, while its edit shows one.
    if (!ui().IptEdtCYPC->text().trimmed().isEmpty() && m_lines.rowCount() > 0)
        c.herbalFrequencyId = m_lines.text(0, QStringLiteral("PCID00")).trimmed();
    // A quoted herb above its maximum single dose takes a reason or loses its dose.
    IPrescriptionDialogs* dialogs = m_draft && m_draft->dialogs ? m_draft->dialogs : &ProgramPrescriptionDialogs();
    // The function kept in the context runs after this method has returned, so it captures the two
    // pointers by value. The session and the dialogs themselves must still exist at that time.
    DbSession* db = &Frame()->Session();
    c.overDose = [db, dialogs](const QString& drug, const QString& dose, QString& reason) {
        const OverDoseAnswer answer = CheckOverDose(*db, drug, dose, *dialogs);
        reason = answer.reason;
        return answer.overDose;
    };
}

// Quoted lines arrive without a place in this sheet's numbering, so they are renumbered before the
// amount is shown.
void HerbalPrescriptionPage::linesQuoted()
{
    renumber();
    showAmount(false);
}

void HerbalPrescriptionPage::linesRemoved()
{
    renumber();
    showAmount(false);
}

void HerbalPrescriptionPage::fillHerbalPharmacies()
{
    const EncounterWindowState& st = Frame()->State();
    // The values must be given as department first, then excluded pharmacies, to match the two
    // question marks of PharmacyListCondition.
    FillExpandComboBox(ui().pharmacy, PharmacyListView(PharmacyList::Herbal),
                       PharmacyListCondition(PharmacyList::Herbal), "BMMC00", "YFBMBH", -1, false,
                       {st.FDeptId.toLongLong(), st.FExcludedPharmacies}, &Frame()->Session());
    // The condition sorts by mrbz00 descending, so the first entry is the department's default
    // pharmacy.
    if (ui().pharmacy->count() > 0)
        ui().pharmacy->setCurrentIndex(0);
}

void HerbalPrescriptionPage::ApplySettings(const EncounterPageSettings& settings)
{
    PrescriptionPage::ApplySettings(settings);
    // These two calls replace the hiding done in the constructor.
    DBgEhCYCF->setColumnHidden(HpReason, !settings.overPeriodReasonColumn);
    DBgEhCYCF->setColumnHidden(16, !settings.selfPayColumn);
    // Only the table behind the whole-dose picker changes; its fields and filter stay as they were
    // set.
    ui().InputEditBDE_ZYZJZF->QueryOption().TableName =
        settings.decoctionPickerHerbalView ? QStringLiteral("VW_YS_YPYFSM_ZY") : QStringLiteral("BM_YPYFSM");
}

// Makes a usage look as if it had been picked: text, SelectedValues and the two members all change
// together. The Enter handler compares the text with SelectedValues, and the focus-out handler
// restores from the members, so setting only one of them would let name and id drift apart.
void HerbalPrescriptionPage::setUsage(const QString& name, const QString& id)
{
    ui().IptEdtCYYF->setText(name);
    // Shows the beginning of a name that is longer than the edit.
    ui().IptEdtCYYF->setCursorPosition(0);
    ui().IptEdtCYYF->SelectedValues.clear();
    // Without an id SelectedValues stays empty, so Enter cannot confirm a usage that has no code.
    if (!id.trimmed().isEmpty())
        ui().IptEdtCYYF->SelectedValues = {name, id.trimmed()};
    m_usageName = name;
    m_usageId = id;
}

// Returns false only when the doctor declines the change. For example, going from entry 0 to entry
// 2 and answering No puts the list back to 0 and leaves usage, doses and prices untouched.
bool HerbalPrescriptionPage::PharmacyChanged()
{
    if (!Frame())
        return true;
    const int chosen = ui().pharmacy->currentIndex();
    // While nothing is being written there is nothing to convert, so the choice is only
    // remembered.
    if (!editing()) {
        m_lastPharmacy = chosen;
        return true;
    }
    if (chosen == m_lastPharmacy)
        return true;
    if (!AskYesNo(QStringLiteral("真的要改变药房吗？"), QStringLiteral("询问"))) {
        // Keeps the list's signals quiet while the old entry is put back.
        const QSignalBlocker quiet(ui().pharmacy);
        ui().pharmacy->setCurrentIndex(m_lastPharmacy);
        return false;
    }
    m_lastPharmacy = chosen;
    // The header rules of the new pharmacy come first, including its default usage, and then the
    // lines are priced again.
    pharmacyEffect(true);
    // The herbs written so far at the new pharmacy's prices.
    repriceLines();
    return true;
}

// Applies HerbalPharmacyEffect to the controls and refreshes the herb picker's filter. The
// parameter tells whether the usage may be replaced: a new prescription or a changed pharmacy
// passes true, while BeginEdit passes false to keep the stored usage.
void HerbalPrescriptionPage::pharmacyEffect(bool usage)
{
    const HerbalPharmacyDoses e =
        HerbalPharmacyEffect(ui().pharmacy->currentText(), ui().pharmacy->currentValue(), ui().pharmacy->count(),
                             Frame()
                                 ->Session()
                                 .scalar(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00='YS_BYXXZDJYF'"))
                                 .toString(),
                             Program().DBHospitalID);
    ui().EditDJTS->setEnabled(e.decoctedEnabled);
    ui().EditDJTS->setReadOnly(e.decoctedReadOnly);
    // Urgent decoction needs more than 0 decocted doses, so the tick goes together with the value.
    if (!e.decoctedEnabled) {
        ui().EditDJTS->setValue(0);
        ui().chk_sfjj->setChecked(false);
    }
    if (usage && e.defaultUsage) {
        const HerbalUsage u =
            DefaultHerbalUsage(Frame()->Session(), ui().pharmacy->currentText(), Program().DBHospitalID);
        // When the lookup finds no usage the present one stays, instead of being emptied.
        if (u.found())
            setUsage(u.name, u.id);
    }
    setDrugPickerFilter();
}

int HerbalPrescriptionPage::entryColumn() const
{
    return HpDrug;
}

void HerbalPrescriptionPage::drugPickerInputs(DrugPickerInputs& in) const
{
    // The same class "2" that collectHeader writes into YPDLBH.
    in.classes = {QStringLiteral("2")};
}

// Sets up an empty prescription. The header gets its defaults before the pharmacy rules run,
// because those rules may overwrite the decocted doses and the usage, and startEntry comes last,
// when every control holds its starting value.
void HerbalPrescriptionPage::NewDocument()
{
    IEncounterFrame* f = Frame();
    if (!f)
        return;
    beginNewPrescription();
    // The default is capped twice: a setting of 120 gives 99, or less if the spin box allows less,
    // and a setting of 7 stays 7 if the box allows it.
    ui().EditZYTS->setValue(std::min(ui().EditZYTS->maximum(), std::min(99, int(WsParams.YS_ZYMRTS))));
    ui().EditDJTS->setValue(0);
    ui().chk_sfjj->setChecked(false);
    for (QLineEdit* e : {ui().edt_njjl, ui().edt_DYCJSL, ui().edt_DYCJQL, ui().edt_DECJSL, ui().edt_DECJQL,
                         ui().EditYyzf, ui().IptEdtCYPC})
        e->clear();
    ui().EditMRJS->setValue(1);
    ui().ECbMRFYCS->setCurrentIndex(WsParams.YS_ZYMRFYCSMRFS ? 1 : 0);
    // The default whole-dose instruction (DefaultHerbalNoteId), as picked: every new
    // prescription takes it, the second of a visit as the first.
    const auto [note, noteId] = Rules()->DefaultWholeDoseInstruction();
    ShowWholeDoseInstruction(note, noteId);
    // Must stand before pharmacyEffect, which may replace this default with the usage of the
    // selected pharmacy; the other way round the pharmacy's usage would be lost.
    setUsage(f->State().FDefaultDecoctionName, f->State().FDefaultDecoctionId);
    fillHerbalPharmacies();
    // Recorded after the list is filled, so the first change by the doctor is compared with the
    // entry really selected.
    m_lastPharmacy = ui().pharmacy->currentIndex();
    pharmacyEffect(true);
    newSpecialDisease(SpecialDiseaseAsks{SpecialDiseaseAsk::Y, SpecialDiseaseAsk::D, SpecialDiseaseAsk::G});
    startEntry(2, OperMode::Add);
}

// Opens the shown prescription for changes after three refusals: no number, no lines, or mayModify
// saying no. Nothing on the page is altered before these have passed.
void HerbalPrescriptionPage::BeginEdit()
{
    IEncounterFrame* f = Frame();
    if (!f)
        return;
    const QString no = Rules()->CurrentNumber().trimmed();
    if (no.isEmpty()) {
        ShowWarning(QStringLiteral("没有处方可以修改"));
        return;
    }
    if (m_lines.rowCount() == 0) {
        ShowWarning(QStringLiteral("所要修改的处方不存在"));
        return;
    }
    if (!mayModify(no))
        return;
    fillHerbalPharmacies();
    // The stored pharmacy can only be selected once the list is filled, since fillHerbalPharmacies
    // puts the default entry in front. The index is then remembered as the accepted one.
    ui().pharmacy->selectValue(Rules()->Shown().YFBMBH);
    m_lastPharmacy = ui().pharmacy->currentIndex();
    startEntry(1, OperMode::Modify);
    Rules()->UpdatePrevNextButtons(no, PrevNextScope::Patient);
    restorePrescriptionSpecialDisease();
    // The decocted doses as the pharmacy allows them.
    pharmacyEffect(false);
}

void HerbalPrescriptionPage::SetReadOnly(bool readOnly)
{
    PrescriptionEntryPage::SetReadOnly(readOnly);
    // Line edits can be read-only and still let their text be selected and copied. Combo boxes and
    // check boxes have no such state, so they are disabled instead.
    for (QLineEdit* e : {ui().edt_njjl, ui().edt_DYCJSL, ui().edt_DYCJQL, ui().edt_DECJSL, ui().edt_DECJQL})
        e->setReadOnly(readOnly);
    for (QWidget* w : std::initializer_list<QWidget*>{ui().ECbMRFYCS, ui().chk_sfjj, ui().pharmacy})
        w->setEnabled(!readOnly);
}

// Copies the header controls into the draft for the save and brings the lines to one usage. It
// reads the page as it stands and tests nothing; the refusals come from the headerChecks set in
// prepareDraft.
void HerbalPrescriptionPage::collectHeader()
{
    PrescriptionHeader& h = m_draft->header;
    h.CFLSH0 = Rules()->CurrentNumber().trimmed();
    h.YFBMBH = ui().pharmacy->currentValue().trimmed();
    h.YPDLBH = QStringLiteral("2");
    h.ZYTS00 = ui().EditZYTS->text();
    h.ZYDJS0 = ui().EditDJTS->text();
    h.timesPerDayItem = ui().ECbMRFYCS->currentIndex();
    h.ZYSFJJ = ui().chk_sfjj->isChecked();
    h.ZYNJJL = ui().edt_njjl->text().trimmed();
    h.ZJZFID = WholeDoseInstructionId();
    h.ZYMRJS = ui().EditMRJS->text().trimmed();
    h.DYCJSL = ui().edt_DYCJSL->text().trimmed();
    h.DYCJQL = ui().edt_DYCJQL->text().trimmed();
    h.DECJSL = ui().edt_DECJSL->text().trimmed();
    h.DECJQL = ui().edt_DECJQL->text().trimmed();
    h.TSBZBH = SpecialDiseaseCodeOfPage();
    bool ok = false;
    // The review result is text. "2" becomes 2, and anything that is no whole number becomes -1.
    const int light = Frame()->State().TytCheckResult.trimmed().toInt(&ok);
    h.TSYS00 = ok ? light : -1;
    m_draft->levels = Frame()->State().FPrescriberLevels;
    m_draft->pharmacyName = ui().pharmacy->currentText().trimmed();
    m_draft->allowedKinds = Frame()->State().FAllowedCfKinds;
    m_draft->herbalUnderReview = WsParams.YF_ZYCF_SFSH;
    // Takes over a cell still being edited, so that the lines read afterwards include what was
    // typed last.
    DBgEhCYCF->PostEditor();
    const QModelIndex current = DBgEhCYCF->currentIndex();
    // -1 tells the save that no row is current.
    m_draft->currentRow = current.isValid() ? current.row() : -1;
    // Every line takes the whole prescription's usage.
    QString usage = m_usageId;
    // If the header has no usage id, the first line's id serves for all lines.
    if (usage.isEmpty() && m_lines.rowCount() > 0)
        usage = m_lines.text(0, QStringLiteral("ZJYFID")).trimmed();
    m_reacting = true;
    // Only rows with a different usage are written, and under the guard, so the change is not
    // taken for typing.
    for (int r = 0; r < m_lines.rowCount(); ++r)
        if (m_lines.text(r, QStringLiteral("ZJYFID")).trimmed() != usage)
            m_lines.setValue(r, QStringLiteral("ZJYFID"), usage);
    m_reacting = false;
}

// Applies the decision of DecoctedDosesExit to the controls. False means the value was refused and
// the focus went back to the edit, so the caller must not move on.
bool HerbalPrescriptionPage::EditDJTSExit()
{
    const DecoctedExit e = DecoctedDosesExit(ui().EditDJTS->text(), ui().EditZYTS->text(), ui().chk_sfjj->isChecked(),
                                             WsParams.YS_ZYDYSFMRZJYF, WsParams.YS_ZYZXDJS.toInt());
    if (e.uncheckUrgent)
        ui().chk_sfjj->setChecked(false);
    if (!e.message.isEmpty())
        MessageBoxes().msgBox(e.message, IMessageBoxes::Plain, QStringLiteral("提示框"));
    // A message alone does not stop the exit: a value below the pharmacy's minimum is reported,
    // set to 0 and accepted. Only focusBack refuses.
    if (e.focusBack) {
        ui().EditDJTS->setFocus();
        return false;
    }
    ui().EditDJTS->setValue(e.value.toInt());
    if (e.switchUsage) {
        const HerbalUsage u = HerbalUsageForDecoction(Frame()->Session(), e.usageDoses, WsParams.YS_ZYDYSFMRZJYF);
        // Both tests protect the present usage: the lookup may find nothing, and with 0 decocted
        // doses a usage other than "口服" is the doctor's own choice and stays.
        if (u.found() && HerbalUsageSwitchApplies(e.usageDoses, ui().IptEdtCYYF->text()))
            setUsage(u.name, u.id);
    }
    return true;
}

// ---- the herb picker --------------------------------------------------------------------------

void HerbalPrescriptionPage::pickerChosen(TInputEditBDE* picker)
{
    // The picker reports here for the cell it was opened over. The row is checked again because
    // lines may have been removed since, and a hidden picker has nothing to deliver.
    if (!picker->isVisible() || m_pickRow < 0 || m_pickRow >= m_lines.rowCount())
        return;
    const int row = m_pickRow;
    // Row, values and choice are read before closePicker, so closing cannot change them.
    const QVariantMap r = chosenRow(picker);
    const bool chosen = !picker->SelectedValues.isEmpty() && !picker->text().trimmed().isEmpty();
    closePicker(picker);
    int next = HpDrug;
    if (picker == IptEdtXmyf) {
        next = HpDetail;
        // The line stores the name of the detail usage, not its code. Leaving the picker without a
        // choice keeps the old text.
        if (chosen)
            m_lines.setValue(row, QStringLiteral("XMYFMC"), r.value(QStringLiteral("YPYFMC")).toString().trimmed());
    } else if (picker == IptEdtZYMXyfsm) {
        next = HpNote;
        const QString note = r.value(QStringLiteral("YFSMMC")).toString().trimmed();
        const QString current = m_lines.text(row, QStringLiteral("YYZF00")).trimmed();
        QString text = current;
        // With Yes a second note is added after the first with two spaces between them; with the
        // other settings it replaces the first. Leaving without a choice empties the note under No
        // and keeps it otherwise.
        if (chosen)
            text = WsParams.YS_CDJLSFTCZF == YesNoM::Yes && !current.isEmpty() ? current + QStringLiteral("  ") + note
                                                                               : note;
        else if (WsParams.YS_CDJLSFTCZF == YesNoM::No)
            text.clear();
        // An empty note is stored as null, and a joined one is cut to the 30 columns the cell
        // allows.
        m_lines.setValue(row, QStringLiteral("YYZF00"), text.isEmpty() ? QVariant() : QVariant(LeftColumns(text, 30)));
    } else if (picker == IptEdtZYCQLY) {
        next = HpReason;
        // Unlike the note, the overdue reason is emptied whenever the picker is left without a
        // choice.
        m_lines.setValue(row, QStringLiteral("CQLY00"),
                         chosen ? r.value(QStringLiteral("YFSMMC")).toString().trimmed() : QString());
    } else if (chosen) {
        // herbChosen moves the focus itself, to the dose or back to the herb, so the common ending
        // below is skipped. A herb picker left without a choice does reach it and returns to the
        // herb cell.
        herbChosen(row, r);
        return;
    }
    DBgEhCYCF->setFocus();
    DBgEhCYCF->GoTo(row, next);
}

// Turns a picked herb into a prescription line. The questions and the duplicate test come first
// and write nothing, so a refused herb leaves the line as it was; only then are the fields filled,
// the total computed and the dose cell entered.
void HerbalPrescriptionPage::herbChosen(int row, const QVariantMap& r)
{
    const QString drug = r.value(QStringLiteral("YPNM00")).toString().trimmed();
    const QString name = r.value(QStringLiteral("YPMC00")).toString().trimmed();
    const t_Brxx& patient = Frame()->Visit().CurBrxx;
    // The special disease's catalogue, then the herb's monitoring text and the disease's hint.
    DrugChoiceAsk ask;
    ask.drugId = drug;
    ask.patientId = patient.BRID00.toString();
    ask.ybzxlb = patient.ybzxlb;
    ask.specialDisease = SpecialDiseaseCodeOfPage();
    ask.repeatAsked = false;
    ask.historyAsked = false;
    // Take is only the starting value. If the questions fail on the database, the answer becomes a
    // refusal, so an unchecked herb is not put on the line.
    DrugChoiceAnswer answer = DrugChoiceAnswer::Take;
    try {
        answer = AskDrugChoiceSteps(Frame()->Session(), ask);
    } catch (const DbError& e) {
        ShowDBError(QStringLiteral("门诊病人就诊"), e);
        answer = DrugChoiceAnswer::RefusedHide;
    }
    if (answer != DrugChoiceAnswer::Take) {
        DBgEhCYCF->setFocus();
        DBgEhCYCF->GoTo(row, HpDrug);
        return;
    }
    // The row itself is left out of the comparison, so picking the same herb again for its own
    // line is allowed.
    const QString twice = HerbalDuplicateRefusal(m_lines.Rows(), row, drug, name);
    if (!twice.isEmpty()) {
        ShowWarning(twice);
        DBgEhCYCF->setFocus();
        DBgEhCYCF->GoTo(row, HpDrug);
        return;
    }
    // Covers the whole series of writes below; without it the write of CSL000 would run the dose
    // reaction on a half-filled line.
    m_reacting = true;
    auto set = [&](const char* f, const QVariant& v) { m_lines.setValue(row, QString::fromLatin1(f), v); };
    auto text = [&r](const char* f) { return r.value(QString::fromLatin1(f)).toString().trimmed(); };
    set("YPNM00", drug);
    set("YPMC00", name);
    set("YPGG00", r.value(QStringLiteral("YPGG00")));
    set("JLDW00", r.value(QStringLiteral("JLDW00")));
    set("CFDW00", r.value(QStringLiteral("MZFYDW")));
    set("CFLSH0", Rules()->CurrentNumber());
    set("ZHL000", r.value(QStringLiteral("M2J000")));
    set("CFTHBZ", QStringLiteral("0"));
    set("YYZF00", text("MRYYZF").isEmpty() ? QVariant() : QVariant(text("MRYYZF")));
    set("XMYFMC", text("YPYFMC").isEmpty() ? QVariant() : QVariant(text("YPYFMC")));
    set("ZJYFID", m_usageId);
    // For a self-paying patient the list's values are ignored: the ratio is "1" and the class "7",
    // which the grid shows as 非医保.
    const bool selfPay = PatientCover::Of(patient).IsSelfPay();
    set("ZFBL00", selfPay                    ? QVariant(QStringLiteral("1"))
                  : text("ZFBL00").isEmpty() ? QVariant()
                                             : QVariant(WithoutTrailingZeros(text("ZFBL00"))));
    set("YBLB00", selfPay                    ? QVariant(QStringLiteral("7"))
                  : text("YBLB00").isEmpty() ? QVariant()
                                             : QVariant(text("YBLB00")));
    const QString usual = text("CYL000");
    // The usual dose is filled in only when the setting allows it. Otherwise dose and total are
    // both emptied, so numbers of the herb that stood here before do not remain with the new one.
    if (!usual.isEmpty() && WsParams.YS_YPMRSZ) {
        set("CSL000", WithoutTrailingZeros(usual));
    } else {
        set("CSL000", QVariant());
        set("YPZSL0", QVariant());
    }
    set("THBZ00", QStringLiteral("0"));
    set("THYY00", QVariant());
    set("LSDJ00", PrescriptionLinesModel::UnitPrice(text("LSJ000"), text("K2J000"), text("M2J000")));
    // Released before calcLine, which needs the dose and ZHL000 just written and handles the guard
    // itself.
    m_reacting = false;
    calcLine(row);
    showAmount(true);
    DBgEhCYCF->setFocus();
    DBgEhCYCF->GoTo(row, HpDose);
    // Comes last, when the line is complete and the cursor already stands in the dose cell.
    ReviewDrugChosen(row);
}

// Handles keys and loss of focus for the header edits watched since connectHeader. A handled key
// returns true and goes no further; a FocusOut is only observed and still reaches the base class.
bool HerbalPrescriptionPage::eventFilter(QObject* watched, QEvent* e)
{
    // Esc in the usage edit goes back to the herb the last picker was over.
    if (watched == ui().IptEdtCYYF && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        DBgEhCYCF->setFocus();
        DBgEhCYCF->GoTo(m_pickRow, HpDrug);
        return true;
    }
    if ((watched == ui().InputEditBDE_ZYZJZF || watched == ui().IptEdtCYYF) && e->type() == QEvent::FocusOut &&
        editing()) {
        // Only a note of the list is an instruction the prescription can keep; only a
        // decoction method of the list a usage (the chosen one comes back).
        auto* edit = static_cast<TInputEditBDE*>(watched);
        // Opening a popup or switching to another window is not leaving the edit, and neither is a
        // move into its own hint list, so the text is not judged then.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            !(edit->hintWindow() && edit->hintWindow()->isVisible()))
            QMetaObject::invokeMethod(
                this,
                [this, edit] {
                    // Runs after the focus change is complete. If the focus has come back or the
                    // list has opened meanwhile, the doctor is still choosing and the text must
                    // stay.
                    if (edit->hasFocus() || (edit->hintWindow() && edit->hintWindow()->isVisible()))
                        return;
                    if (edit == ui().InputEditBDE_ZYZJZF && WholeDoseInstructionId().isEmpty())
                        edit->clear();
                    // Puts back the last usage set through setUsage, so the visible name and
                    // m_usageId agree again.
                    if (edit == ui().IptEdtCYYF && !edit->showsChosenRow())
                        setUsage(m_usageName, m_usageId);
                },
                Qt::QueuedConnection);
    }
    if (watched == ui().IptEdtCYYF && e->type() == QEvent::KeyPress && editing() &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Left && ui().pharmacy->isEnabled()) {
        // Left leaves the usage for the pharmacy instead of moving the cursor in the text.
        ui().pharmacy->setFocus();
        return true;
    }
    if (watched == ui().pharmacy && pharmacyKey(e, ui().IptEdtCYYF))
        return true;
    if (watched == ui().EditDJTS && editing()) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // A granule pharmacy disables the decocted doses; keys that still arrive are
            // swallowed.
            if (!ui().EditDJTS->isEnabled())
                return true;
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // The cursor goes to the herbs only if the value was accepted; after a refusal
                // EditDJTSExit has already taken the focus back.
                if (EditDJTSExit())
                    DBgEhCYCF->setFocus();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                QMetaObject::invokeMethod(
                    this, [this] { EditDJTSExit(); }, Qt::QueuedConnection);
        }
    }
    return PrescriptionEntryPage::eventFilter(watched, e);
}

// Maps each picker to the grid column it belongs to, the counterpart of the cases in typedKey; the
// herb picker is the remaining case.
int HerbalPrescriptionPage::pickerColumn(TInputEditBDE* picker) const
{
    return picker == IptEdtXmyf       ? HpDetail
           : picker == IptEdtZYMXyfsm ? HpNote
           : picker == IptEdtZYCQLY   ? HpReason
                                      : HpDrug;
}

// ---- keys and totals --------------------------------------------------------------------------

int HerbalPrescriptionPage::appendBlankLine()
{
    // Adds an empty row with its default flags and returns its index. renumber is called after the
    // guard is released because it sets and clears the same flag.
    const int row = m_lines.appendRow();
    m_reacting = true;
    m_lines.setValue(row, QStringLiteral("SFZBY0"), QStringLiteral("N"));
    m_lines.setValue(row, QStringLiteral("ZFFSBZ"), QStringLiteral("N"));
    m_lines.setValue(row, QStringLiteral("CFMXZT"), QStringLiteral("0"));
    m_lines.setValue(row, QStringLiteral("THBZ00"), QStringLiteral("0"));
    m_reacting = false;
    renumber();
    return row;
}

// The line is checked first, and the checks of the whole prescription run only if it passes and
// the caller asks for them. enterNext asks each time, downKey only on the last row.
bool HerbalPrescriptionPage::herbsPassTheirChecks(int row, bool wholePrescription)
{
    return runChecks([&](PrescriptionChecks& checks) {
        return checks.CheckLineOnEntry(row) && (!wholePrescription || checks.CheckHerbalPrescriptionLines());
    });
}

// Moves the cursor on after Enter. In the note cell it ends the line; elsewhere it jumps to the
// next cell worth filling.
void HerbalPrescriptionPage::enterNext()
{
    const QModelIndex current = DBgEhCYCF->currentIndex();
    if (!current.isValid())
        return;
    const int c = current.column();
    if (c == HpNote) {
        // The line is done: the next herb on a new line, once the herbs pass their checks.
        if (m_lines.text(current.row(), QStringLiteral("YPMC00")).trimmed().isEmpty())
            return;
        if (!herbsPassTheirChecks(current.row(), true))
            return;
        // A new row is added only from the last one; from a line further up the cursor goes to the
        // herb that already follows.
        if (current.row() == m_lines.rowCount() - 1)
            appendBlankLine();
        DBgEhCYCF->GoTo(current.row() + 1, HpDrug);
        return;
    }
    // Indexed by the present column. The usual way is herb 1 to dose 3, then detail usage 8, then
    // note 12, and the columns after the note lead back to the herb. The clamp keeps the index
    // inside the 17 entries.
    static const int next[] = {1, 3, 3, 8, 5, 8, 8, 8, 12, 11, 11, 12, 12, 1, 1, 1, 1};
    DBgEhCYCF->GoTo(current.row(), next[std::clamp(c, 0, 16)]);
}

// Returns true when the key is dealt with and false when the grid should move down by itself. A
// filled last row gets a new line below it, a failed check keeps the cursor, and a blank last row
// stays the last, so blank rows do not pile up.
bool HerbalPrescriptionPage::downKey(int row, int)
{
    if (!m_lines.text(row, QStringLiteral("YPMC00")).trimmed().isEmpty()) {
        const bool last = row == m_lines.rowCount() - 1;
        if (!herbsPassTheirChecks(row, last))
            return true;
        if (!last)
            return false;
        appendBlankLine();
        DBgEhCYCF->GoTo(row + 1, HpDrug);
        return true;
    }
    return row == m_lines.rowCount() - 1;
}

// Decides what a typed character does in each column. True swallows the key; false lets the grid
// edit the cell.
bool HerbalPrescriptionPage::typedKey(QKeyEvent* e, int row, int column)
{
    const int k = e->key();
    const QString t = e->text();
    switch (column) {
    case HpDrug:
        // The herb name is never typed into the cell: a usable character opens the picker and
        // starts its search, and any other key is swallowed.
        if (HpPickerChar(t)) {
            setDrugPickerFilter();
            openPicker(IptEdtZyyp, row, HpDrug, t);
        }
        return true;
    case HpDose:
        return !(t[0].isDigit() || t == QStringLiteral(".") || k == Qt::Key_Backspace);
    case HpTotal:
        return !(t[0].isDigit() || k == Qt::Key_Backspace);
    case HpDetail:
        if (HpPickerChar(t)) {
            openPicker(IptEdtXmyf, row, HpDetail, t);
            return true;
        }
        // Other text, such as Chinese characters, goes into the cell as free text.
        return false;
    case HpNote:
        if (HpPickerChar(t)) {
            // The note list is opened with a space in place of the typed character, whereas the
            // detail usage above passes the character on.
            openPicker(IptEdtZYMXyfsm, row, HpNote, QStringLiteral(" "));
            return true;
        }
        return false;
    case HpReason:
        if (HpPickerChar(t)) {
            openPicker(IptEdtZYCQLY, row, HpReason, QStringLiteral(" "));
            return true;
        }
        return false;
    default:
        return true;
    }
}

// Recomputes one line's total from dose, conversion and number of doses. Without a herb or a dose
// it returns and leaves the stored total alone, so whoever empties the dose must empty YPZSL0 as
// well.
void HerbalPrescriptionPage::calcLine(int row)
{
    if (!editing() || row < 0 || row >= m_lines.rowCount())
        return;
    auto t = [this, row](const char* f) { return m_lines.text(row, QString::fromLatin1(f)).trimmed(); };
    if (t("YPNM00").isEmpty() || t("CSL000").isEmpty())
        return;
    QString total;
    try {
        // A missing ZHL000 counts as a conversion of "1".
        total = lineTotal(row, t("ZHL000").isEmpty() ? QStringLiteral("1") : t("ZHL000"), ui().EditZYTS->value(),
                          QStringLiteral("1"));
    } catch (const DbError& e) {
        // After a database error the doctor gets the message and the line keeps its former total.
        ShowWarning(e.text());
        return;
    }
    if (!total.isEmpty()) {
        m_reacting = true;
        m_lines.setValue(row, QStringLiteral("YPZSL0"), total);
        m_reacting = false;
    }
}

void HerbalPrescriptionPage::RecomputeTotals()
{
    // All lines are recomputed before the amount is shown once, so no partial sum appears.
    for (int r = 0; r < m_lines.rowCount(); ++r)
        calcLine(r);
    showAmount(false);
}

// ---- order templates --------------------------------------------------------------------------

void HerbalPrescriptionPage::SetHerbalDoses(const QString& doses)
{
    bool ok = false;
    const int n = doses.trimmed().toInt(&ok);
    // Takes over only a positive whole number: "7" sets 7, "0" or a text is ignored, and a number
    // above the box's maximum becomes that maximum. While writing, the change recomputes all
    // totals through valueChanged.
    if (ok && n > 0)
        ui().EditZYTS->setValue(std::min(n, ui().EditZYTS->maximum()));
}

QString HerbalPrescriptionPage::HerbalDoses() const
{
    return ui().EditZYTS->text();
}

void HerbalPrescriptionPage::FocusGrid()
{
    showAmount(false);
    DBgEhCYCF->setFocus();
}

void HerbalPrescriptionPage::RemoveBlankLines()
{
    // appendBlankLine adds its row at the end, so only the last row is looked at. An empty grid
    // gives -1 and nothing happens.
    const int last = m_lines.rowCount() - 1;
    if (last >= 0 && m_lines.text(last, QStringLiteral("YPMC00")).trimmed().isEmpty()) {
        m_lines.deleteRow(last);
        renumber();
    }
}
