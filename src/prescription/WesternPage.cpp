#include "prescription/WesternPage.h"
#include "common/DbErrorText.h"
#include "common/SharedRoutines.h"
#include "common/TextColumns.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "core/DbError.h"
#include "core/DbResult.h"
#include "core/DbSession.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
#include "core/StoredProc.h"
#include "core/TextRoutines.h"
#include "core/Parameter.h"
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

namespace {

// Four lines per hint column: field, caption, width, "是" shown / "否" carried unseen.
QStringList WpFieldList(std::initializer_list<std::array<const char*, 3>> columns)
{
    QStringList l;
    for (const auto& c : columns) {
        const bool shown = c[1][0] != '\0';
        l << QString::fromLatin1(c[0]) << (shown ? QString::fromUtf8(c[1]) : QString::fromLatin1(c[0]))
          << QString::fromLatin1(shown ? c[2] : "0") << (shown ? QStringLiteral("是") : QStringLiteral("否"));
    }
    return l;
}

// The caption of the database boxes of the line checks: the encounter window's.
const QString kEncounterCaptionForChecks = QStringLiteral("门诊病人就诊");

constexpr int ColGroup = 0, ColDrug = 1, ColDose = 3, ColUsage = 5, ColFrequency = 6, ColDays = 7, ColTotal = 9,
              ColUnit = 10, ColSkinTest = 12, ColNote = 13, ColPrice = 14, ColReason = 18;

bool WpPickerChar(const QString& t)
{
    if (t.size() != 1)
        return false;
    const QChar c = t[0];
    return c == u' ' || (c.unicode() < 128 && c.isLetterOrNumber());
}

}  // namespace

