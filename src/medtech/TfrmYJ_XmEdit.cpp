/*
 * Loads one stored request into a form, lets the user change it and writes it back. FormShow fills
 * the widgets and remembers the stored lookup values as Choice members; on saving, choice()
 * decides whether a lookup stands for a newly picked row, the stored value or nothing. The detail
 * list follows the item: picking another item rebuilds it, and the ticked rows are what gets
 * saved. m_loaded links the two ends, since saving does nothing until loading has got far enough.
 */
#include "medtech/TfrmYJ_XmEdit.h"

#include "login/MessageBoxes.h"
#include "login/SessionContext.h"
#include "db/SqlRoutines.h"
#include "medtech/MedTechRules.h"
#include "medtech/MedTechStore.h"
#include "widgets/InputEditBDE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// One result column of a lookup. The caption is decoded as UTF-8, the field name as Latin-1.
struct EditLookupColumn {
    const char* field;
    const char* caption;
    bool shown;
};

// Builds a lookup over one table. The order of cols matters beyond display, because choice() reads
// the picked row by position: column 0 must be the text, and the callers pass the positions of the
// id and the code.
TInputEditBDE* editLookup(QWidget* parent, const char* name, const QString& table, std::vector<EditLookupColumn> cols,
                          const QString& code, const QString& text, const QString& filter = {})
{
    auto* e = new TInputEditBDE(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->DataBaseName = QStringLiteral("His_DB");
    e->InputFieldIndex = svPYM;
    TQueryOption o;
    o.TableName = table;
    o.RecordNumber = 30;
    // Each column adds four entries to FieldList, while FieldNumber counts columns: the 8 columns
    // of the item lookup give 32 entries and a FieldNumber of 8.
    for (const EditLookupColumn& c : cols)
        o.FieldList << QString::fromLatin1(c.field) << QString::fromUtf8(c.caption) << QStringLiteral("90")
                    << (c.shown ? QStringLiteral("是") : QStringLiteral("否"));
    o.FieldNumber = static_cast<int>(cols.size());
    o.InputFieldBM = code;
    o.InputFieldMC = text;
    o.InputFieldPYM = QStringLiteral("pysm00");
    o.InputFieldWBM = QStringLiteral("wbsm00");
    o.FilterStr = filter;
    e->setQueryOption(o);
    return e;
}

// Turns 20000101 into 2000.01.01. Text that is not 8 characters long, empty included, comes back
// trimmed but otherwise unchanged.
QString ymdToScreen(const QString& ymd)
{
    const QString t = ymd.trimmed();
    return t.size() == 8 ? t.left(4) + QLatin1Char('.') + t.mid(4, 2) + QLatin1Char('.') + t.mid(6, 2) : t;
}

}  // namespace

TfrmYJ_XmEdit::TfrmYJ_XmEdit(DbSession& db, const QString& requestNo, QWidget* parent)
    : QDialog(parent), m_db(db), m_number(requestNo)
{
    setObjectName(QStringLiteral("frmYJ_XmEdit"));
    setWindowTitle(QStringLiteral("修改医技项目"));
    // The widgets must exist before the other two steps, which use their pointers. The data is
    // read on the first show, not here.
    createWidgets();
    layOut();
    connectEvents();
}

