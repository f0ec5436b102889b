#include "prescription/WesternPage.h"
#include "common/PageTag.h"
#include "prescription/DrugLists.h"
#include "prescription/PrescriptionPageUi.h"
#include "prescription/WesternColumns.h"
#include "common/DbErrorText.h"
#include "common/SharedRoutines.h"
#include "common/TextColumns.h"
#include "common/PatientCover.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/StoredProc.h"
#include "core/TextRoutines.h"
#include "db/Parameter.h"
#include "core_ui/FieldFocus.h"
#include "core_ui/ModalDialogs.h"
#include "prescription/DrugChoice.h"
#include "prescription/DrugPickerFilter.h"
#include "prescription/HerbalNarcoticRules.h"
#include "prescription/LineChecks.h"
#include "prescription/InjectionCard.h"
#include "prescription/OverDose.h"
#include "prescription/PrescriptionChecks.h"
#include "prescription/PrescriptionDialogs.h"
#include "prescription/PrescriptionPageRules.h"
#include "widgets/GridRoutines.h"
#include "widgets/DictGrid.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace WesternSheet;

namespace {

QStringList WpFieldList(std::initializer_list<std::array<const char*, 3>> columns)
{
    return PrescriptionHintFields(columns);
}

// What the western and narcotic sheets differ in from the herbal one.
PrescriptionEntryPage::Sheet WpSheet(PageTag tag)
{
    PrescriptionEntryPage::Sheet s;
    s.reviewLightColumn = QStringLiteral("ZB0000");
    s.reviewLightOnEveryLine = tag != PageTag::Narcotic;
    s.pickersCloseOnFocusOut = true;
    s.tabWalksCells = true;
    // The narcotic sheet takes no order templates.
    s.templateLinesRemovable = tag != PageTag::Narcotic;
    return s;
}

}  // namespace

WesternPrescriptionPage::WesternPrescriptionPage(QWidget* parent, PageTag tag)
    : PrescriptionEntryPage(tag, WpSheet(tag), parent)
{
    const bool dm = tag == PageTag::Narcotic;
    DBgEhXYCF = buildLineGrid(dm ? QStringLiteral("DBgEhDMCF") : QStringLiteral("DBgEhXYCF"));
    DBgEhXYCF->setStyleSheet(QStringLiteral("QTableView { background: rgb(255, 243, 232); }"));
    static const int widths[] = {36, 180, 90,  60, 40, 72, 72, 52, 36, 56, 40,
                                 52, 40,  100, 60, 36, 56, 52, 72, 50, 60, 50};
    for (int c = 0; c < int(std::size(widths)); ++c)
        DBgEhXYCF->setColumnWidth(c, widths[c]);
    DBgEhXYCF->setColumnHidden(21, true);
    layout()->addWidget(DBgEhXYCF);
    m_lines.onFieldTyped = [this](int row, const QString& field) { fieldTyped(row, field); };
    buildPickers();
    connectHeader();
}