TWesternPrescriptionPage::TWesternPrescriptionPage(QWidget* parent, int tag) : TPrescriptionPage(tag, parent)
{
    const bool dm = tag == PageTag::Narcotic;
    // The stored lines show in the same editable grid that line entry uses.
    grid->setObjectName(dm ? QStringLiteral("DBgEhDMCF_list") : QStringLiteral("DBgEhXYCF_list"));
    grid->hide();
    DBgEhXYCF = new TDictGrid(this);
    DBgEhXYCF->setObjectName(dm ? QStringLiteral("DBgEhDMCF") : QStringLiteral("DBgEhXYCF"));
    DBgEhXYCF->setModel(&m_lines);
    DBgEhXYCF->setItemDelegate(new TDictCellDelegate(&m_lines, DBgEhXYCF));
    DBgEhXYCF->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBgEhXYCF->setTabKeyNavigation(false);
    DBgEhXYCF->setStyleSheet(QStringLiteral("QTableView { background: rgb(255, 243, 232); }"));
    DBgEhXYCF->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    static const int widths[] = {36, 180, 90, 60, 40, 72, 72, 52, 36, 56, 40, 52, 40, 100, 60, 36, 56, 52, 72, 50, 60, 50};
    for (int c = 0; c < int(std::size(widths)); ++c)
        DBgEhXYCF->setColumnWidth(c, widths[c]);
    DBgEhXYCF->setColumnHidden(21, true);
    DBgEhXYCF->onKey = [this](QKeyEvent* e) { return gridKey(e); };
    DBgEhXYCF->onEditorEnter = [this] { enterNext(); };
    layout()->addWidget(DBgEhXYCF);
    m_lines.onFieldTyped = [this](int row, const QString& field) { fieldTyped(row, field); };

    // The drug picker's hint rows: what a chosen drug fills into its line, by name; the
    // list shows the names, strength, price, stock, insurance and the notes.
    IptEdtXyyp = makePicker(
        dm ? "IptEdtDMYP" : "IptEdtXyyp", dm ? QStringLiteral("VW_YS_DMYPSR") : QStringLiteral("VW_YS_FDMYPSR"),
        dm ? WpFieldList({{"YPMC00", "药品名称", "160"}, {"YPNM00", "", ""},        {"YPBM00", "", ""},
                          {"LBBH00", "", ""},           {"ypmc02", "药品名称二", "120"}, {"YPGG00", "规格", "100"},
                          {"PYSM00", "", ""},           {"WBSM00", "", ""},        {"JLDW00", "", ""},
                          {"MZFYDW", "", ""},           {"LSJ000", "", ""},        {"KCDW00", "", ""},
                          {"K2J000", "", ""},           {"M2J000", "", ""},        {"FYDJ00", "单价", "60"},
                          {"XYKC00", "库存", "60"},      {"YBLBMC", "医保", "50"},   {"ZFBL00", "自付", "40"},
                          {"YBLB00", "", ""},           {"YFID00", "", ""},        {"PCID00", "", ""},
                          {"ZQCD00", "", ""},           {"YYSJDW", "", ""},        {"CYL000", "", ""},
                          {"ZQS000", "", ""},           {"YPSPMC", "", ""},        {"ypmclb", "", ""},
                          {"F2J000", "", ""},           {"MRYYZF", "", ""},        {"NBLBMC", "新农合", "50"},
                          {"NBZFBL", "新农合自付", "60"}, {"ZQCS00", "", ""},        {"YPYFMC", "", ""},
                          {"PCMC00", "", ""}})
           : WpFieldList({{"YPMC00", "药品名称", "160"}, {"YPNM00", "", ""},        {"YPBM00", "", ""},
                          {"LBBH00", "", ""},           {"ypmc02", "药品名称二", "120"}, {"YPGG00", "规格", "100"},
                          {"PYSM00", "", ""},           {"WBSM00", "", ""},        {"JLDW00", "", ""},
                          {"MZFYDW", "", ""},           {"LSJ000", "", ""},        {"KCDW00", "", ""},
                          {"K2J000", "", ""},           {"M2J000", "", ""},        {"FYDJ00", "单价", "60"},
                          {"XYKC00", "库存", "60"},      {"YBLBMC", "医保", "50"},   {"ZFBL00", "自付", "40"},
                          {"YBLB00", "", ""},           {"YFID00", "", ""},        {"PCID00", "", ""},
                          {"ZQCD00", "", ""},           {"YYSJDW", "", ""},        {"CYL000", "", ""},
                          {"ZQS000", "", ""},           {"SFPSYY", "", ""},        {"YPSPMC", "", ""},
                          {"BZ0000", "备注", "80"},      {"JXMC00", "剂型", "50"},   {"ypmclb", "", ""},
                          {"F2J000", "", ""},           {"YPBZ00", "药品备注", "80"}, {"MRYYZF", "", ""},
                          {"NBLBMC", "新农合", "50"},    {"NBZFBL", "新农合自付", "60"}, {"ZDJKDJ", "重点监控", "60"},
                          {"ZQCS00", "", ""},           {"YPYFMC", "", ""},        {"PCMC00", "", ""}}),
        {QStringLiteral("YPBM00"), QStringLiteral("YPMC00"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00")}, {});
    IptEdtXyyp->DispWinWidth = 700;
    IptEdtXyyf = makePicker(dm ? "IptEdtDMYF" : "IptEdtXyyf", QStringLiteral("VW_BM_YPYF00"),
                            WpFieldList({{"YPYFMC", "用法", "100"}, {"YFID00", "", ""}, {"PYSM00", "拼音码", "60"},
                                         {"WBSM00", "", ""}, {"bz0000", "", ""}, {"YFDYJL", "", ""}}),
                            {QStringLiteral("YFID00"), QStringLiteral("YPYFMC"), QStringLiteral("PYSM00"),
                             QStringLiteral("WBSM00")},
                            {});
    IptEdtXyyf->OrderField = QStringLiteral("ORDER0");
    IptEdtXypc = makePicker(dm ? "IptEdtDMPC" : "IptEdtXypc", QStringLiteral("VW_BM_PC0000"),
                            WpFieldList({{"PCMC00", "频次", "100"}, {"PCID00", "", ""}, {"PYSM00", "拼音码", "60"},
                                         {"WBSM00", "", ""}, {"SM0000", "说明", "100"}, {"ZQCD00", "", ""},
                                         {"ZQDW00", "", ""}, {"ZQCS00", "", ""}, {"BH0000", "", ""}}),
                            {QStringLiteral("BH0000"), QStringLiteral("PCMC00"), QStringLiteral("PYSM00"),
                             QStringLiteral("WBSM00")},
                            QStringLiteral("(MZZYBZ='0' or MZZYBZ='1')"));
    IptEdtXypc->OrderField = QStringLiteral("ORDER0");
    IptEdtXYCQLY = makePicker(dm ? "IptEdtDMCQLY" : "IptEdtXYCQLY", QStringLiteral("BM_YPYFSM"),
                              WpFieldList({{"YFSMMC", "超期理由", "120"}, {"YFSMID", "编码", "40"},
                                           {"PYSM00", "拼音码", "60"}, {"WBSM00", "", ""}}),
                              {QStringLiteral("YFSMID"), QStringLiteral("YFSMMC"), QStringLiteral("PYSM00"),
                               QStringLiteral("WBSM00")},
                              QStringLiteral("DJLTS0='2'"));
    IptEdtXYCQLY->InputFieldIndex = svBM;
    IptEdtXyps = makePicker(dm ? "IptEdtDMPS" : "IptEdtXyps", QStringLiteral("BM_PS0000"),
                            WpFieldList({{"PSMC00", "皮试", "80"}, {"PSID00", "", ""}, {"PSDM00", "代码", "40"},
                                         {"PYSM00", "拼音码", "60"}, {"WBSM00", "", ""}}),
                            {QStringLiteral("PSDM00"), QStringLiteral("PSMC00"), QStringLiteral("PYSM00"),
                             QStringLiteral("WBSM00")},
                            QStringLiteral("YXBZ00='1'"));
    IptEdtXyyfsm = makePicker(dm ? "IptEdtDMYFSM" : "IptEdtXyyfsm", QStringLiteral("BM_YPYFSM"),
                              WpFieldList({{"YFSMMC", "嘱咐", "120"}, {"YFSMID", "编码", "40"},
                                           {"PYSM00", "拼音码", "60"}, {"WBSM00", "", ""}}),
                              {QStringLiteral("YFSMID"), QStringLiteral("YFSMMC"), QStringLiteral("PYSM00"),
                               QStringLiteral("WBSM00")},
                              QStringLiteral("(DJLTS0='1' OR DJLTS0 IS NULL)"));

    if (dm) {
        IptEdtDMZD->installEventFilter(this);
        IptEdtBRDZ->installEventFilter(this);
        pharmacy->installEventFilter(this);
    }
    if (ECmbYplb)
        connect(ECmbYplb, &QComboBox::activated, this, &TWesternPrescriptionPage::kindActivated);
    connect(pharmacy, &QComboBox::activated, this, [this] { PharmacyChanged(); });
    // The herbal doses of a narcotic prescription through a herbal pharmacy count its periods.
    if (dm)
        connect(seEditZYTS, &QSpinBox::valueChanged, this, [this] {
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
        connect(btnZSZ, &QPushButton::clicked, this, &TWesternPrescriptionPage::actZSZExecute);
        // F4 belongs to the whole encounter window, which hands it here (FunctionKey)
        // unless the other requests' page claims it.
        auto* actZSZ = new QAction(QStringLiteral("注射证(F4)"), this);
        actZSZ->setObjectName(QStringLiteral("actZSZ"));
        addAction(actZSZ);
        connect(actZSZ, &QAction::triggered, this, &TWesternPrescriptionPage::actZSZExecute);
    }
}

TWesternPrescriptionPage::~TWesternPrescriptionPage() = default;

TInputEditBDE* TWesternPrescriptionPage::makePicker(const char* name, const QString& table, const QStringList& fields,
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
    e->hide();
    e->installEventFilter(this);
    connect(e, &QLineEdit::returnPressed, this, [this, e] { pickerChosen(e); });
    return e;
}

void TWesternPrescriptionPage::Attach(IEncounterFrame* frame)
{
    TPrescriptionPage::Attach(frame);
    m_draft = std::make_unique<TPrescriptionDraft>(Tag(), Rules()->CurrentNumber(), Rules()->EditFlag(),
                                                   m_lines);
    m_draft->collect = [this] { collectHeader(); };
    m_draft->focusCell = [this](int row, const QString& field) {
        FocusRefusedField(DBgEhXYCF);
        DBgEhXYCF->GoTo(row, std::max(0, m_lines.columnOf(field)));
    };
    m_draft->calcLineTotal = [this](int row) { CalcDrugLineTotal(row); };
    m_draft->showAmount = [this](const Money& total) {
        amount->setText(WithoutTrailingZeros(total.toString(2)));
        if (Frame())
            Frame()->State().FCfTotalAmount = total;
    };
    m_draft->focusControl = [this](const QString& control) {
        if (auto* w = findChild<QWidget*>(control); w && w->isVisible())
            FocusRefusedField(w);
    };
    m_draft->patientIdStored = [this](const QString& idNumber) {
        if (Frame())
            Frame()->Visit().CurBrxx.BRZJBH = idNumber;
    };
    m_part = std::make_unique<TPrescriptionSavePart>(*m_draft);
    m_printPart = std::make_unique<TPrescriptionPrintOnSavePart>(*m_draft, frame->State());
    for (TInputEditBDE* e : {IptEdtXyyp, IptEdtXyyf, IptEdtXypc, IptEdtXYCQLY, IptEdtXyps, IptEdtXyyfsm})
        e->setSession(&frame->Session());
    m_lines.SetRowColours(DelphiColour(WsParams.YS_READONLYCOLOR), WsParams.YS_YBYPCFSFXSWLS);
    m_lines.SetReviewLightColumn(QStringLiteral("ZB0000"), !narcotic());
    AttachReview(DBgEhXYCF, *m_draft);
}

bool TWesternPrescriptionPage::editing() const
{
    return Rules() && Rules()->EditFlag() != 0;
}

void TWesternPrescriptionPage::loadShownLines()
{
    if (!Rules() || !Frame() || editing())
        return;
    m_lines.LoadLines(Frame()->Session(), Rules()->Shown().lines.empty() ? QString() : Rules()->Shown().CFLSH0);
    m_lines.setEditable(false);
    m_lastKind = KindItem();
    // A returned prescription's lines in red; a cancelled-out line takes the cancel-out away.
    m_lines.SetReturnedPrescription(state->text().trimmed() == QStringLiteral("已退药"));
    if (m_lines.AnyCancelledOut() && Frame()->CommandEnabled(EncounterCommand::TBtnCXCF))
        Frame()->SetCommandEnabled(EncounterCommand::TBtnCXCF, false);
    if (narcotic()) {
        const TPrescriptionShown& shown = Rules()->Shown();
        m_narcoticClass = shown.YPDLBH.trimmed().isEmpty() ? QStringLiteral("0") : shown.YPDLBH.trimmed();
        DBgEhXYCF->setColumnHidden(ColDays, shown.durationHidden);
        DBgEhXYCF->setColumnHidden(ColDays + 1, shown.durationHidden);
    }
}

void TWesternPrescriptionPage::showReturnReason(int row)
{
    if (!Frame() || row < 0 || row >= m_lines.rowCount())
        return;
    static const char* const reasons[] = {"", "退药原因:错误", "退药原因:缺药", "退药原因:缺钱", "退药原因:其他"};
    const QString mark = m_lines.text(row, QStringLiteral("THBZ00")).trimmed();
    if (mark.size() == 1 && mark[0] >= u'0' && mark[0] <= u'4')
        Frame()->SetStatusPanel(0, QString::fromUtf8(reasons[mark[0].unicode() - u'0']));
}

void TWesternPrescriptionPage::ShowPage()
{
    // While the prescription is written the page shows what the doctor typed.
    if (editing())
        return;
    TPrescriptionPage::ShowPage();
    loadShownLines();
}

void TWesternPrescriptionPage::Browse(bool next)
{
    TPrescriptionPage::Browse(next);
    loadShownLines();
}

void TWesternPrescriptionPage::Quote(bool next)
{
    IEncounterFrame* f = Frame();
    if (!f || !editing())
        return;
    TEncounterState& s = f->State();
    using C = EncounterCommand;
    f->SetCommandEnabled(C::TBtnCXCF, false);
    TPrescriptionQuoteContext c;
    c.tag = Tag();
    c.next = next;
    c.kind = QString::number(KindItem());
    c.cursor = s.FQuoteCfNo;
    c.BRID00 = f->Visit().CurBrxx.BRID00.toString();
    c.GHH000 = f->Visit().CurGhxx.GHH000;
    c.doctorId = s.FDoctorId;
    c.pharmacyCode = pharmacy->currentValue().trimmed();
    c.pharmacyName = pharmacy->currentText();
    c.number = Rules()->CurrentNumber();
    c.ybzxlb = f->Visit().CurBrxx.ybzxlb;
    c.YBBRLB = f->Visit().CurBrxx.YBBRLB;
    c.FBBH00 = f->Visit().CurBrxx.FBBH00;
    c.levels = s.FPrescriberLevels;
    c.totalEditable = !Settings().totalReadOnlyNarcotic;
    const TPrescriptionQuoteOutcome out = QuotePrescription(f->Session(), c, *this);
    s.FQuoteCfNo = c.cursor;
    if (!out.found) {
        // No prescription that way: only the other direction is left.
        f->SetCommandEnabled(next ? C::TBtnLast : C::TBtnPrev, false);
    } else {
        f->SetCommandEnabled(C::TBtnPrev, true);
        f->SetCommandEnabled(C::TBtnLast, true);
    }
    showAmount(true);
    DBgEhXYCF->setFocus();
}

int TWesternPrescriptionPage::CurrentLine() const
{
    const QModelIndex at = DBgEhXYCF->currentIndex();
    return at.isValid() && at.row() < m_lines.rowCount() ? at.row() : -1;
}

void TWesternPrescriptionPage::DeleteLine(int row)
{
    if (row >= 0 && row < m_lines.rowCount())
        m_lines.deleteRow(row);
}

void TWesternPrescriptionPage::ShowQuoteSource(const QString& time, const QString& doctorName)
{
    entryTime->setText(time);
    doctor->setText(doctorName);
}

void TWesternPrescriptionPage::ShowQuotedState(const QString& no)
{
    ShowPrescriptionState(no, QStringLiteral("1"));
    ShowPrescriptionState(no, QStringLiteral("0"));
}

void TWesternPrescriptionPage::SetDoseCount(const QString& count)
{
    bool ok = false;
    const int n = count.trimmed().toInt(&ok);
    if (narcotic() && seEditZYTS && ok)
        seEditZYTS->setValue(n);
}

void TWesternPrescriptionPage::RemoveLinesOf(const QString& state)
{
    if (!editing() || (narcotic() && state == QStringLiteral("2")))
        return;
    if (RemoveLinesOfState(*this, state, false) > 0)
        showAmount(true);
}

void TWesternPrescriptionPage::DeleteCurrent()
{
    // While the prescription is written, 删除 takes its current line out (as Ctrl+Delete).
    if (editing()) {
        const int row = CurrentLine();
        if (row < 0)
            return;
        m_lines.deleteRow(row);
        if (m_lines.rowCount() == 0)
            m_lines.AppendLine(false);
        showAmount(false);
        return;
    }
    TPrescriptionPage::DeleteCurrent();
    loadShownLines();
}

void TWesternPrescriptionPage::ResetPage()
{
    TPrescriptionPage::ResetPage();
    closePicker(m_openPicker);
    while (m_lines.rowCount() > 0)
        m_lines.deleteRow(0);
    m_lines.commitUpdates();
}

int TWesternPrescriptionPage::KindItem() const
{
    return ECmbYplb ? ECmbYplb->currentIndex() : 0;
}

void TWesternPrescriptionPage::SetKindItem(int item)
{
    if (!ECmbYplb || item < 0 || item > 1)
        return;
    {
        const QSignalBlocker block(ECmbYplb);
        ECmbYplb->setCurrentIndex(item);
    }
    fillPharmacies(item);
    if (pharmacy->currentIndex() < 0 && pharmacy->count() > 0)
        pharmacy->setCurrentIndex(0);
    m_lastKind = item;
    m_lastPharmacy = pharmacy->currentIndex();
    setDrugPickerFilter();
}

void TWesternPrescriptionPage::startEntry(int flag, int mode)
{
    IEncounterFrame* f = Frame();
    f->SetButtonState(mode);
    using C = EncounterCommand;
    for (C c : {C::TBtnReadICK, C::TBtnCXCF, C::TBtnRefresh, C::TBtnGHZK, C::TBtnSaveAs})
        f->SetCommandEnabled(c, false);
    f->SetCommandEnabled(C::TBtnRefrnd, true);
    // While it is written, 上一方/下一方 quote the patient's other prescriptions.
    f->SetCommandEnabled(C::TBtnPrev, true);
    f->SetCommandEnabled(C::TBtnLast, true);
    f->SetPageReadOnly(false, Tag());
    Rules()->EditFlag() = flag;
    f->State().FQuoteCfNo = Rules()->CurrentNumber();
    m_lastKind = KindItem();
    m_lastPharmacy = pharmacy->currentIndex();
    m_skinTestPending = false;
    if (narcotic())
        narcoticPharmacyFollows();
    setDrugPickerFilter();
    if (m_lines.rowCount() == 0)
        m_lines.AppendLine(false);
    DBgEhXYCF->setFocus();
    selectEntryColumn(0);
}

void TWesternPrescriptionPage::NewDocument()
{
    IEncounterFrame* f = Frame();
    if (!f)
        return;
    const QString no = f->Session().scalar(QStringLiteral("select SF_YK_GETLSH(?)"), {QStringLiteral("MZYF_MZCFH")})
                           .toString()
                           .trimmed();
    Rules()->CurrentNumber() = no;
    m_lines.LoadLines(f->Session(), QString());
    m_lines.SetReturnedPrescription(false);
    number->setText(no);
    amount->setText(QStringLiteral("0.00"));
    state->setText(QStringLiteral("新增"));
    doctor->setText(Login().CurEmpName);
    entryTime->clear();
    if (ECmbYplb)
        ECmbYplb->setEnabled(true);
    if (narcotic()) {
        fillNarcoticPharmacies();
        seEditZYTS->setValue(1);
        IptEdtDMZD->clear();
        IptEdtDMZD->SelectedValues.clear();
        IptEdtBRDZ->clear();
    } else {
        fillPharmacies(KindItem());
    }
    if (pharmacy->currentIndex() < 0 && pharmacy->count() > 0)
        pharmacy->setCurrentIndex(0);
    // An insured patient's prescription under a special disease: the window asks which.
    newSpecialDisease(narcotic() ? QStringLiteral("DYG") : QStringLiteral("YMDEFG"));
    startEntry(2, OperMode::Add);
    f->SetCommandEnabled(EncounterCommand::TBtnPrev, true);
    f->SetCommandEnabled(EncounterCommand::TBtnLast, true);
}

void TWesternPrescriptionPage::BeginEdit()
{
    IEncounterFrame* f = Frame();
    if (!f)
        return;
    if (narcotic() && !f->State().FMayPrescribeNarcotics) {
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
        ShowWarning(QStringLiteral("对不起，系统定义你不能开具") + ECmbYplb->itemText(kind) + u'!');
        return;
    }
    if (doctor->text().trimmed() != Login().CurEmpName.trimmed()) {
        ShowWarning(QStringLiteral("为该病人接诊或会诊时,无权修改非本医师处方!"));
        return;
    }
    const TPharmacyRow row = ReadPharmacyRow(f->Session(), no);
    if (row.found && !PharmacyStateAllowsChange(row.CFZT00)) {
        ShowWarning(QStringLiteral("对不起！该处方已发药或已收费，你无法进行修改操作！"));
        return;
    }
    startEntry(1, OperMode::Modify);
    Rules()->UpdatePrevNextButtons(no, PrevNextScope::Patient);
    restorePrescriptionSpecialDisease();
}

void TWesternPrescriptionPage::CancelEdit(bool activePage)
{
    closePicker(m_openPicker);
    if (activePage)
        m_lines.cancelUpdates();
    TPrescriptionPage::CancelEdit(activePage);
    if (activePage)
        ShowPage();
}

void TWesternPrescriptionPage::SetReadOnly(bool readOnly)
{
    TPrescriptionPage::SetReadOnly(readOnly);
    m_lines.setEditable(!readOnly);
    DBgEhXYCF->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                        : QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                              QAbstractItemView::EditKeyPressed);
    if (ECmbYplb && readOnly)
        ECmbYplb->setEnabled(false);
    if (narcotic()) {
        IptEdtDMZD->setReadOnly(readOnly);
        IptEdtBRDZ->setReadOnly(readOnly);
    }
    if (readOnly)
        closePicker(m_openPicker);
}

void TWesternPrescriptionPage::WindowActivated()
{
    setDrugPickerFilter();
}

void TWesternPrescriptionPage::ScopeChanged()
{
    setDrugPickerFilter();
}

void TWesternPrescriptionPage::setDrugPickerFilter()
{
    if (!Frame())
        return;
    const TEncounterState& st = Frame()->State();
    const t_Brxx& patient = Frame()->Visit().CurBrxx;
    TDrugPickerInputs in;
    in.tag = Tag();
    if (!narcotic()) {
        in.classes = KindItem() == 1 ? WsParams.PatentRxDrugClasses : WsParams.WesternRxDrugClasses;
        if (in.classes.isEmpty())
            in.classes = KindItem() == 1 ? QStringList{QStringLiteral("1"), QStringLiteral("3")}
                                         : QStringList{QStringLiteral("0"), QStringLiteral("3")};
    }
    in.pharmacy = pharmacy->currentValue().trimmed();
    in.scope = narcotic() ? QChar(u'0') : DrugScope();
    in.deptId = st.FDeptId;
    in.doctorId = st.FDoctorId;
    in.levels = st.FPrescriberLevels;
    in.allowedKinds = st.FAllowedCfKinds;
    in.ybzxlb = patient.ybzxlb;
    in.YBBRLB = patient.YBBRLB;
    in.FBBH00 = patient.FBBH00;
    in.SFXNH0 = patient.SFXNH0;
    in.specialDisease = SpecialDiseaseCodeOfPage();
    const TDrugPickerFilter f = DrugPickerFilter(in);
    TQueryOption& o = IptEdtXyyp->QueryOption();
    o.TableName = f.table;
    o.FilterStr = f.filter;
    o.FilterValues = f.values;
    ApplyDrugPickerColumns(o.FieldList, patient.FBBH00, patient.SFXNH0, f.insured);
}

bool TWesternPrescriptionPage::FunctionKey(int key)
{
    // The narcotic sheet shares this class but has no injection card.
    if (key != Qt::Key_F4 || !btnZSZ)
        return false;
    actZSZExecute();
    return true;
}

void TWesternPrescriptionPage::actZSZExecute()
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

void TWesternPrescriptionPage::fillNarcoticPharmacies()
{
    const TEncounterState& st = Frame()->State();
    FillExpandComboBox(pharmacy, PharmacyListView(PharmacyList::Narcotic), PharmacyListCondition(PharmacyList::Narcotic),
                       "BMMC00", "YFBMBH", -1, false,
                       {st.FDeptId.toLongLong(), st.FExcludedPharmacies}, &Frame()->Session());
}

QString TWesternPrescriptionPage::narcoticPharmacyClass() const
{
    const QVariant c = Frame()->Session().scalar(
        QStringLiteral("select min(YPDLBH) from VW_XT_DMYFWFX where SLBMBH=? and YFBMBH=?::numeric"),
        {Frame()->State().FDeptId.toLongLong(), pharmacy->currentValue().trimmed()});
    return c.isNull() || c.toString().trimmed().isEmpty() ? QStringLiteral("0") : c.toString().trimmed();
}

bool TWesternPrescriptionPage::herbalNarcotic() const
{
    return narcotic() && m_narcoticClass == QStringLiteral("2") && WsParams.YS_ZYDMSRSFPBCXSL.trimmed() == u"Y";
}

void TWesternPrescriptionPage::narcoticPharmacyFollows()
{
    m_narcoticClass = narcoticPharmacyClass();
    // A herbal pharmacy's narcotic prescription counts its herbal doses, not the duration.
    const bool hidden = WsParams.YS_ZYDMSRSFPBCXSL.trimmed() == u"Y" && m_narcoticClass == QStringLiteral("2");
    DBgEhXYCF->setColumnHidden(ColDays, hidden);
    DBgEhXYCF->setColumnHidden(ColDays + 1, hidden);
}

bool TWesternPrescriptionPage::PharmacyChanged(bool fromKindChange)
{
    if (!Frame())
        return true;
    const int chosen = pharmacy->currentIndex();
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
            const QSignalBlocker quiet(pharmacy);
            pharmacy->setCurrentIndex(m_lastPharmacy);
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

void TWesternPrescriptionPage::repriceLines()
{
    const t_Brxx& patient = Frame()->Visit().CurBrxx;
    QStringList missing;
    try {
        missing = PriceLinesFromPharmacy(Frame()->Session(), m_lines, Tag(), pharmacy->currentValue(), patient.ybzxlb,
                                         patient.YBBRLB, patient.FBBH00);
    } catch (const DbError& e) {
        ShowDBError(kEncounterCaptionForChecks, e);
    }
    if (m_lines.rowCount() == 0)
        m_lines.AppendLine(false);
    if (!missing.isEmpty())
        ShowInfo(QStringLiteral("药房") + pharmacy->currentText().trimmed() + QStringLiteral("没有药品") + missing.join(u','));
    showAmount(false);
}

void TWesternPrescriptionPage::collectHeader()
{
    TPrescriptionHeader& h = m_draft->header;
    m_draft->totalReadOnly = narcotic() ? Settings().totalReadOnlyNarcotic : Settings().totalReadOnlyWestern;
    h.CFLSH0 = Rules()->CurrentNumber().trimmed();
    h.YFBMBH = pharmacy->currentValue().trimmed();
    h.YPDLBH = KindItem() == 1 ? QStringLiteral("1") : QStringLiteral("0");
    if (narcotic()) {
        h.YPDLBH = m_narcoticClass;
        h.ZYTS00 = seEditZYTS->text();
        h.BRDZ00 = IptEdtBRDZ->text().trimmed();
        h.BZID00.clear();
        const QString diagnosis = IptEdtDMZD->text().trimmed();
        // A diagnosis chosen from the lookup carries its id; one loaded with the
        // prescription (or typed) is found by its name or code.
        if (IptEdtDMZD->showsChosenRow() && IptEdtDMZD->SelectedValues.size() > 1)
            h.BZID00 = IptEdtDMZD->SelectedValues.at(1).trimmed();
        else if (!diagnosis.isEmpty())
            h.BZID00 = Frame()
                           ->Session()
                           .scalar(QStringLiteral("select BZID00 from BM_DMZD00 where trim(BZMC00)=? or trim(BZBH00)=? "
                                                  "order by BZID00 limit 1"),
                                   {diagnosis, diagnosis})
                           .toString()
                           .trimmed();
    }
    h.TSBZBH = SpecialDiseaseCodeOfPage();
    bool ok = false;
    const int light = Frame()->State().TytCheckResult.trimmed().toInt(&ok);
    h.TSYS00 = ok ? light : -1;
    m_draft->levels = Frame()->State().FPrescriberLevels;
    m_draft->pharmacyName = pharmacy->currentText().trimmed();
    m_draft->allowedKinds = Frame()->State().FAllowedCfKinds;
    m_draft->pharmacyKind = narcotic() && m_narcoticClass == QStringLiteral("2") ? 2 : 0;
    m_draft->narcoticDiagnosisChosen = !narcotic() || !h.BZID00.isEmpty();
    const QModelIndex current = DBgEhXYCF->currentIndex();
    DBgEhXYCF->PostEditor();
    m_draft->currentRow = current.isValid() ? current.row() : -1;
}

// ---- pickers over the grid ------------------------------------------------------------------

void TWesternPrescriptionPage::openPicker(TInputEditBDE* picker, int row, int column, const QString& text)
{
    if (!editing() || row < 0)
        return;
    m_openPicker = picker;
    m_pickRow = row;
    placePicker(picker, DBgEhXYCF, m_lines.index(row, column), text);
}

void TWesternPrescriptionPage::closePicker(TInputEditBDE* picker)
{
    if (!picker)
        return;
    picker->clear();
    picker->SelectedValues.clear();
    picker->hide();
    if (m_openPicker == picker)
        m_openPicker = nullptr;
}

void TWesternPrescriptionPage::pickerChosen(TInputEditBDE* picker)
{
    if (!picker->isVisible() || m_pickRow < 0 || m_pickRow >= m_lines.rowCount())
        return;
    const int row = m_pickRow;
    QVariantMap r;
    const QStringList names = LookupSelectColumns(picker->QueryOption());
    for (int i = 0; i < names.size() && i < picker->SelectedValues.size(); ++i) {
        r.insert(names[i], picker->SelectedValues[i]);
        r.insert(names[i].toUpper(), picker->SelectedValues[i]);
    }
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
        if (chosen) {
            m_reacting = true;
            m_lines.SetFrequency(row, r.value(QStringLiteral("PCID00")).toString().trimmed(),
                                 r.value(QStringLiteral("PCMC00")).toString().trimmed(),
                                 r.value(QStringLiteral("ZQDW00")).toString().trimmed(), r.value(QStringLiteral("ZQCS00")));
            m_reacting = false;
            fieldTyped(row, QStringLiteral("PCID00"));
        }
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

bool TWesternPrescriptionPage::drugChosen(TInputEditBDE* picker, int row, const QVariantMap& r)
{
    IEncounterFrame* f = Frame();
    const t_Brxx& patient = f->Visit().CurBrxx;
    auto t = [&r](const char* name) { return r.value(QString::fromLatin1(name)).toString().trimmed(); };
    TDrugChoiceAsk ask;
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
        ShowDBError(kEncounterCaptionForChecks, e);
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
    TPrescriptionLinesModel::DrugOptions o;
    o.nameRule = QString(QChar::fromLatin1(WsParams.YS_XSYPBM));
    o.selfPay = patient.ybzxlb.trimmed() == QStringLiteral("0") && WsParams.YS_ZFBRZFBLYBLB.trimmed() != u"-1";
    o.defaults = WsParams.YS_YPMRSZ;
    if (o.defaults)
        o.dose = DoseQuantity(f->Session(), t("YPNM00"), t("CYL000"), patient.BRID00.toString());
    if (RxCheckParam("YS_PSYPSFMRPS", "Y") == QStringLiteral("Y"))
        o.skinTestId = WsParams.SkinTestPSID.trimmed();
    m_reacting = true;
    m_lines.SetDrug(row, r, o);
    m_reacting = false;
    return true;
}

void TWesternPrescriptionPage::usageChosen(int row, const QVariantMap& r, bool chosen)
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
        ShowDBError(kEncounterCaptionForChecks, e);
    }
    m_reacting = false;
    if (factor != 1)
        CalcDrugLineTotal(row);
}

void TWesternPrescriptionPage::noteChosen(int row, const QVariantMap& r, bool chosen)
{
    const QString note = r.value(QStringLiteral("YFSMMC")).toString().trimmed();
    const QString current = m_lines.text(row, QStringLiteral("YYZF00")).trimmed();
    QString text = current;
    if (chosen) {
        // With YS_CDJLSFTCZF 'Y' the note joins the instruction (an over-dose reason in it
        // stays); else it replaces it.
        text = WsParams.YS_CDJLSFTCZF == QChar(u'Y') && !current.isEmpty() ? current + QStringLiteral("  ") + note : note;
    } else if (WsParams.YS_CDJLSFTCZF == QChar(u'N')) {
        text.clear();
    }
    m_lines.setValue(row, QStringLiteral("YYZF00"), text.isEmpty() ? QVariant() : QVariant(LeftColumns(text, 30)));
}

bool TWesternPrescriptionPage::eventFilter(QObject* watched, QEvent* e)
{
    if (narcotic() && (watched == IptEdtDMZD || watched == IptEdtBRDZ))
        return narcoticHeaderKey(static_cast<QLineEdit*>(watched), e);
    if (watched == pharmacy && narcotic() && pharmacyKey(e, IptEdtDMZD))
        return true;
    auto* picker = qobject_cast<TInputEditBDE*>(watched);
    if (picker && (picker == IptEdtXyyp || picker == IptEdtXyyf || picker == IptEdtXypc || picker == IptEdtXYCQLY ||
                   picker == IptEdtXyps || picker == IptEdtXyyfsm)) {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            const int row = m_pickRow;
            closePicker(picker);
            DBgEhXYCF->setFocus();
            DBgEhXYCF->GoTo(row, picker == IptEdtXyyp   ? ColDrug
                                 : picker == IptEdtXyyf ? ColUsage
                                 : picker == IptEdtXypc ? ColFrequency
                                 : picker == IptEdtXyps ? ColSkinTest
                                 : picker == IptEdtXyyfsm ? ColNote
                                                        : ColReason);
            return true;
        }
        if (e->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            // The hint list takes the focus while the doctor chooses: the picker stays open.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                !(picker->hintWindow() && picker->hintWindow()->isVisible()))
                QMetaObject::invokeMethod(
                    this,
                    [this, picker] {
                        if (picker->isVisible() && !picker->hasFocus())
                            closePicker(picker);
                    },
                    Qt::QueuedConnection);
        }
    }
    return TPrescriptionPage::eventFilter(watched, e);
}

bool TWesternPrescriptionPage::narcoticHeaderKey(QLineEdit* edit, QEvent* e)
{
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return false;
    // A shown prescription's diagnosis is not looked up again.
    if (edit == IptEdtDMZD && edit->isReadOnly())
        return true;
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (edit == IptEdtDMZD) {
        if (enter || k == Qt::Key_Right) {
            if (IptEdtDMZD->text().trimmed().isEmpty()) {
                MessageBoxes().msgBox(QStringLiteral("病症不能为空！"), IMessageBoxes::Plain, QStringLiteral("提示框"));
                IptEdtDMZD->setEnabled(true);
                IptEdtDMZD->setFocus();
            } else {
                IptEdtBRDZ->setFocus();
            }
            return true;
        }
        if (k == Qt::Key_Left) {
            pharmacy->setFocus();
            return true;
        }
        return false;
    }
    if (enter) {
        DBgEhXYCF->setFocus();
        return true;
    }
    if (k == Qt::Key_Left) {
        IptEdtDMZD->setFocus();
        return true;
    }
    return false;
}

// ---- keys of the grid -----------------------------------------------------------------------

void TWesternPrescriptionPage::selectEntryColumn(int row)
{
    DBgEhXYCF->GoTo(row, WsParams.YS_ZJCFSCFMRWZ.trimmed() == QStringLiteral("0") ? ColGroup : ColDrug);
}

bool TWesternPrescriptionPage::lineMayBeCompleted(int row, int selectedColumn, bool entryChecksDone)
{
    if (row < 0 || row >= m_lines.rowCount() || !Frame())
        return false;
    m_draft->collect();
    TPrescriptionChecks checks(Frame()->Session(), *m_draft);
    try {
        return (entryChecksDone || checks.CheckLineOnEntry(row)) && checks.CheckPrescriptionLine(row, selectedColumn);
    } catch (const DbError& e) {
        ShowDBError(kEncounterCaptionForChecks, e);
        return false;
    }
}

void TWesternPrescriptionPage::completeLine()
{
    const int row = m_lines.AppendLine(WsParams.YS_YPMRSZ_SYS.trimmed() == QStringLiteral("Y"));
    m_lines.UpdateExecutions(row);
    selectEntryColumn(row);
    DBgEhXYCF->setFocus();
}

void TWesternPrescriptionPage::enterNext()
{
    const QModelIndex current = DBgEhXYCF->currentIndex();
    if (!current.isValid())
        return;
    const int c = current.column();
    const bool byInstruction = WsParams.YS_CFLRSFBXDDZFZD.trimmed() == QStringLiteral("Y");
    // A line waiting for its skin test is completed in the skin-test column.
    if ((c == ColTotal && !m_skinTestPending && !byInstruction) ||
        (c == ColSkinTest && m_skinTestPending && !byInstruction) || (c == ColNote && byInstruction) || c == 17 ||
        c == ColReason) {
        m_skinTestPending = false;
        if (c == ColTotal)
            DBgEhXYCF->GoTo(current.row(), ColUnit);
        // A finished line passes the line checks before the next one starts.
        if (lineMayBeCompleted(current.row(), c, false))
            completeLine();
        return;
    }
    static const int next[] = {1, 3, 3, 5, 5, 6, 7, 9, 9, 11, 11, 12, 13, 15, 15, 17, 17, 18, 19, 0, 0, 0};
    DBgEhXYCF->GoTo(current.row(), next[std::clamp(c, 0, 21)]);
}

bool TWesternPrescriptionPage::gridKey(QKeyEvent* e)
{
    const int k = e->key();
    // Ctrl+Q: the prescription kind.
    if (!narcotic() && ECmbYplb && k == Qt::Key_Q && (e->modifiers() & Qt::ControlModifier)) {
        ECmbYplb->setFocus();
        return true;
    }
    if (!editing())
        return false;
    const QModelIndex current = DBgEhXYCF->currentIndex();
    if (k == Qt::Key_Insert)
        return true;
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        // From a cell's editor the key comes on after the editor took it; the editor's
        // own close moves on.
        QWidget* focus = QApplication::focusWidget();
        if (!(focus && focus->parentWidget() == DBgEhXYCF->viewport()))
            enterNext();
        return true;
    }
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab) {
        if (!current.isValid())
            return true;
        const int step = k == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier) ? -1 : 1;
        int r = current.row(), c = current.column() + step;
        if (c >= m_lines.columnCount()) {
            c = 0;
            ++r;
        } else if (c < 0) {
            c = m_lines.columnCount() - 1;
            --r;
        }
        if (r >= 0 && r < m_lines.rowCount())
            DBgEhXYCF->GoTo(r, c);
        return true;
    }
    if (!current.isValid())
        return false;
    const int row = current.row();
    if (k == Qt::Key_Down) {
        if (m_lines.text(row, QStringLiteral("YPMC00")).trimmed().isEmpty())
            return true;
        m_draft->collect();
        bool passes = false;
        try {
            passes = TPrescriptionChecks(Frame()->Session(), *m_draft).CheckLineOnEntry(row);
        } catch (const DbError& e) {
            ShowDBError(kEncounterCaptionForChecks, e);
        }
        if (!passes)
            return true;
        if (row != m_lines.rowCount() - 1)
            return false;
        if (lineMayBeCompleted(row, current.column(), true))
            completeLine();
        return true;
    }
    if (k == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier)) {
        m_lines.deleteRow(row);
        if (m_lines.rowCount() == 0)
            m_lines.AppendLine(false);
        showAmount(false);
        return true;
    }
    const QString t = e->text();
    if (t.isEmpty() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const int c = current.column();
    const bool clearKey = k == Qt::Key_Backspace || t == QStringLiteral(".");
    switch (c) {
    case ColDrug:
        // The narcotic search needs a pharmacy; the search follows pharmacy, insurance and
        // special disease as they are now.
        if (WpPickerChar(t) && !(narcotic() && (pharmacy->count() == 0 || pharmacy->currentIndex() < 0))) {
            setDrugPickerFilter();
            openPicker(IptEdtXyyp, row, ColDrug, t);
        }
        return true;
    case ColUsage:
        if (WpPickerChar(t))
            openPicker(IptEdtXyyf, row, ColUsage, t);
        else if (clearKey)
            m_lines.SetUsage(row, {}, {});
        return true;
    case ColFrequency:
        if (WpPickerChar(t)) {
            openPicker(IptEdtXypc, row, ColFrequency, t);
        } else if (clearKey) {
            m_lines.SetFrequency(row, {}, {}, {}, QVariant());
            m_lines.setValue(row, QStringLiteral("YYSJ00"), QVariant());
            m_lines.setValue(row, QStringLiteral("ZXCS00"), QVariant());
        }
        return true;
    case ColSkinTest:
        if (WpPickerChar(t) || clearKey) {
            // The skin test is chosen anew: what the line had goes.
            m_lines.setValue(row, QStringLiteral("PSLBID"), QVariant());
            m_lines.setValue(row, QStringLiteral("PSMC"), QVariant());
        }
        if (WpPickerChar(t))
            openPicker(IptEdtXyps, row, ColSkinTest, t);
        return true;
    case ColNote:
        // A blank (on the narcotic sheet any letter or digit too) opens the usage notes;
        // other keys write the instruction.
        if (t == QStringLiteral(" ") || (narcotic() && WpPickerChar(t))) {
            openPicker(IptEdtXyyfsm, row, ColNote, t);
            return true;
        }
        return false;
    case ColDose:
    case ColDays:
        if (c == ColDays && clearKey && !narcotic()) {
            m_lines.setValue(row, QStringLiteral("YYSJ00"), QVariant());
            m_lines.setValue(row, QStringLiteral("ZXCS00"), QVariant());
            return true;
        }
        return !(t[0].isDigit() || t == QStringLiteral(".") || k == Qt::Key_Backspace);
    case ColGroup:
    case ColTotal:
        return !(t[0].isDigit() || k == Qt::Key_Backspace);
    case ColReason:
        // A blank (on the narcotic sheet any letter or digit too) opens the over-limit reasons.
        if (t == QStringLiteral(" ") || (narcotic() && WpPickerChar(t)))
            openPicker(IptEdtXYCQLY, row, ColReason, QStringLiteral(" "));
        return true;
    default:
        return false;
    }
}