void TfrmYJ_XmEdit::createWidgets()
{
    auto line = [this](const char* name, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        return e;
    };
    m_ui.EdtZyhghh = line("EdtZyhghh", true);
    m_ui.Edtxm = line("Edtxm", true);
    m_ui.Edtxb = line("Edtxb", true);
    m_ui.UMEdtCsrq = line("UMEdtCsrq", true);
    m_ui.EdtBrlb = line("EdtBrlb", true);
    m_ui.CmbBoxYe = new QComboBox(this);
    m_ui.CmbBoxYe->setObjectName(QStringLiteral("CmbBoxYe"));
    // The id zlxmid is column 4 and the code zlxmbh column 1, the positions passed to choice() for
    // this box. FormShow later sets the view and filter that suit the patient.
    m_ui.InpEdtSqxm = editLookup(this, "InpEdtSqxm", QStringLiteral("VW_YJ_FBFYYZ"),
                                 {{"zlxmjc", "诊疗项目简称", true},
                                  {"zlxmbh", "项目编号", true},
                                  {"SFJE00", "收费金额", true},
                                  {"wbsm00", "五笔", false},
                                  {"zlxmid", "项目", false},
                                  {"pysm00", "拼音", false},
                                  {"YBLBMC", "医保类别", true},
                                  {"ZFBL00", "自付", true}},
                                 QStringLiteral("zlxmbh"), QStringLiteral("zlxmjc"));
    // This lookup has no separate id column, so the save passes column 1, the ICD code, as both id
    // and code.
    m_ui.InpEdtLczd = editLookup(this, "InpEdtLczd", QStringLiteral("vw_xt_icd900"),
                                 {{"jbmc00", "诊断名称", true},
                                  {"icd900", "ICD9码", true},
                                  {"pysm00", "拼音", false},
                                  {"wbsm00", "五笔", false}},
                                 QStringLiteral("icd900"), QStringLiteral("jbmc00"));
    m_ui.InpEdtLczd->setMaxLength(30);
    // Only the text of this box is saved, so no column positions depend on its order.
    m_ui.InpEdtBwmc = editLookup(
        this, "InpEdtBwmc", QStringLiteral("bm_zdms00"),
        {{"zdMSmc", "名称", true}, {"zdmsh0", "编号", true}, {"pysm00", "拼音", false}, {"wbsm00", "五笔", false}},
        QStringLiteral("zdmsh0"), QStringLiteral("zdmsmc"));
    m_ui.InpEdtBwmc->setMaxLength(16);
    // The id ygbh00 is column 4 and hidden; the filter admits staff whose ygxz00 contains a 0 or a
    // 1.
    m_ui.InpEdtYS = editLookup(this, "InpEdtYS", QStringLiteral("bm_ygbm00"),
                               {{"zwxm00", "中文姓名", true},
                                {"xkh000", "胸卡号", true},
                                {"pysm00", "拼音", false},
                                {"wbsm00", "五笔", false},
                                {"ygbh00", "员工", false}},
                               QStringLiteral("xkh000"), QStringLiteral("zwxm00"),
                               QStringLiteral("(strpos(ygxz00,'0')>0 or strpos(ygxz00,'1')>0)"));
    // Laid out like the doctor lookup, with the id bmbh00 hidden in column 4 and the code in
    // column 1.
    m_ui.InpEdtKdks = editLookup(this, "InpEdtKdks", QStringLiteral("bm_bmbm00"),
                                 {{"bmmc00", "部门名称", true},
                                  {"bh0000", "部门编号", true},
                                  {"pysm00", "拼音", false},
                                  {"wbsm00", "五笔", false},
                                  {"bmbh00", "部门", false}},
                                 QStringLiteral("bh0000"), QStringLiteral("bmmc00"),
                                 QStringLiteral("bmxz00 in ('0','1','5','9') and flag00='1'"));
    m_ui.EdtBz = line("EdtBz", false);
    m_ui.EdtBz->setMaxLength(10);
    m_ui.UMEdtSL = line("UMEdtSL", false);
    // A validator lets an empty box pass as unfinished input, which is why BtnSaveClick tests for
    // empty text itself.
    m_ui.UMEdtSL->setValidator(new QDoubleValidator(0, 1e6, 2, m_ui.UMEdtSL));
    m_ui.ChkBoxJz = new QCheckBox(QStringLiteral("急诊"), this);
    m_ui.ChkBoxJz->setObjectName(QStringLiteral("ChkBoxJz"));
    m_ui.ECmbBQ = new QComboBox(this);
    m_ui.ECmbBQ->setObjectName(QStringLiteral("ECmbBQ"));
    m_ui.LstVwMxxm = new QTreeWidget(this);
    m_ui.LstVwMxxm->setObjectName(QStringLiteral("LstVwMxxm"));
    m_ui.LstVwMxxm->setRootIsDecorated(false);
    m_ui.LstVwMxxm->setHeaderLabels({QStringLiteral("  明  细  项  目"), QStringLiteral("数量")});
    m_ui.Edit1 = line("Edit1", false);
    m_ui.Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_ui.Edit1));
    // Starts disabled, since it edits the quantity of the current detail row and none is current
    // yet; detailSelected switches it on for a ticked row.
    m_ui.Edit1->setEnabled(false);
    m_ui.BtnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    m_ui.BtnSave->setObjectName(QStringLiteral("BtnSave"));
    m_ui.BtnCancel = new QPushButton(QStringLiteral("退出(&E)"), this);
    m_ui.BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // Enter belongs to the lookups: it must not press a button of the window.
    m_ui.BtnSave->setAutoDefault(false);
    m_ui.BtnCancel->setAutoDefault(false);
}