void WesternPrescriptionPage::buildPickers()
{
    const bool dm = narcotic();
    // The drug picker's hint rows: what a chosen drug fills into its line, by name; the
    // list shows the names, strength, price, stock, insurance and the notes.
    IptEdtXyyp = makePicker(
        dm ? "IptEdtDMYP" : "IptEdtXyyp", DrugListFor(dm ? PageTag::Narcotic : PageTag::Western, PatientCover()).view,
        dm ? WpFieldList({{"YPMC00", "药品名称", "160"},
                          {"YPNM00", "", ""},
                          {"YPBM00", "", ""},
                          {"LBBH00", "", ""},
                          {"ypmc02", "药品名称二", "120"},
                          {"YPGG00", "规格", "100"},
                          {"PYSM00", "", ""},
                          {"WBSM00", "", ""},
                          {"JLDW00", "", ""},
                          {"MZFYDW", "", ""},
                          {"LSJ000", "", ""},
                          {"KCDW00", "", ""},
                          {"K2J000", "", ""},
                          {"M2J000", "", ""},
                          {"FYDJ00", "单价", "60"},
                          {"XYKC00", "库存", "60"},
                          {"YBLBMC", "医保", "50"},
                          {"ZFBL00", "自付", "40"},
                          {"YBLB00", "", ""},
                          {"YFID00", "", ""},
                          {"PCID00", "", ""},
                          {"ZQCD00", "", ""},
                          {"YYSJDW", "", ""},
                          {"CYL000", "", ""},
                          {"ZQS000", "", ""},
                          {"YPSPMC", "", ""},
                          {"ypmclb", "", ""},
                          {"F2J000", "", ""},
                          {"MRYYZF", "", ""},
                          {"NBLBMC", "新农合", "50"},
                          {"NBZFBL", "新农合自付", "60"},
                          {"ZQCS00", "", ""},
                          {"YPYFMC", "", ""},
                          {"PCMC00", "", ""}})
           : WpFieldList({{"YPMC00", "药品名称", "160"},
                          {"YPNM00", "", ""},
                          {"YPBM00", "", ""},
                          {"LBBH00", "", ""},
                          {"ypmc02", "药品名称二", "120"},
                          {"YPGG00", "规格", "100"},
                          {"PYSM00", "", ""},
                          {"WBSM00", "", ""},
                          {"JLDW00", "", ""},
                          {"MZFYDW", "", ""},
                          {"LSJ000", "", ""},
                          {"KCDW00", "", ""},
                          {"K2J000", "", ""},
                          {"M2J000", "", ""},
                          {"FYDJ00", "单价", "60"},
                          {"XYKC00", "库存", "60"},
                          {"YBLBMC", "医保", "50"},
                          {"ZFBL00", "自付", "40"},
                          {"YBLB00", "", ""},
                          {"YFID00", "", ""},
                          {"PCID00", "", ""},
                          {"ZQCD00", "", ""},
                          {"YYSJDW", "", ""},
                          {"CYL000", "", ""},
                          {"ZQS000", "", ""},
                          {"SFPSYY", "", ""},
                          {"YPSPMC", "", ""},
                          {"BZ0000", "备注", "80"},
                          {"JXMC00", "剂型", "50"},
                          {"ypmclb", "", ""},
                          {"F2J000", "", ""},
                          {"YPBZ00", "药品备注", "80"},
                          {"MRYYZF", "", ""},
                          {"NBLBMC", "新农合", "50"},
                          {"NBZFBL", "新农合自付", "60"},
                          {"ZDJKDJ", "重点监控", "60"},
                          {"ZQCS00", "", ""},
                          {"YPYFMC", "", ""},
                          {"PCMC00", "", ""}}),
        {QStringLiteral("YPBM00"), QStringLiteral("YPMC00"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00")}, {});
    IptEdtXyyp->DispWinWidth = 700;
    IptEdtXyyf = makePicker(
        dm ? "IptEdtDMYF" : "IptEdtXyyf", QStringLiteral("VW_BM_YPYF00"),
        WpFieldList({{"YPYFMC", "用法", "100"},
                     {"YFID00", "", ""},
                     {"PYSM00", "拼音码", "60"},
                     {"WBSM00", "", ""},
                     {"bz0000", "", ""},
                     {"YFDYJL", "", ""}}),
        {QStringLiteral("YFID00"), QStringLiteral("YPYFMC"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00")}, {});
    IptEdtXyyf->OrderField = QStringLiteral("ORDER0");
    IptEdtXypc = makePicker(
        dm ? "IptEdtDMPC" : "IptEdtXypc", QStringLiteral("VW_BM_PC0000"),
        WpFieldList({{"PCMC00", "频次", "100"},
                     {"PCID00", "", ""},
                     {"PYSM00", "拼音码", "60"},
                     {"WBSM00", "", ""},
                     {"SM0000", "说明", "100"},
                     {"ZQCD00", "", ""},
                     {"ZQDW00", "", ""},
                     {"ZQCS00", "", ""},
                     {"BH0000", "", ""}}),
        {QStringLiteral("BH0000"), QStringLiteral("PCMC00"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00")},
        QStringLiteral("(MZZYBZ='0' or MZZYBZ='1')"));
    IptEdtXypc->OrderField = QStringLiteral("ORDER0");
    IptEdtXYCQLY = makePicker(
        dm ? "IptEdtDMCQLY" : "IptEdtXYCQLY", QStringLiteral("BM_YPYFSM"),
        WpFieldList(
            {{"YFSMMC", "超期理由", "120"}, {"YFSMID", "编码", "40"}, {"PYSM00", "拼音码", "60"}, {"WBSM00", "", ""}}),
        {QStringLiteral("YFSMID"), QStringLiteral("YFSMMC"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00")},
        QStringLiteral("DJLTS0='2'"));
    IptEdtXYCQLY->InputFieldIndex = svBM;
    IptEdtXyps = makePicker(
        dm ? "IptEdtDMPS" : "IptEdtXyps", QStringLiteral("BM_PS0000"),
        WpFieldList({{"PSMC00", "皮试", "80"},
                     {"PSID00", "", ""},
                     {"PSDM00", "代码", "40"},
                     {"PYSM00", "拼音码", "60"},
                     {"WBSM00", "", ""}}),
        {QStringLiteral("PSDM00"), QStringLiteral("PSMC00"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00")},
        QStringLiteral("YXBZ00='1'"));
    IptEdtXyyfsm = makePicker(
        dm ? "IptEdtDMYFSM" : "IptEdtXyyfsm", QStringLiteral("BM_YPYFSM"),
        WpFieldList(
            {{"YFSMMC", "嘱咐", "120"}, {"YFSMID", "编码", "40"}, {"PYSM00", "拼音码", "60"}, {"WBSM00", "", ""}}),
        {QStringLiteral("YFSMID"), QStringLiteral("YFSMMC"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00")},
        QStringLiteral("(DJLTS0='1' OR DJLTS0 IS NULL)"));

    setDrugPicker(IptEdtXyyp);
}

void WesternPrescriptionPage::connectHeader()
{
    const bool dm = narcotic();
    if (dm) {
        ui().IptEdtDMZD->installEventFilter(this);
        ui().IptEdtBRDZ->installEventFilter(this);
        ui().pharmacy->installEventFilter(this);
    }
    if (ui().ECmbYplb)
        connect(ui().ECmbYplb, &QComboBox::activated, this, &WesternPrescriptionPage::kindActivated);
    connect(ui().pharmacy, &QComboBox::activated, this, [this] { PharmacyChanged(); });
    // The herbal doses of a narcotic prescription through a herbal pharmacy count its periods.
    if (dm)
        connect(ui().seEditZYTS, &QSpinBox::valueChanged, this, [this] {
            if (!editing() || !herbalNarcotic())
                return;
            for (int r = 0; r < m_lines.rowCount(); ++r)
                CalcDrugLineTotal(r);
            showAmount(true);
        });
    // QueryCfmxAfterScroll: the current line's return reason.
    connect(DBgEhXYCF->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& at) { showReturnReason(at.row()); });
    if (!dm) {
        btnZSZ = new QPushButton(QStringLiteral("注射证(F4)"), this);
        btnZSZ->setObjectName(QStringLiteral("btnZSZ"));
        btnZSZ->setAutoDefault(false);
        if (auto* header = findChild<QWidget*>(QStringLiteral("PnlCfHeader1")))
            if (auto* grid = qobject_cast<QGridLayout*>(header->layout()))
                grid->addWidget(btnZSZ, 0, grid->columnCount());
        connect(btnZSZ, &QPushButton::clicked, this, &WesternPrescriptionPage::actZSZExecute);
        // F4 belongs to the whole encounter window, which hands it here (FunctionKey)
        // unless the other requests' page claims it.
        auto* actZSZ = new QAction(QStringLiteral("注射证(F4)"), this);
        actZSZ->setObjectName(QStringLiteral("actZSZ"));
        addAction(actZSZ);
        connect(actZSZ, &QAction::triggered, this, &WesternPrescriptionPage::actZSZExecute);
    }
}

WesternPrescriptionPage::~WesternPrescriptionPage() = default;

TInputEditBDE* WesternPrescriptionPage::makePicker(const char* name, const QString& table, const QStringList& fields,
                                                   const QStringList& search, const QString& filter)
{
    auto* e = new TInputEditBDE(this);
    e->setObjectName(QString::fromLatin1(name));
    TQueryOption o;
    o.TableName = table;
    o.FieldList = fields;
    o.FieldNumber = int(fields.size() / 4);
    o.FilterStr = filter;
    o.InputFieldBM = search.value(0);
    o.InputFieldMC = search.value(1);
    o.InputFieldPYM = search.value(2);
    o.InputFieldWBM = search.value(3);
    e->setQueryOption(o);
    e->InputFieldIndex = svPYM;
    return addPicker(e);
}

void WesternPrescriptionPage::Attach(IEncounterFrame* frame)
{
    PrescriptionEntryPage::Attach(frame);
}

void WesternPrescriptionPage::prepareDraft(PrescriptionDraft& draft)
{
    draft.patientIdStored = [this](const QString& idNumber) {
        if (Frame())
            Frame()->Visit().CurBrxx.BRZJBH = idNumber;
    };
}

void WesternPrescriptionPage::shownLinesLoaded()
{
    m_lastKind = KindItem();
    // A cancelled-out line takes the cancel-out away.
    if (m_lines.AnyCancelledOut() && Frame()->CommandEnabled(EncounterCommand::TBtnCXCF))
        Frame()->SetCommandEnabled(EncounterCommand::TBtnCXCF, false);
    if (narcotic()) {
        const PrescriptionShown& shown = Rules()->Shown();
        m_narcoticClass = shown.YPDLBH.trimmed().isEmpty() ? QStringLiteral("0") : shown.YPDLBH.trimmed();
        DBgEhXYCF->setColumnHidden(ColDays, shown.durationHidden);
        DBgEhXYCF->setColumnHidden(ColDays + 1, shown.durationHidden);
    }
}

void WesternPrescriptionPage::showReturnReason(int row)
{
    if (!Frame() || row < 0 || row >= m_lines.rowCount())
        return;
    static const char* const reasons[] = {"", "退药原因:错误", "退药原因:缺药", "退药原因:缺钱", "退药原因:其他"};
    const QString mark = m_lines.text(row, QStringLiteral("THBZ00")).trimmed();
    if (mark.size() == 1 && mark[0] >= u'0' && mark[0] <= u'4')
        Frame()->SetStatusPanel(0, QString::fromUtf8(reasons[mark[0].unicode() - u'0']));
}

void WesternPrescriptionPage::fillQuoteContext(PrescriptionQuoteContext& c)
{
    c.kind = QString::number(KindItem());
    c.totalEditable = !Settings().totalReadOnlyNarcotic;
}

void WesternPrescriptionPage::linesQuoted()
{
    showAmount(true);
}

void WesternPrescriptionPage::linesRemoved()
{
    showAmount(true);
}

int WesternPrescriptionPage::appendBlankLine()
{
    return m_lines.AppendLine(false);
}

void WesternPrescriptionPage::SetDoseCount(const QString& count)
{
    bool ok = false;
    const int n = count.trimmed().toInt(&ok);
    if (narcotic() && ui().seEditZYTS && ok)
        ui().seEditZYTS->setValue(n);
}

void WesternPrescriptionPage::SetKindItem(int item)
{
    if (!ui().ECmbYplb || item < 0 || item > 1)
        return;
    {
        const QSignalBlocker block(ui().ECmbYplb);
        ui().ECmbYplb->setCurrentIndex(item);
    }
    fillPharmacies(item);
    if (ui().pharmacy->currentIndex() < 0 && ui().pharmacy->count() > 0)
        ui().pharmacy->setCurrentIndex(0);
    m_lastKind = item;
    m_lastPharmacy = ui().pharmacy->currentIndex();
    setDrugPickerFilter();
}

void WesternPrescriptionPage::entryStarting()
{
    m_lastKind = KindItem();
    m_lastPharmacy = ui().pharmacy->currentIndex();
    m_skinTestPending = false;
    if (narcotic())
        narcoticPharmacyFollows();
}

int WesternPrescriptionPage::entryColumn() const
{
    return WsParams.YS_ZJCFSCFMRWZ == RxEntryColumn::Group ? ColGroup : ColDrug;
}

void WesternPrescriptionPage::NewDocument()
{
    IEncounterFrame* f = Frame();
    if (!f)
        return;
    beginNewPrescription();
    m_lines.SetReturnedPrescription(false);
    if (ui().ECmbYplb)
        ui().ECmbYplb->setEnabled(true);
    if (narcotic()) {
        fillNarcoticPharmacies();
        ui().seEditZYTS->setValue(1);
        ui().IptEdtDMZD->clear();
        ui().IptEdtDMZD->SelectedValues.clear();
        ui().IptEdtBRDZ->clear();
    } else {
        fillPharmacies(KindItem());
    }
    if (ui().pharmacy->currentIndex() < 0 && ui().pharmacy->count() > 0)
        ui().pharmacy->setCurrentIndex(0);
    // An insured patient's prescription under a special disease: the window asks which.
    newSpecialDisease(narcotic()
                          ? SpecialDiseaseAsks{SpecialDiseaseAsk::D, SpecialDiseaseAsk::Y, SpecialDiseaseAsk::G}
                          : SpecialDiseaseAsks{SpecialDiseaseAsk::Y, SpecialDiseaseAsk::M, SpecialDiseaseAsk::D,
                                               SpecialDiseaseAsk::E, SpecialDiseaseAsk::F, SpecialDiseaseAsk::G});
    startEntry(2, OperMode::Add);
    f->SetCommandEnabled(EncounterCommand::TBtnPrev, true);
    f->SetCommandEnabled(EncounterCommand::TBtnLast, true);
}

void WesternPrescriptionPage::BeginEdit()
{
    IEncounterFrame* f = Frame();
    if (!f)
        return;
    if (narcotic() && !f->State().MayPrescribeNarcotics()) {
        ShowWarning(QStringLiteral("对不起！你毒、麻权限不足或没有毒麻药品！"));
        return;
    }
    const QString no = Rules()->CurrentNumber().trimmed();
    if (no.isEmpty() || (!narcotic() && no == QStringLiteral("0"))) {
        ShowWarning(QStringLiteral("没有处方可以修改"));
        return;
    }
    if (m_lines.rowCount() == 0) {
        ShowWarning(narcotic() ? QStringLiteral("所要修改的处方不存在") : QStringLiteral("没有处方可以修改"));
        return;
    }
    const int kind = KindItem();
    if (!narcotic() && !f->State().FAllowedCfKinds.contains(QChar(u'0' + kind))) {
        ShowWarning(QStringLiteral("对不起，系统定义你不能开具") + ui().ECmbYplb->itemText(kind) + u'!');
        return;
    }
    if (!mayModify(no))
        return;
    startEntry(1, OperMode::Modify);
    Rules()->UpdatePrevNextButtons(no, PrevNextScope::Patient);
    restorePrescriptionSpecialDisease();
}

void WesternPrescriptionPage::SetReadOnly(bool readOnly)
{
    PrescriptionEntryPage::SetReadOnly(readOnly);
    if (ui().ECmbYplb && readOnly)
        ui().ECmbYplb->setEnabled(false);
    if (narcotic()) {
        ui().IptEdtDMZD->setReadOnly(readOnly);
        ui().IptEdtBRDZ->setReadOnly(readOnly);
    }
}

void WesternPrescriptionPage::drugPickerInputs(DrugPickerInputs& in) const
{
    if (!narcotic()) {
        in.classes = KindItem() == 1 ? WsParams.PatentRxDrugClasses : WsParams.WesternRxDrugClasses;
        if (in.classes.isEmpty())
            in.classes = KindItem() == 1 ? QStringList{QStringLiteral("1"), QStringLiteral("3")}
                                         : QStringList{QStringLiteral("0"), QStringLiteral("3")};
    }
    if (narcotic())
        in.scope = QChar(u'0');
    in.allowedKinds = Frame()->State().FAllowedCfKinds;
}

bool WesternPrescriptionPage::FunctionKey(int key)
{
    // The narcotic sheet shares this class but has no injection card.
    if (key != Qt::Key_F4 || !btnZSZ)
        return false;
    actZSZExecute();
    return true;
}

void WesternPrescriptionPage::actZSZExecute()
{
    if (!Frame())
        return;
    TfrmZSZ card(
        this, Frame()->Session(), m_lines,
        [this] { return Frame()->CommandEnabled(EncounterCommand::TBtnEdit) || !editing(); },
        [this] {
            if (SaveCommand)
                SaveCommand();
        });
    RunModal(&card);
}

void WesternPrescriptionPage::fillNarcoticPharmacies()
{
    const EncounterWindowState& st = Frame()->State();
    FillExpandComboBox(ui().pharmacy, PharmacyListView(PharmacyList::Narcotic),
                       PharmacyListCondition(PharmacyList::Narcotic), "BMMC00", "YFBMBH", -1, false,
                       {st.FDeptId.toLongLong(), st.FExcludedPharmacies}, &Frame()->Session());
}

QString WesternPrescriptionPage::narcoticPharmacyClass() const
{
    const QVariant c = Frame()->Session().scalar(
        {QStringLiteral("select min(YPDLBH) from VW_XT_DMYFWFX where SLBMBH=? and YFBMBH=?::numeric"),
         {Frame()->State().FDeptId.toLongLong(), ui().pharmacy->currentValue().trimmed()}});
    return c.isNull() || c.toString().trimmed().isEmpty() ? QStringLiteral("0") : c.toString().trimmed();
}

bool WesternPrescriptionPage::herbalNarcotic() const
{
    return narcotic() && m_narcoticClass == QStringLiteral("2") && WsParams.YS_ZYDMSRSFPBCXSL;
}

void WesternPrescriptionPage::narcoticPharmacyFollows()
{
    m_narcoticClass = narcoticPharmacyClass();
    // A herbal pharmacy's narcotic prescription counts its herbal doses, not the duration.
    const bool hidden = WsParams.YS_ZYDMSRSFPBCXSL && m_narcoticClass == QStringLiteral("2");
    DBgEhXYCF->setColumnHidden(ColDays, hidden);
    DBgEhXYCF->setColumnHidden(ColDays + 1, hidden);
}

bool WesternPrescriptionPage::PharmacyChanged(bool fromKindChange)
{
    if (!Frame())
        return true;
    const int chosen = ui().pharmacy->currentIndex();
    if (!editing()) {
        m_lastPharmacy = chosen;
        setDrugPickerFilter();
        return true;
    }
    if (chosen == m_lastPharmacy && !fromKindChange)
        return true;
    bool drugs = false;
    for (int r = 0; r < m_lines.rowCount() && !drugs; ++r)
        drugs = !m_lines.text(r, QStringLiteral("YPNM00")).trimmed().isEmpty();
    bool accepted = true;
    if (narcotic())
        accepted = AskYesNo(QStringLiteral("真的要改变药房吗？"), QStringLiteral("询问"));
    else if (drugs)
        accepted = AskYesNo(QStringLiteral("还有药品未保存，真的要改变药房吗？"), QStringLiteral("询问"));
    if (!accepted) {
        if (!fromKindChange) {
            const QSignalBlocker quiet(ui().pharmacy);
            ui().pharmacy->setCurrentIndex(m_lastPharmacy);
        }
        return false;
    }
    m_lastPharmacy = chosen;
    if (narcotic())
        narcoticPharmacyFollows();
    setDrugPickerFilter();
    // The kind change that follows clears the lines anyway.
    if (!fromKindChange && drugs)
        repriceLines();
    return true;
}

void WesternPrescriptionPage::collectHeader()
{
    PrescriptionHeader& h = m_draft->header;
    m_draft->totalReadOnly = narcotic() ? Settings().totalReadOnlyNarcotic : Settings().totalReadOnlyWestern;
    h.CFLSH0 = Rules()->CurrentNumber().trimmed();
    h.YFBMBH = ui().pharmacy->currentValue().trimmed();
    h.YPDLBH = KindItem() == 1 ? QStringLiteral("1") : QStringLiteral("0");
    if (narcotic()) {
        h.YPDLBH = m_narcoticClass;
        h.ZYTS00 = ui().seEditZYTS->text();
        h.BRDZ00 = ui().IptEdtBRDZ->text().trimmed();
        h.BZID00 = narcoticDiagnosisId();
    }
    h.TSBZBH = SpecialDiseaseCodeOfPage();
    bool ok = false;
    const int light = Frame()->State().TytCheckResult.trimmed().toInt(&ok);
    h.TSYS00 = ok ? light : -1;
    m_draft->levels = Frame()->State().FPrescriberLevels;
    m_draft->pharmacyName = ui().pharmacy->currentText().trimmed();
    m_draft->allowedKinds = Frame()->State().FAllowedCfKinds;
    m_draft->pharmacyKind = narcotic() && m_narcoticClass == QStringLiteral("2") ? 2 : 0;
    m_draft->narcoticDiagnosisChosen = !narcotic() || !h.BZID00.isEmpty();
    const QModelIndex current = DBgEhXYCF->currentIndex();
    DBgEhXYCF->PostEditor();
    m_draft->currentRow = current.isValid() ? current.row() : -1;
}

QString WesternPrescriptionPage::narcoticDiagnosisId() const
{
    const QString diagnosis = ui().IptEdtDMZD->text().trimmed();
    // A diagnosis chosen from the lookup carries its id; one loaded with the
    // prescription (or typed) is found by its name or code.
    if (ui().IptEdtDMZD->showsChosenRow() && ui().IptEdtDMZD->SelectedValues.size() > 1)
        return ui().IptEdtDMZD->SelectedValues.at(1).trimmed();
    if (diagnosis.isEmpty())
        return {};
    return Frame()
        ->Session()
        .scalar({QStringLiteral("select BZID00 from BM_DMZD00 where trim(BZMC00)=? or trim(BZBH00)=? "
                                "order by BZID00 limit 1"),
                 {diagnosis, diagnosis}})
        .toString()
        .trimmed();
}

// ---- pickers over the grid ------------------------------------------------------------------

void WesternPrescriptionPage::pickerChosen(TInputEditBDE* picker)
{
    if (!picker->isVisible() || m_pickRow < 0 || m_pickRow >= m_lines.rowCount())
        return;
    const int row = m_pickRow;
    const QVariantMap r = chosenRow(picker);
    const bool chosen = !picker->SelectedValues.isEmpty() && !picker->text().trimmed().isEmpty();
    int nextColumn = ColDrug;
    if (picker == IptEdtXyyp) {
        nextColumn = ColDose;
        m_skinTestPending = false;
        if (chosen && !drugChosen(picker, row, r))
            return;
    } else if (picker == IptEdtXyyf) {
        nextColumn = ColFrequency;
        usageChosen(row, r, chosen);
    } else if (picker == IptEdtXYCQLY) {
        nextColumn = ColReason;
        m_lines.setValue(row, QStringLiteral("CQLY00"),
                         chosen ? r.value(QStringLiteral("YFSMMC")).toString().trimmed() : QString());
    } else if (picker == IptEdtXypc) {
        nextColumn = ColDays;
        if (chosen)
            frequencyChosen(row, r);
    } else if (picker == IptEdtXyps) {
        nextColumn = ColNote;
        m_lines.setValue(row, QStringLiteral("PSMC"), chosen ? r.value(QStringLiteral("PSMC00")) : QVariant());
        m_lines.setValue(row, QStringLiteral("PSLBID"), chosen ? r.value(QStringLiteral("PSID00")) : QVariant());
    } else if (picker == IptEdtXyyfsm) {
        nextColumn = ColPrice + 1;
        noteChosen(row, r, chosen);
    }
    closePicker(picker);
    if (picker == IptEdtXyyp && chosen)
        CalcDrugLineTotal(row);
    showAmount(true);
    DBgEhXYCF->setFocus();
    DBgEhXYCF->GoTo(row, nextColumn);
    if (picker == IptEdtXyyp && chosen)
        ReviewDrugChosen(row);
}

void WesternPrescriptionPage::frequencyChosen(int row, const QVariantMap& r)
{
    m_reacting = true;
    m_lines.SetFrequency(row, r.value(QStringLiteral("PCID00")).toString().trimmed(),
                         r.value(QStringLiteral("PCMC00")).toString().trimmed(),
                         r.value(QStringLiteral("ZQDW00")).toString().trimmed(), r.value(QStringLiteral("ZQCS00")));
    m_reacting = false;
    fieldTyped(row, QStringLiteral("PCID00"));
}

bool WesternPrescriptionPage::drugChosen(TInputEditBDE* picker, int row, const QVariantMap& r)
{
    IEncounterFrame* f = Frame();
    const t_Brxx& patient = f->Visit().CurBrxx;
    auto t = [&r](const char* name) { return r.value(QString::fromLatin1(name)).toString().trimmed(); };
    DrugChoiceAsk ask;
    ask.drugId = t("YPNM00");
    ask.stockFactor = t("K2J000");
    ask.stockUnit = t("KCDW00");
    ask.patientId = patient.BRID00.toString();
    ask.ybzxlb = patient.ybzxlb;
    ask.specialDisease = SpecialDiseaseCodeOfPage();
    DrugChoiceAnswer answer = DrugChoiceAnswer::Take;
    try {
        answer = AskDrugChoiceSteps(f->Session(), ask);
    } catch (const DbError& e) {
        ShowDBError(EncounterCaptionForChecks(), e);
        answer = DrugChoiceAnswer::RefusedHide;
    }
    if (answer == DrugChoiceAnswer::RefusedAgain) {
        // Another drug for the line.
        picker->clear();
        picker->SelectedValues.clear();
        picker->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (answer == DrugChoiceAnswer::RefusedHide) {
        closePicker(picker);
        if (!narcotic()) {
            DBgEhXYCF->setFocus();
            DBgEhXYCF->GoTo(row, ColDrug);
        }
        return false;
    }
    if (t("SFPSYY") == QStringLiteral("Y")) {
        m_skinTestPending = true;
        ShowWarning(QStringLiteral("请注意输入皮试！！"));
    }
    PrescriptionLinesModel::DrugOptions o;
    o.nameRule = WsParams.YS_XSYPBM;
    o.selfPay = PatientCover::Of(patient).IsSelfPay();
    o.defaults = WsParams.YS_YPMRSZ;
    if (o.defaults)
        o.dose = DoseQuantity(f->Session(), t("YPNM00"), t("CYL000"), patient.BRID00.toString());
    if (WsParams.SkinTestByDefault)
        o.skinTestId = WsParams.SkinTestPSID.trimmed();
    m_reacting = true;
    m_lines.SetDrug(row, r, o);
    m_reacting = false;
    return true;
}

void WesternPrescriptionPage::usageChosen(int row, const QVariantMap& r, bool chosen)
{
    DbSession& db = Frame()->Session();
    double factor = 1;
    m_reacting = true;
    try {
        if (chosen) {
            m_lines.SetUsage(row, r.value(QStringLiteral("YFID00")).toString().trimmed(),
                             r.value(QStringLiteral("YPYFMC")).toString().trimmed());
            factor = r.value(QStringLiteral("YFDYJL")).toString().trimmed().isEmpty()
                         ? 1
                         : r.value(QStringLiteral("YFDYJL")).toDouble();
            // A usage that changes the dose: the line's dose by the usage.
            if (factor != 1) {
                const QString dose = UsageDose(db, m_lines.text(row, QStringLiteral("YPNM00")), factor);
                if (dose != QStringLiteral("-1"))
                    m_lines.setValue(row, QStringLiteral("CSL000"), dose);
            }
        } else {
            m_lines.SetUsage(row, {}, {});
        }
        // A grouped line spreads its usage over its group.
        const QString usage = m_lines.text(row, QStringLiteral("YFID00")).trimmed();
        const double groupFactor = UsageDoseFactor(db, usage);
        for (int g : m_lines.GroupRows(row)) {
            if (g == row || m_lines.text(g, QStringLiteral("YFID00")).trimmed() == usage)
                continue;
            m_lines.SetUsage(g, usage, m_lines.text(row, QStringLiteral("YFMC")));
            if (factor != 1) {
                const QString dose = UsageDose(db, m_lines.text(g, QStringLiteral("YPNM00")), groupFactor);
                if (dose != QStringLiteral("-1")) {
                    m_lines.setValue(g, QStringLiteral("CSL000"), dose);
                    m_reacting = false;
                    CalcDrugLineTotal(g);
                    m_reacting = true;
                }
            }
        }
    } catch (const DbError& e) {
        ShowDBError(EncounterCaptionForChecks(), e);
    }
    m_reacting = false;
    if (factor != 1)
        CalcDrugLineTotal(row);
}

void WesternPrescriptionPage::noteChosen(int row, const QVariantMap& r, bool chosen)
{
    const QString note = r.value(QStringLiteral("YFSMMC")).toString().trimmed();
    const QString current = m_lines.text(row, QStringLiteral("YYZF00")).trimmed();
    QString text = current;
    if (chosen) {
        // With YS_CDJLSFTCZF 'Y' the note joins the instruction (an over-dose reason in it
        // stays); else it replaces it.
        text =
            WsParams.YS_CDJLSFTCZF == YesNoM::Yes && !current.isEmpty() ? current + QStringLiteral("  ") + note : note;
    } else if (WsParams.YS_CDJLSFTCZF == YesNoM::No) {
        text.clear();
    }
    m_lines.setValue(row, QStringLiteral("YYZF00"), text.isEmpty() ? QVariant() : QVariant(LeftColumns(text, 30)));
}

bool WesternPrescriptionPage::eventFilter(QObject* watched, QEvent* e)
{
    if (narcotic() && (watched == ui().IptEdtDMZD || watched == ui().IptEdtBRDZ))
        return narcoticHeaderKey(static_cast<QLineEdit*>(watched), e);
    if (watched == ui().pharmacy && narcotic() && pharmacyKey(e, ui().IptEdtDMZD))
        return true;
    return PrescriptionEntryPage::eventFilter(watched, e);
}

int WesternPrescriptionPage::pickerColumn(TInputEditBDE* picker) const
{
    return picker == IptEdtXyyp     ? ColDrug
           : picker == IptEdtXyyf   ? ColUsage
           : picker == IptEdtXypc   ? ColFrequency
           : picker == IptEdtXyps   ? ColSkinTest
           : picker == IptEdtXyyfsm ? ColNote
                                    : ColReason;
}

bool WesternPrescriptionPage::narcoticHeaderKey(QLineEdit* edit, QEvent* e)
{
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return false;
    // A shown prescription's diagnosis is not looked up again.
    if (edit == ui().IptEdtDMZD && edit->isReadOnly())
        return true;
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (edit == ui().IptEdtDMZD) {
        if (enter || k == Qt::Key_Right) {
            if (ui().IptEdtDMZD->text().trimmed().isEmpty()) {
                MessageBoxes().msgBox(QStringLiteral("病症不能为空！"), IMessageBoxes::Plain, QStringLiteral("提示框"));
                ui().IptEdtDMZD->setEnabled(true);
                ui().IptEdtDMZD->setFocus();
            } else {
                ui().IptEdtBRDZ->setFocus();
            }
            return true;
        }
        if (k == Qt::Key_Left) {
            ui().pharmacy->setFocus();
            return true;
        }
        return false;
    }
    if (enter) {
        DBgEhXYCF->setFocus();
        return true;
    }
    if (k == Qt::Key_Left) {
        ui().IptEdtDMZD->setFocus();
        return true;
    }
    return false;
}

// ---- order templates --------------------------------------------------------------------------

void WesternPrescriptionPage::FocusGrid()
{
    // The amount follows the lines the template brought.
    showAmount(true);
    DBgEhXYCF->setFocus();
    if (m_lines.rowCount() > 0)
        DBgEhXYCF->GoTo(m_lines.rowCount() - 1, ColDrug);
}

void WesternPrescriptionPage::RemoveBlankLines()
{
    for (int r = m_lines.rowCount() - 1; r >= 0; --r)
        if (m_lines.text(r, QStringLiteral("YPMC00")).trimmed().isEmpty())
            m_lines.deleteRow(r);
}

void WesternPrescriptionPage::kindActivated(int item)
{
    if (!Frame() || !ui().ECmbYplb)
        return;
    const QString allowed = Frame()->State().FAllowedCfKinds;
    if (!allowed.contains(QChar(u'0' + item))) {
        const QString refused = ui().ECmbYplb->itemText(item);
        int first = -1;
        for (int i = 0; i < ui().ECmbYplb->count(); ++i)
            if (allowed.contains(QChar(u'0' + i))) {
                first = i;
                break;
            }
        SetKindItem(first);
        MessageBoxes().msgBox(QStringLiteral("对不起，系统定义你不能开具") + refused + u'!', IMessageBoxes::Information,
                              ApplicationTitle());
        return;
    }
    if (editing() && OrderGate) {
        try {
            OrderGate(QStringLiteral("1"));
        } catch (const SilentAbort&) {
            // The gate put the combo where it belongs, or the kind goes back.
            if (KindItem() == item)
                SetKindItem(m_lastKind);
            return;
        } catch (const DbError& e) {
            SetKindItem(m_lastKind);
            throw;
        }
    }
    const bool hadDrugs = [this] {
        for (int r = 0; r < m_lines.rowCount(); ++r)
            if (!m_lines.text(r, QStringLiteral("YPMC00")).trimmed().isEmpty())
                return true;
        return false;
    }();
    const int oldKind = m_lastKind;
    const int oldPharmacy = m_lastPharmacy;
    // The new kind's pharmacies; the change of pharmacy asks as the combo would.
    {
        const QSignalBlocker block(ui().ECmbYplb);
        ui().ECmbYplb->setCurrentIndex(item);
    }
    fillPharmacies(item);
    if (ui().pharmacy->currentIndex() < 0 && ui().pharmacy->count() > 0)
        ui().pharmacy->setCurrentIndex(0);
    if (editing() && !PharmacyChanged(true)) {
        SetKindItem(oldKind);
        const QSignalBlocker quiet(ui().pharmacy);
        ui().pharmacy->setCurrentIndex(oldPharmacy);
        m_lastPharmacy = oldPharmacy;
        setDrugPickerFilter();
        return;
    }
    m_lastKind = item;
    m_lastPharmacy = ui().pharmacy->currentIndex();
    setDrugPickerFilter();
    if (editing() && hadDrugs) {
        ShowWarning(QStringLiteral("转换药品类别将清除所有录入的药品!"));
        while (m_lines.rowCount() > 0)
            m_lines.deleteRow(0);
        m_lines.AppendLine(false);
        showAmount(false);
    }
}