// ---- reactions --------------------------------------------------------------------------

void TWesternPrescriptionPage::fieldTyped(int row, const QString& field)
{
    if (m_reacting)
        return;
    m_reacting = true;
    const QString f = field.toUpper();
    if (f == QStringLiteral("CSL000")) {
        CalcDrugLineTotal(row);
        // A dose above the drug's maximum: confirmed with a reason, or taken back.
        try {
            CheckLineMaxDose(Frame()->Session(), m_lines, row,
                             m_draft->dialogs ? *m_draft->dialogs : ProgramPrescriptionDialogs());
        } catch (const DbError& e) {
            ShowDBError(kEncounterCaptionForChecks, e);
        }
    } else if (f == QStringLiteral("YYSJ00") || f == QStringLiteral("PCID00") || f == QStringLiteral("ZXCS00")) {
        if (!m_lines.text(row, QStringLiteral("ZB0000")).trimmed().isEmpty()) {
            if (f != QStringLiteral("ZXCS00"))
                m_lines.UpdateExecutions(row);
            syncGroup(row, f != QStringLiteral("ZXCS00"));
        } else if (f != QStringLiteral("ZXCS00")) {
            CalcDrugLineTotal(row);
            m_lines.UpdateExecutions(row);
        }
    } else if (f == QStringLiteral("ZB0000")) {
        joinGroup(row);
    }
    m_reacting = false;
    showAmount(f == QStringLiteral("YPZSL0") || f == QStringLiteral("SFZBY0") || f == QStringLiteral("CSL000") ||
               f == QStringLiteral("YYSJ00") || f == QStringLiteral("PCID00"));
}