void TfrmYJ_XmEdit::layOut()
{
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("门诊/住院号"), m_ui.EdtZyhghh);
    form->addRow(QStringLiteral("姓名"), m_ui.Edtxm);
    form->addRow(QStringLiteral("性别"), m_ui.Edtxb);
    form->addRow(QStringLiteral("出生日期"), m_ui.UMEdtCsrq);
    form->addRow(QStringLiteral("类别"), m_ui.EdtBrlb);
    form->addRow(QStringLiteral("婴儿"), m_ui.CmbBoxYe);
    form->addRow(QStringLiteral("申请项目"), m_ui.InpEdtSqxm);
    form->addRow(QStringLiteral("临床诊断"), m_ui.InpEdtLczd);
    form->addRow(QStringLiteral("部位"), m_ui.InpEdtBwmc);
    form->addRow(QStringLiteral("备注"), m_ui.EdtBz);
    form->addRow(QStringLiteral("开单医生"), m_ui.InpEdtYS);
    form->addRow(QStringLiteral("开单科室"), m_ui.InpEdtKdks);
    form->addRow(QStringLiteral("数量"), m_ui.UMEdtSL);
    form->addRow(QString(), m_ui.ChkBoxJz);
    form->addRow(QStringLiteral("病区"), m_ui.ECmbBQ);
    auto* right = new QVBoxLayout;
    right->addWidget(m_ui.LstVwMxxm, 1);
    right->addWidget(m_ui.Edit1);
    auto* top = new QHBoxLayout;
    top->addLayout(form);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ui.BtnSave);
    buttons->addWidget(m_ui.BtnCancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top, 1);
    box->addLayout(buttons);
}

void TfrmYJ_XmEdit::connectEvents()
{
    connect(m_ui.BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
    connect(m_ui.BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the item box takes over the picked row; itemChosen ignores it when no row was
    // picked.
    connect(m_ui.InpEdtSqxm, &QLineEdit::returnPressed, this, [this] { itemChosen(); });
    // Emptying the box forgets the item and its details, so the old item can't be saved by
    // accident. While the lookup's list is open, an empty text does not count as clearing.
    connect(m_ui.InpEdtSqxm, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty() && !m_ui.InpEdtSqxm->hintWindow()->isVisible()) {
            m_ui.InpEdtSqxm->SelectedValues.clear();
            m_item = {};
            m_ui.LstVwMxxm->clear();
        }
    });
    // Two signals are needed: the first covers moving to another row, the second a tick set or
    // removed on the row that is already current.
    connect(m_ui.LstVwMxxm, &QTreeWidget::currentItemChanged, this, [this] { detailSelected(); });
    connect(m_ui.LstVwMxxm, &QTreeWidget::itemChanged, this, [this] { detailSelected(); });
    // Writing the quantity into the row raises itemChanged, which sets the text of Edit1 again.
    // textEdited ignores such programmatic changes, so the circle ends there; textChanged could
    // feed back.
    connect(m_ui.Edit1, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (QTreeWidgetItem* i = m_ui.LstVwMxxm->currentItem())
            i->setText(1, t);
    });
    // Applies only where FormShow unlocked the field. BtnSaveClick repeats the check, because this
    // one warns but can't stop a later save.
    connect(m_ui.UMEdtCsrq, &QLineEdit::editingFinished, this, [this] {
        if (!m_ui.UMEdtCsrq->isReadOnly() && birthDateInvalid()) {
            ShowWarning(QStringLiteral("日期格式应象2000.01.01"));
            m_ui.UMEdtCsrq->setFocus();
        }
    });
}

void TfrmYJ_XmEdit::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Loading once per window keeps a later show event from overwriting what the user has typed.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Adds a checkable top-level row, which the tree owns. The id is stored under Qt::UserRole of
// column 0, where FormShow looks for it when ticking and BtnSaveClick when collecting.
QTreeWidgetItem* TfrmYJ_XmEdit::addDetail(const QString& name, const QString& quantity, const QString& id,
                                          const QString& code, bool ticked)
{
    auto* i = new QTreeWidgetItem(m_ui.LstVwMxxm, {name, quantity});
    i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
    i->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    i->setData(0, Qt::UserRole, id);
    i->setData(0, Qt::UserRole + 1, code);
    return i;
}

// Reads the request and fills the form, priming each lookup with its stored value. The patient's
// insurance data comes last, because the catch block takes rows in the detail list as the sign
// that the request itself was loaded.
void TfrmYJ_XmEdit::FormShow()
{
    DbSession& db = m_db;
    try {
        EditableRequest request = ReadEditableRequest(db, m_number);
        // Returning here leaves m_loaded false, so the save button has no effect on a request that
        // is gone.
        if (!request.Found) {
            ShowWarning(QStringLiteral("该项目已经改变,请刷新后再操作！"));
            return;
        }
        const DbResult& q = request.Row;
        auto t = [&](const char* f) { return q.text(f).trimmed(); };
        m_ui.EdtZyhghh->setText(t("zyhghh"));
        m_ui.Edtxm->setText(t("brxm00"));
        m_ui.Edtxb->setText(t("xb0000"));
        m_ui.UMEdtCsrq->setText(ymdToScreen(t("csrq00")));
        m_ui.UMEdtSL->setText(CountText(t("sl0000").toDouble()));
        m_inpatient = t("mzzybz") == QLatin1String("1");
        m_ui.EdtBrlb->setText(m_inpatient ? QStringLiteral("住院") : QStringLiteral("门诊"));
        // Without a stay id and a patient id the personal data can be corrected here. Empty or
        // non-numeric text converts to 0 and so counts as no id.
        if (t("zyghid").toLongLong() == 0 && t("brid00").toLongLong() == 0)
            for (QLineEdit* e : {m_ui.Edtxm, m_ui.Edtxb, m_ui.UMEdtCsrq})
                e->setReadOnly(false);
        // A request with a group number above 0 keeps its quantity; the disabled box still
        // supplies the value on saving.
        if (t("yjfzh0").toLongLong() > 0)
            m_ui.UMEdtSL->setEnabled(false);
        m_ui.ChkBoxJz->setChecked(t("jzbz00") == QLatin1String("Y"));
        // The stored text is kept with its id, so that an untouched box still resolves to this
        // item in choice().
        m_item = {t("zlxmid"), ReadItemCode(db, t("zlxmid")), t("zlxmjc")};
        m_itemCode = m_item.code;
        m_ui.InpEdtSqxm->setText(m_item.text);
        // The stored value serves as id and code alike, matching the lookup; the save uses the
        // code.
        m_diag = {t("zdid00"), t("zdid00"), t("zdmc00")};
        m_ui.InpEdtLczd->setText(m_diag.text);
        m_body = {QString(), QString(), t("bwmc00")};
        m_ui.InpEdtBwmc->setText(m_body.text);
        m_ui.EdtBz->setText(t("bz0000"));
        // The code stays empty for department and doctor because the save uses just their ids.
        m_dept = {t("kdksbh"), QString(), t("kdksmc")};
        m_ui.InpEdtKdks->setText(m_dept.text);
        m_doctor = {t("kdys00"), QString(), t("kdysxm")};
        m_ui.InpEdtYS->setText(m_doctor.text);
        m_ui.CmbBoxYe->clear();
        // The blank first entry stands for no baby. A stored name that isn't found gives -1, which
        // std::max turns into this entry.
        m_ui.CmbBoxYe->addItem(QString());
        m_ui.ECmbBQ->clear();
        if (m_inpatient) {
            m_ui.CmbBoxYe->addItems(ReadBabiesOfStay(db, t("zyghid")));
            m_ui.CmbBoxYe->setCurrentIndex(std::max(0, m_ui.CmbBoxYe->findText(t("yexm00"))));
            for (const auto& [name, number] : ReadWardsOfStay(db, t("zyghid")))
                m_ui.ECmbBQ->addItem(name, number);
            // The last ward is the default, and the stored ward replaces it if listed. With no
            // wards the index is -1, which BtnSaveClick refuses for an inpatient.
            m_ui.ECmbBQ->setCurrentIndex(m_ui.ECmbBQ->count() - 1);
            const int at = m_ui.ECmbBQ->findData(t("kdbq00"));
            if (at >= 0)
                m_ui.ECmbBQ->setCurrentIndex(at);
        }
        m_ui.LstVwMxxm->clear();
        // The request's own detail items are ticked below, not the item's fixed ones.
        const std::vector<EditDetailItem> items = ReadDetailItems(db, m_item.id);
        // An item without detail items stands for itself: one ticked row carrying the request's
        // quantity.
        if (items.empty())
            addDetail(m_item.text, m_ui.UMEdtSL->text(), m_item.id, m_item.code, true);
        for (const EditDetailItem& d : items)
            addDetail(d.Name, QString(), d.Id, d.Code, false);
        // Ticks the rows the request really contains. With rows A, B and C and a stored detail B
        // of quantity 2, only B is ticked and shows 2.
        for (const auto& [id, quantity] : ReadRequestDetails(db, m_number))
            for (int i = 0; i < m_ui.LstVwMxxm->topLevelItemCount(); ++i) {
                QTreeWidgetItem* it = m_ui.LstVwMxxm->topLevelItem(i);
                if (it->data(0, Qt::UserRole).toString() == id) {
                    it->setCheckState(0, Qt::Checked);
                    it->setText(1, CountText(quantity));
                }
            }
        const MedTechPatient p = GetMedTechPatientById(db, t("brid00").toLongLong());
        TQueryOption o = m_ui.InpEdtSqxm->QueryOption();
        // An insurance category other than 0 selects the insured view. Its filter has three
        // placeholders, so FilterValues must hold three values in the same order; the other filter
        // has none, hence the clear.
        if (p.YBLB00 != QLatin1String("0") && !p.YBLB00.isEmpty()) {
            o.TableName = QStringLiteral("VW_YJ_YBFYYZ");
            o.FilterStr = QStringLiteral(" ((ybbrlb=? and YBZXLB=? and fbbh00=? and sfsfxm='Y') or (sfsfxm='N')) ");
            o.FilterValues = {p.YBBRLB, p.YBLB00, p.FBBH00};
        } else {
            o.TableName = QStringLiteral("VW_YJ_FBFYYZ");
            o.FilterStr =
                QStringLiteral("((ybbrlb='0' and ybzxlb='0' and fbbh00='1' and sfsfxm='Y') or (sfsfxm='N')) ");
            o.FilterValues.clear();
        }
        // o is a local copy, so the changed table and filter reach the lookup only through this
        // call.
        m_ui.InpEdtSqxm->setQueryOption(o);
        m_loaded = true;
    } catch (const DbError& e) {
        // A request without a patient id finds no patient row: the item lookup keeps the
        // uninsured view.
        if (!m_loaded && m_ui.LstVwMxxm->topLevelItemCount() == 0)
            ShowDetailMessage(windowTitle(), e.text());
        else
            m_loaded = true;
    }
}