void TWesternPrescriptionPage::syncGroup(int row, bool recompute)
{
    if (recompute)
        CalcDrugLineTotal(row);
    for (int g : m_lines.GroupRows(row)) {
        if (g == row)
            continue;
        for (const char* f : {"YYSJ00", "PCID00", "PCMC", "LCDW", "ZQCS00", "YYSJDW", "ZXCS00"})
            m_lines.setValue(g, QString::fromLatin1(f), m_lines.value(row, QString::fromLatin1(f)));
        if (recompute)
            CalcDrugLineTotal(g);
    }
}

void TWesternPrescriptionPage::joinGroup(int row)
{
    const QString group = m_lines.text(row, QStringLiteral("ZB0000")).trimmed();
    if (group.isEmpty())
        return;
    for (int g : m_lines.GroupRows(row)) {
        if (g == row)
            continue;
        for (const char* f : {"YFID00", "YFMC", "PCID00", "PCMC", "LCDW", "YYSJ00", "YYSJDW", "ZQCS00"})
            m_lines.setValue(row, QString::fromLatin1(f), m_lines.value(g, QString::fromLatin1(f)));
        // The group's usage may change the dose.
        try {
            const double factor = UsageDoseFactor(Frame()->Session(), m_lines.text(row, QStringLiteral("YFID00")));
            if (factor != 1) {
                const QString dose = UsageDose(Frame()->Session(), m_lines.text(row, QStringLiteral("YPNM00")), factor);
                if (dose != QStringLiteral("-1"))
                    m_lines.setValue(row, QStringLiteral("CSL000"), dose);
            }
        } catch (const DbError& e) {
            ShowDBError(kEncounterCaptionForChecks, e);
        }
        if (!m_lines.text(row, QStringLiteral("YPNM00")).trimmed().isEmpty())
            CalcDrugLineTotal(row);
        m_lines.UpdateExecutions(row);
        return;
    }
}

void TWesternPrescriptionPage::CalcDrugLineTotal(int row)
{
    if (!editing() || row < 0 || row >= m_lines.rowCount())
        return;
    auto t = [this, row](const char* f) { return m_lines.text(row, QString::fromLatin1(f)).trimmed(); };
    // A narcotic prescription through a herbal pharmacy counts its herbal doses as the
    // periods (kind "3").
    const bool byDoses = herbalNarcotic();
    const Money dose = Money::parseOr0(t("CSL000"));
    const Money content = Money::parseOr0(t("ZHL000"));
    const int periods = byDoses ? seEditZYTS->value() : int(t("YYSJ00").toDouble());
    if (dose.units() <= 0 || content.units() <= 0 || periods < 0 || (!byDoses && t("PCID00").isEmpty()))
        return;
    const bool special = !specialDisease->isHidden() && !specialDisease->currentText().trimmed().isEmpty();
    const QString f2j =
        byDoses || Money::parseOr0(t("F2J000")).isZero() ? QStringLiteral("1") : t("F2J000");
    QString total;
    try {
        const VisitContext& visit = Frame()->Visit();
        total = Frame()
                    ->Session()
                    .scalar(QStringLiteral("select SF_YS_LYLJS0(?,?::numeric,?::numeric,?,?::integer,?::numeric,?,"
                                           "?::numeric,?::numeric)"),
                            {t("YPNM00"), t("CSL000"), t("ZHL000"), t("PCID00"), periods, visit.CurBrxx.BRID00.toDb(),
                             special ? QStringLiteral("Y") : QStringLiteral("N"), f2j, visit.CurGhxx.GHID00.toDb()})
                    .toString()
                    .trimmed();
    } catch (const DbError& e) {
        m_lines.setValue(row, QStringLiteral("YPZSL0"), QStringLiteral("0"));
        ShowWarning(e.text());
        return;
    }
    if (total == QStringLiteral("-1")) {
        m_lines.setValue(row, QStringLiteral("YPZSL0"), QStringLiteral("0"));
        ShowWarning(QStringLiteral("该药品为8标备案药品，\n\r使用时间不能超过7天！"));
        return;
    }
    if (!total.isEmpty())
        m_lines.setValue(row, QStringLiteral("YPZSL0"), total);
}