TfrmYJ_XmEdit::Choice TfrmYJ_XmEdit::choice(TInputEditBDE* edit, int idColumn, int codeColumn,
                                            const Choice& primed) const
{
    // A picked row counts only while the box still shows its text. If the user picks a row and
    // then deletes one letter, neither this test nor, as a rule, the next one matches, and the
    // result is empty.
    if (!edit->SelectedValues.isEmpty() && edit->text().trimmed() == edit->SelectedValues.value(0).trimmed())
        return {edit->SelectedValues.value(idColumn).trimmed(), edit->SelectedValues.value(codeColumn).trimmed(),
                edit->SelectedValues.value(0).trimmed()};
    // The test for empty text keeps a cleared box from matching a value that was never set.
    if (!primed.text.isEmpty() && edit->text().trimmed() == primed.text)
        return primed;
    return {};
}

void TfrmYJ_XmEdit::itemChosen()
{
    // Passing no stored value means that only a picked row gets through. Enter on the unchanged
    // stored item therefore keeps the ticks and quantities.
    const Choice c = choice(m_ui.InpEdtSqxm, 4, 1, {});
    if (c.id.isEmpty())
        return;
    // The new item also becomes the stored value that BtnSaveClick falls back on.
    m_item = c;
    // Cleared before the read, so after a database error the list is empty and saving is refused
    // for want of a detail item.
    m_ui.LstVwMxxm->clear();
    try {
        // The detail items of an item are those the item structure lists under it (the
        // same the show reads), ticked when they are fixed.
        const std::vector<EditDetailItem> items = ReadDetailItems(m_db, c.id);
        if (items.empty())
            addDetail(c.text, m_ui.UMEdtSL->text(), c.id, c.code, true);
        for (const EditDetailItem& d : items)
            addDetail(d.Name, QString(), d.Id, d.Code, d.Fixed);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
}

void TfrmYJ_XmEdit::detailSelected()
{
    // There is no current row after the list is cleared; Edit1 is then emptied and disabled, as it
    // is for an unticked row.
    QTreeWidgetItem* i = m_ui.LstVwMxxm->currentItem();
    const bool ticked = i && i->checkState(0) == Qt::Checked;
    m_ui.Edit1->setEnabled(ticked);
    m_ui.Edit1->setText(ticked ? i->text(1) : QString());
}

// Warns, moves the focus if a widget is given and returns false. The save casts the result to
// void, so it can warn and leave in one statement.
bool TfrmYJ_XmEdit::refuse(const QString& text, QWidget* focus)
{
    ShowWarning(text);
    if (focus)
        focus->setFocus();
    return false;
}

// An empty date is allowed; only text that fails the date check counts as invalid.
bool TfrmYJ_XmEdit::birthDateInvalid() const
{
    const QString t = m_ui.UMEdtCsrq->text().trimmed();
    return !t.isEmpty() && !IsValidDate(t);
}

void TfrmYJ_XmEdit::BtnSaveClick()
{
    if (!m_loaded)
        return;
    // Each call passes the column positions of its own lookup, with the stored choice as fallback
    // for a box left unchanged.
    const Choice item = choice(m_ui.InpEdtSqxm, 4, 1, m_item);
    const Choice doctor = choice(m_ui.InpEdtYS, 4, 1, m_doctor);
    const Choice dept = choice(m_ui.InpEdtKdks, 4, 1, m_dept);
    const Choice diag = choice(m_ui.InpEdtLczd, 1, 1, m_diag);
    RequestEditValues e;
    // Unticked rows are left out. The quantity travels as the text shown in column 1.
    for (int i = 0; i < m_ui.LstVwMxxm->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = m_ui.LstVwMxxm->topLevelItem(i);
        if (it->checkState(0) == Qt::Checked)
            e.Details.push_back({it->data(0, Qt::UserRole).toString(), it->text(1)});
    }
    // The checks run in a fixed order and stop at the first failure, so the user sees one message
    // at a time and nothing has been written yet.
    if (item.id.isEmpty())
        return (void)refuse(QStringLiteral("诊疗项目必须填写"), m_ui.InpEdtSqxm);
    if (doctor.id.isEmpty())
        return (void)refuse(QStringLiteral("开单医生必须填写"), m_ui.InpEdtYS);
    if (dept.id.isEmpty())
        return (void)refuse(QStringLiteral("开单科室必须填写"), m_ui.InpEdtKdks);
    if (m_ui.UMEdtSL->text().trimmed().isEmpty())
        return (void)refuse(QStringLiteral("数量必须填写"), m_ui.UMEdtSL);
    if (e.Details.empty())
        return (void)refuse(QStringLiteral("明细项目至少要选择一个！"), m_ui.LstVwMxxm);
    if (birthDateInvalid())
        return (void)refuse(QStringLiteral("日期格式应象2000.01.01"), m_ui.UMEdtCsrq);
    if (m_inpatient && m_ui.ECmbBQ->currentIndex() < 0)
        return (void)refuse(QStringLiteral("住院病人要选择病区!"), m_ui.ECmbBQ);
    e.Number = m_number;
    e.ItemId = item.id;
    e.Quantity = m_ui.UMEdtSL->text().trimmed().toDouble();
    e.Name = m_ui.Edtxm->text().trimmed();
    e.Sex = m_ui.Edtxb->text().trimmed();
    // The screen form with dots goes back to eight digits, the form ymdToScreen splits on loading;
    // an empty field stays empty.
    e.BirthDate = m_ui.UMEdtCsrq->text().trimmed().isEmpty()
                      ? QString()
                      : FormatDateByOracle(QStringLiteral("YYYYMMDD"), m_ui.UMEdtCsrq->text().trimmed());
    e.Baby = m_ui.CmbBoxYe->currentText();
    e.Urgent = m_ui.ChkBoxJz->isChecked();
    // Body part is free text and need not come from the lookup, unlike item, doctor and
    // department, which must resolve to an id.
    e.BodyPart = m_ui.InpEdtBwmc->text().trimmed();
    e.DiagnosisCode = diag.code;
    e.Remark = m_ui.EdtBz->text();
    e.DeptId = dept.id;
    e.DoctorId = doctor.id;
    e.OperatorName = Login().CurEmpName;
    // Only inpatients have wards in the box, so for other patients the ward keeps its default.
    if (m_inpatient)
        e.Ward = m_ui.ECmbBQ->currentData().toString();
    try {
        SaveRequestEdit(m_db, e);
    } catch (const DbError& err) {
        // The dialog stays open after an error, with the input intact for another try.
        ShowDetailMessage(windowTitle(), err.text());
        return;
    }
    ShowInfo(QStringLiteral("项目修改成功！"));
    // Repricing gets only the request number, so it has to follow the save to work on the new
    // values.
    RepriceRequest(m_db, m_number);
    accept();
}