// ---- order templates --------------------------------------------------------------------------

int TWesternPrescriptionPage::AppendLine()
{
    return m_lines.AppendLine(false);
}

void TWesternPrescriptionPage::SetValue(int row, const QString& field, const QVariant& value)
{
    // Fields the lines do not keep (the template's own) are left out.
    if (row >= 0 && row < m_lines.rowCount() && m_lines.fieldIndex(field) >= 0)
        m_lines.setValue(row, field, value);
}

QString TWesternPrescriptionPage::Text(int row, const QString& field) const
{
    return row >= 0 && row < m_lines.rowCount() ? m_lines.text(row, field) : QString();
}

void TWesternPrescriptionPage::CalcDrugLineTotal(int row, const QString&)
{
    CalcDrugLineTotal(row);
}

void TWesternPrescriptionPage::FocusGrid()
{
    // The amount follows the lines the template brought.
    showAmount(true);
    DBgEhXYCF->setFocus();
    if (m_lines.rowCount() > 0)
        DBgEhXYCF->GoTo(m_lines.rowCount() - 1, ColDrug);
}

QString TWesternPrescriptionPage::CurrentLineNumber() const
{
    if (m_lines.rowCount() == 0)
        return {};
    const QModelIndex at = DBgEhXYCF->currentIndex();
    const int row = at.isValid() && at.row() < m_lines.rowCount() ? at.row() : 0;
    return m_lines.text(row, QStringLiteral("CFLSH0")).trimmed();
}

void TWesternPrescriptionPage::RemoveBlankLines()
{
    for (int r = m_lines.rowCount() - 1; r >= 0; --r)
        if (m_lines.text(r, QStringLiteral("YPMC00")).trimmed().isEmpty())
            m_lines.deleteRow(r);
}

void TWesternPrescriptionPage::showAmount(bool afterChange)
{
    const Money total = m_lines.Amount();
    amount->setText(WithoutTrailingZeros(total.toString(2)));
    Frame()->State().FCfTotalAmount = total;
    if (afterChange && editing())
        warnAmount(total, false);
}

void TWesternPrescriptionPage::kindActivated(int item)
{
    if (!Frame() || !ECmbYplb)
        return;
    const QString allowed = Frame()->State().FAllowedCfKinds;
    if (!allowed.contains(QChar(u'0' + item))) {
        const QString refused = ECmbYplb->itemText(item);
        int first = -1;
        for (int i = 0; i < ECmbYplb->count(); ++i)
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
        const QSignalBlocker block(ECmbYplb);
        ECmbYplb->setCurrentIndex(item);
    }
    fillPharmacies(item);
    if (pharmacy->currentIndex() < 0 && pharmacy->count() > 0)
        pharmacy->setCurrentIndex(0);
    if (editing() && !PharmacyChanged(true)) {
        SetKindItem(oldKind);
        const QSignalBlocker quiet(pharmacy);
        pharmacy->setCurrentIndex(oldPharmacy);
        m_lastPharmacy = oldPharmacy;
        setDrugPickerFilter();
        return;
    }
    m_lastKind = item;
    m_lastPharmacy = pharmacy->currentIndex();
    setDrugPickerFilter();
    if (editing() && hadDrugs) {
        ShowWarning(QStringLiteral("转换药品类别将清除所有录入的药品!"));
        while (m_lines.rowCount() > 0)
            m_lines.deleteRow(0);
        m_lines.AppendLine(false);
        showAmount(false);
    }
}
