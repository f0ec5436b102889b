#include "public_health/TFrmYS_XXGJBDJ.h"

#include "common/DbErrorText.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "public_health/CardioCard.h"
#include "public_health/ReportCardStore.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool cardioEmptyId(const QString& id)
{
    return id.trimmed().isEmpty() || id.trimmed() == QLatin1String("0");
}

QDate cardioDate(const QString& text)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyyMMdd"));
    // A missing or broken date shows today; the card then stores the date on screen.
    return d.isValid() ? d : ServerNow().date();
}

QString cardioDay(const QDateEdit* d)
{
    return d->date().toString(QStringLiteral("yyyyMMdd"));
}

QLineEdit* cardioEdit(QWidget* parent, const char* name, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

QDateEdit* cardioPicker(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    d->setCalendarPopup(true);
    return d;
}

TExpandComboBox* cardioBox(QWidget* parent, const char* name, bool editable)
{
    auto* b = new TExpandComboBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setEditable(editable);
    b->setInsertPolicy(QComboBox::NoInsert);
    return b;
}

QCheckBox* cardioCheck(QWidget* parent, const char* name, const QString& text)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QToolButton* cardioTool(QToolBar* bar, const char* name, const QString& text)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

}  // namespace

TFrmYS_XXGJBDJ::TFrmYS_XXGJBDJ(QWidget* parent) : TfrmRootModel(parent)
{
    setObjectName(QStringLiteral("FrmYS_XXGJBDJ"));
    setWindowTitle(QStringLiteral("心血管疾病登记"));
    setWindowFlag(Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);

    auto* bar = new QToolBar(this);
    TBtnEdit = cardioTool(bar, "TBtnEdit", QStringLiteral("修改(&E)"));
    TBtnSave = cardioTool(bar, "TBtnSave", QStringLiteral("保存(&S)"));
    TBtnCancel = cardioTool(bar, "TBtnCancel", QStringLiteral("取消(&C)"));
    TBtnExit = cardioTool(bar, "TBtnExit", QStringLiteral("关闭(&X)"));

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* body = new QVBoxLayout(Panel2);

    auto* head = new QGridLayout;
    body->addLayout(head);
    EditMZH = cardioEdit(Panel2, "EditMZH", true);
    EditZYH = cardioEdit(Panel2, "EditZYH");
    EditKPH = cardioEdit(Panel2, "EditKPH");
    EditJBBM = cardioEdit(Panel2, "EditJBBM");
    EditXM = cardioEdit(Panel2, "EditXM", true);
    EditXB = cardioEdit(Panel2, "EditXB", true);
    EditHY = cardioEdit(Panel2, "EditHY");
    DateTPCSRQ = cardioPicker(Panel2, "DateTPCSRQ");
    EcbZY = cardioBox(Panel2, "EcbZY", true);
    EcbZY->addItems(CardioOccupations());
    EditSFZH = cardioEdit(Panel2, "EditSFZH");
    ExpComWHCD = cardioBox(Panel2, "ExpComWHCD", true);
    ExpComWHCD->addItems(CardioEducations());
    EditLXDH = cardioEdit(Panel2, "EditLXDH");
    EcbSheng = cardioBox(Panel2, "EcbSheng", true);
    EcbShi = cardioBox(Panel2, "EcbShi", true);
    EcbXian = cardioBox(Panel2, "EcbXian", true);
    EcbXiang = cardioBox(Panel2, "EcbXiang", true);
    const struct {
        const char* label;
        QWidget* w;
    } header[] = {{"卡片号", EditKPH},   {"ICD诊断", EditJBBM},  {"门 诊 号", EditMZH},    {"住院号", EditZYH},
                  {"1.姓  名", EditXM},  {"2.性别", EditXB},     {"3.婚姻", EditHY},       {"4.出生日期", DateTPCSRQ},
                  {"5.职  业", EcbZY},   {"6.身份证", EditSFZH}, {"7.文化程度", ExpComWHCD}, {"8.联系方式", EditLXDH},
                  {"省", EcbSheng},      {"市", EcbShi},         {"区/县", EcbXian},       {"乡（镇、街道）", EcbXiang}};
    int at = 0;
    for (const auto& h : header) {
        head->addWidget(new QLabel(QString::fromUtf8(h.label), Panel2), at / 4, (at % 4) * 2);
        head->addWidget(h.w, at / 4, (at % 4) * 2 + 1);
        ++at;
    }

    auto* diagnosis = new QGroupBox(QStringLiteral("10.诊断"), Panel2);
    auto* dRow = new QGridLayout(diagnosis);
    ChkJXXJGS = cardioCheck(diagnosis, "ChkJXXJGS", QStringLiteral("急性心肌梗死"));
    ChkXXCS00 = cardioCheck(diagnosis, "ChkXXCS00", QStringLiteral("心性猝死"));
    ChkZWMXCX = cardioCheck(diagnosis, "ChkZWMXCX", QStringLiteral("蛛网膜下腔出血"));
    ChkNCX000 = cardioCheck(diagnosis, "ChkNCX000", QStringLiteral("脑出血"));
    ChkNXSXC0 = cardioCheck(diagnosis, "ChkNXSXC0", QStringLiteral("脑血栓形成"));
    ChkSS0000 = cardioCheck(diagnosis, "ChkSS0000", QStringLiteral("栓塞"));
    dRow->addWidget(new QLabel(QStringLiteral("冠心病："), diagnosis), 0, 0);
    dRow->addWidget(ChkJXXJGS, 0, 1);
    dRow->addWidget(ChkXXCS00, 0, 2);
    dRow->addWidget(new QLabel(QStringLiteral("脑卒中："), diagnosis), 1, 0);
    dRow->addWidget(ChkZWMXCX, 1, 1);
    dRow->addWidget(ChkNCX000, 1, 2);
    dRow->addWidget(ChkNXSXC0, 1, 3);
    dRow->addWidget(ChkSS0000, 1, 4);
    body->addWidget(diagnosis);

    auto* basis = new QGroupBox(QStringLiteral("11.诊断依据(请在空格内填相应的数字)"), Panel2);
    auto* bGrid = new QGridLayout(basis);
    auto* legend = new QLabel(QStringLiteral("典型=1     不典型=2     无变化=3    未查=4"), basis);
    legend->setStyleSheet(QStringLiteral("color: blue"));
    bGrid->addWidget(legend, 0, 0, 1, 8);
    EditLCZZ = cardioEdit(basis, "EditLCZZ");
    EditXDT = cardioEdit(basis, "EditXDT");
    EditXQM = cardioEdit(basis, "EditXQM");
    EditXGZY = cardioEdit(basis, "EditXGZY");
    EditNDT = cardioEdit(basis, "EditNDT");
    EditNJY = cardioEdit(basis, "EditNJY");
    EditCTJC = cardioEdit(basis, "EditCTJC");
    EditCGZ = cardioEdit(basis, "EditCGZ");
    m_basis = {{EditLCZZ, "LCZZ00"}, {EditXDT, "XDT000"}, {EditXQM, "XQM000"}, {EditXGZY, "XGZY00"},
               {EditNDT, "NDT000"},  {EditNJY, "NJY000"}, {EditCTJC, "CT0000"}, {EditCGZ, "CGZ000"}};
    const char* basisLabels[] = {"临床症状", "心电图", "血清酶", "血管照影", "脑电图", "脑脊液", "CT检查", "磁共振"};
    for (int i = 0; i < m_basis.size(); ++i) {
        bGrid->addWidget(new QLabel(QString::fromUtf8(basisLabels[i]), basis), 1 + i / 4, (i % 4) * 2);
        bGrid->addWidget(m_basis[i].edit, 1 + i / 4, (i % 4) * 2 + 1);
        m_basis[i].edit->installEventFilter(this);
    }
    body->addWidget(basis);

    auto* history = new QGroupBox(QStringLiteral("12.病史"), Panel2);
    auto* hRow = new QHBoxLayout(history);
    ChkMXQXZB = cardioCheck(history, "ChkMXQXZB", QStringLiteral("慢性缺血性心脏病"));
    ChkGXY000 = cardioCheck(history, "ChkGXY000", QStringLiteral("高血压"));
    ChkTNB000 = cardioCheck(history, "ChkTNB000", QStringLiteral("糖尿病"));
    ChkGZXZ00 = cardioCheck(history, "ChkGZXZ00", QStringLiteral("高脂血症"));
    ChkSY0000 = cardioCheck(history, "ChkSY0000", QStringLiteral("嗜烟"));
    ChkSJ0000 = cardioCheck(history, "ChkSJ0000", QStringLiteral("嗜酒"));
    for (QCheckBox* c : {ChkMXQXZB, ChkGXY000, ChkTNB000, ChkGZXZ00, ChkSY0000, ChkSJ0000})
        hRow->addWidget(c);
    body->addWidget(history);
    m_flags = {{ChkJXXJGS, "JXXJGS"}, {ChkXXCS00, "XXCS00"}, {ChkZWMXCX, "ZWMXCX"}, {ChkNCX000, "NCX000"},
               {ChkNXSXC0, "NXSXC0"}, {ChkSS0000, "SS0000"}, {ChkMXQXZB, "MXQXZB"}, {ChkGXY000, "GXY000"},
               {ChkTNB000, "TNB000"}, {ChkGZXZ00, "GZXZ00"}, {ChkSY0000, "SY0000"}, {ChkSJ0000, "SJ0000"}};

    auto* tail = new QGridLayout;
    body->addLayout(tail);
    dtpFBRQ = cardioPicker(Panel2, "dtpFBRQ");
    dtpQZRQ = cardioPicker(Panel2, "dtpQZRQ");
    CheckBox13 = cardioCheck(Panel2, "CheckBox13", QStringLiteral("是"));
    CheckBox14 = cardioCheck(Panel2, "CheckBox14", QStringLiteral("否"));
    EditTKDW = cardioEdit(Panel2, "EditTKDW", true);
    EditTKYS = cardioEdit(Panel2, "EditTKYS");
    EdtTKYS = new TInputEditBDE(Panel2);
    EdtTKYS->setObjectName(QStringLiteral("EdtTKYS"));
    EdtTKYS->hide();
    {
        TQueryOption o;
        o.TableName = QStringLiteral("VW_ZY_YSXX00");
        o.RecordNumber = 30;
        o.FieldNumber = 6;
        o.FieldList = {QStringLiteral("ZWXM00"), QStringLiteral("姓名"),     QStringLiteral("80"),  QStringLiteral("是"),
                       QStringLiteral("XKH000"), QStringLiteral("胸卡号"),   QStringLiteral("70"),  QStringLiteral("是"),
                       QStringLiteral("PYSM00"), QStringLiteral("拼音编码"), QStringLiteral("70"),  QStringLiteral("是"),
                       QStringLiteral("WBSM00"), QStringLiteral("五笔编码"), QStringLiteral("70"),  QStringLiteral("是"),
                       QStringLiteral("BMMC00"), QStringLiteral("所在部门"), QStringLiteral("100"), QStringLiteral("是"),
                       QStringLiteral("YGBH00"), QStringLiteral("内部号"),   QStringLiteral("60"),  QStringLiteral("否")};
        o.InputFieldBM = QStringLiteral("XKH000");
        o.InputFieldMC = QStringLiteral("ZWXM00");
        o.InputFieldPYM = QStringLiteral("PYSM00");
        o.InputFieldWBM = QStringLiteral("WBSM00");
        EdtTKYS->setQueryOption(o);
        EdtTKYS->InputFieldIndex = svALL;
    }
    EdtTKYS->installEventFilter(this);
    dtpTKRQ = cardioPicker(Panel2, "dtpTKRQ");
    dtpTKRQ->setReadOnly(true);
    tail->addWidget(new QLabel(QStringLiteral("13.发病日期"), Panel2), 0, 0);
    tail->addWidget(dtpFBRQ, 0, 1);
    tail->addWidget(new QLabel(QStringLiteral("14.确诊日期"), Panel2), 0, 2);
    tail->addWidget(dtpQZRQ, 0, 3);
    tail->addWidget(new QLabel(QStringLiteral("15.是否首次发病"), Panel2), 0, 4);
    tail->addWidget(CheckBox13, 0, 5);
    tail->addWidget(CheckBox14, 0, 6);
    tail->addWidget(new QLabel(QStringLiteral("16.填卡单位"), Panel2), 1, 0);
    tail->addWidget(EditTKDW, 1, 1);
    tail->addWidget(new QLabel(QStringLiteral("17.填卡医生"), Panel2), 1, 2);
    tail->addWidget(EditTKYS, 1, 3);
    tail->addWidget(EdtTKYS, 1, 3);
    tail->addWidget(new QLabel(QStringLiteral("18.填卡日期"), Panel2), 1, 4);
    tail->addWidget(dtpTKRQ, 1, 5);

    auto* summary = new QGroupBox(QStringLiteral("病史摘要"), Panel2);
    auto* sBox = new QVBoxLayout(summary);
    MemoBSZY = new QPlainTextEdit(summary);
    MemoBSZY->setObjectName(QStringLiteral("MemoBSZY"));
    sBox->addWidget(MemoBSZY);
    body->addWidget(summary);

    auto* notes = new QGroupBox(QStringLiteral("填卡说明"), this);
    auto* nBox = new QVBoxLayout(notes);
    auto* noteText = new QLabel(QStringLiteral("1.本卡片供所有医疗机构填写;\n2.卡片编号和ICD-10编码有疾病控制人员填写;\n"
                                               "3.门诊号和住院号，如同时具有两栏均要填写;\n"
                                               "4.心性猝死：以往有冠心病史，本次以心性因素猝死;\n"
                                               "5.脑梗塞：本次以脑梗塞症状发作而就诊，无脑梗症状的其他病就诊时发现脑梗者不报。"),
                                notes);
    noteText->setWordWrap(true);
    noteText->setStyleSheet(QStringLiteral("color: blue"));
    nBox->addWidget(noteText);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(Panel2, 1);
    layout->addWidget(notes);

    connect(TBtnEdit, &QToolButton::clicked, this, [this] { TBtnEditClick(); });
    connect(TBtnSave, &QToolButton::clicked, this, [this] { TBtnSaveClick(); });
    connect(TBtnCancel, &QToolButton::clicked, this, [this] { TBtnCancelClick(); });
    connect(TBtnExit, &QToolButton::clicked, this, [this] { close(); });
    connect(EcbSheng, &QComboBox::activated, this, [this] { EcbShengChange(); });
    connect(EcbShi, &QComboBox::activated, this, [this] { EcbShiChange(); });
    connect(EcbXian, &QComboBox::activated, this, [this] { EcbXianChange(); });
    connect(CheckBox13, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            CheckBox14->setChecked(false);
    });
    connect(CheckBox14, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            CheckBox13->setChecked(false);
    });
    // Nothing may be typed or saved before a visit's row is loaded.
    Panel2->setEnabled(false);
    TBtnEdit->setEnabled(false);
    TBtnSave->setEnabled(false);
    TBtnCancel->setEnabled(false);
}

void TFrmYS_XXGJBDJ::showEvent(QShowEvent* e)
{
    TfrmRootModel::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    FillPlaces(EcbSheng, 1, {}, false);
    LoadCard();
}

QString TFrmYS_XXGJBDJ::LoadedCardId() const
{
    if (!m_row.isValid())
        return {};
    const QString id = m_row.text(QStringLiteral("DJID00")).trimmed();
    return id.isEmpty() ? QStringLiteral("0") : id;
}

void TFrmYS_XXGJBDJ::FillPlaces(TExpandComboBox* box, int level, const QString& parent, bool blank)
{
    const QVariantList values = level == 1 ? QVariantList{} : QVariantList{NumberOrNull(parent)};
    FillExpandComboBox(box, "VM_BM_BRXXZD", PlaceListCondition(level), "MC0000", "XXZDID", 0, blank, values,
                       &frmDB->DBHis);
    if (box->count() == 0)
        box->setCurrentIndex(-1);
}

void TFrmYS_XXGJBDJ::EcbShengChange()
{
    const QString code = EcbSheng->count() == 0 || EcbSheng->currentIndex() < 0 ? QStringLiteral("-1")
                                                                                 : EcbSheng->currentValue();
    FillPlaces(EcbShi, 2, code.isEmpty() ? QStringLiteral("-1") : code, false);
    EcbShiChange();
}

void TFrmYS_XXGJBDJ::EcbShiChange()
{
    QString code = QStringLiteral("-1");
    if (EcbShi->count() > 0 && EcbShi->currentIndex() >= 0 && !EcbShi->currentText().trimmed().isEmpty() &&
        !EcbShi->currentValue().isEmpty())
        code = EcbShi->currentValue();
    FillPlaces(EcbXian, 3, code, true);
}

void TFrmYS_XXGJBDJ::EcbXianChange()
{
    QString code = QStringLiteral("-1");
    if (EcbXian->count() > 0 && EcbXian->currentIndex() >= 0 && !EcbXian->currentText().trimmed().isEmpty() &&
        !EcbXian->currentValue().isEmpty())
        code = EcbXian->currentValue();
    FillPlaces(EcbXiang, 4, code, true);
}

void TFrmYS_XXGJBDJ::SetPlace(TExpandComboBox* box, const QString& name, bool hasCard)
{
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    const int i = box->findText(name.trimmed(), Qt::MatchExactly);
    if (!name.trimmed().isEmpty() && i >= 0)
        box->setCurrentIndex(i);
    else if (hasCard)
        box->setEditText(name.trimmed());
}

void TFrmYS_XXGJBDJ::LoadCard()
{
    m_row = ReadCardioRow(frmDB->DBHis, VisitId, CardId);
    if (!m_row.next())
        return;
    const QString id = LoadedCardId();
    const bool hasCard = !cardioEmptyId(id);
    SetMode(hasCard ? QStringLiteral("browse") : QStringLiteral("add"));
    const auto t = [this](const char* f) { return m_row.text(QString::fromLatin1(f)).trimmed(); };
    EditMZH->setText(t("MZH000"));
    EditZYH->clear();
    EditKPH->setText(t("KPH000"));
    EditJBBM->setText(t("JBBM00"));
    EditXM->setText(t("XM0000"));
    EditXB->setText(t("XB0000"));
    EditHY->setText(t("BRHYZK"));
    DateTPCSRQ->setDate(cardioDate(t("BRCSRQ")));
    EcbZY->setEditText(t("BRZY00"));
    EditSFZH->setText(t("SFZH00"));
    ExpComWHCD->setEditText(t("BRWHCD"));
    EditLXDH->setText(t("BRLXDH"));
    SetPlace(EcbSheng, t("DZSF00"), hasCard);
    EcbShengChange();
    SetPlace(EcbShi, t("DZDJS0"), hasCard);
    EcbShiChange();
    SetPlace(EcbXian, t("DZXQ00"), hasCard);
    EcbXianChange();
    SetPlace(EcbXiang, t("DZXZJD"), hasCard);
    for (const Flag& f : m_flags)
        f.box->setChecked(t(f.column) == QLatin1String("1"));
    for (const Basis& b : m_basis)
        b.edit->setText(t(b.column));
    dtpFBRQ->setDate(cardioDate(t("FBRQ00")));
    dtpQZRQ->setDate(cardioDate(t("QZRQ00")));
    CheckBox13->setChecked(t("SFSCFB") == QLatin1String("1"));
    CheckBox14->setChecked(t("SFSCFB") == QLatin1String("0"));
    EditTKDW->setText(t("TKDW00"));
    EditTKYS->setText(t("TKYS00"));
    dtpTKRQ->setDate(cardioDate(t("TKRQ00")));
    if (hasCard)
        MemoBSZY->setPlainText(m_row.text(QStringLiteral("BSZY00")));
}

void TFrmYS_XXGJBDJ::SetMode(const QString& mode)
{
    m_browse = mode.compare(QLatin1String("browse"), Qt::CaseInsensitive) == 0;
    Panel2->setEnabled(!m_browse);
    TBtnSave->setEnabled(!m_browse);
    TBtnCancel->setEnabled(!m_browse);
    TBtnEdit->setEnabled(m_browse && !cardioEmptyId(LoadedCardId()));
    if (!m_browse)
        EditKPH->setFocus();
}

void TFrmYS_XXGJBDJ::TBtnEditClick()
{
    SetMode(QStringLiteral("edit"));
}

void TFrmYS_XXGJBDJ::TBtnCancelClick()
{
    // The stored row is read again; what is on screen stays.
    m_row = ReadCardioRow(frmDB->DBHis, VisitId, CardId);
    m_row.next();
    SetMode(QStringLiteral("browse"));
}

void TFrmYS_XXGJBDJ::TBtnSaveClick()
{
    if (m_browse || !m_row.isValid())
        return;
    QMap<QString, QString> v;
    v.insert(QStringLiteral("KPH000"), EditKPH->text());
    v.insert(QStringLiteral("JBBM00"), EditJBBM->text());
    v.insert(QStringLiteral("ZYGHID"), m_row.text(QStringLiteral("GHID00")).trimmed());
    v.insert(QStringLiteral("ZYH000"), EditZYH->text());
    v.insert(QStringLiteral("MZH000"), EditMZH->text());
    v.insert(QStringLiteral("HZXM00"), EditXM->text());
    v.insert(QStringLiteral("BRXB00"), EditXB->text());
    v.insert(QStringLiteral("BRCSRQ"), cardioDay(DateTPCSRQ));
    v.insert(QStringLiteral("SFZH00"), EditSFZH->text().trimmed());
    v.insert(QStringLiteral("BRHYZK"), EditHY->text().trimmed());
    v.insert(QStringLiteral("BRLXDH"), EditLXDH->text().trimmed());
    v.insert(QStringLiteral("DZSF00"), EcbSheng->currentText());
    v.insert(QStringLiteral("DZDJS0"), EcbShi->currentText());
    v.insert(QStringLiteral("DZXQ00"), EcbXian->currentText());
    v.insert(QStringLiteral("DZXZJD"), EcbXiang->currentText());
    v.insert(QStringLiteral("BRZY00"), EcbZY->currentText());
    v.insert(QStringLiteral("BRWHCD"), ExpComWHCD->currentText());
    v.insert(QStringLiteral("BRID00"), m_row.text(QStringLiteral("BRID00")).trimmed());
    for (const Flag& f : m_flags)
        v.insert(QString::fromLatin1(f.column), f.box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    for (const Basis& b : m_basis)
        v.insert(QString::fromLatin1(b.column), b.edit->text().trimmed());
    v.insert(QStringLiteral("FBRQ00"), cardioDay(dtpFBRQ));
    v.insert(QStringLiteral("QZRQ00"), cardioDay(dtpQZRQ));
    v.insert(QStringLiteral("SFSCFB"), CheckBox13->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    v.insert(QStringLiteral("TKDW00"), EditTKDW->text().trimmed());
    v.insert(QStringLiteral("TKYS00"), EditTKYS->text().trimmed());
    v.insert(QStringLiteral("TKRQ00"), cardioDay(dtpTKRQ));
    v.insert(QStringLiteral("BSZY00"), MemoBSZY->toPlainText());
    try {
        CardId = SaveCardioCard(frmDB->DBHis, LoadedCardId(), v);
    } catch (const DbError& e) {
        // Rolled back: the stored card is as it was; the window keeps its mode and entries.
        ShowDBError(windowTitle(), e);
        return;
    }
    try {
        LoadCard();
    } catch (const DbError&) {
        // The card is stored; showing it again may fail without undoing that.
    }
}

bool TFrmYS_XXGJBDJ::CheckBasis(QLineEdit* edit)
{
    const QString text = edit->text();
    if (text.isEmpty() || (text.at(0) >= QLatin1Char('1') && text.at(0) <= QLatin1Char('4')))
        return true;
    m_checking = true;
    ShowMsgBox(QStringLiteral("请输入正确的值！"), IMessageBoxes::Plain);
    edit->setFocus();
    m_checking = false;
    return false;
}

void TFrmYS_XXGJBDJ::DoctorChosen()
{
    EdtTKYS->hide();
    if (EdtTKYS->SelectedValues.size() > 3)
        EditTKYS->setText(EdtTKYS->SelectedValues.first());
}

bool TFrmYS_XXGJBDJ::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == EdtTKYS && !EdtTKYS->hintWindow()->isVisible())
            DoctorChosen();
        for (const Basis& b : m_basis)
            if (watched == b.edit && !m_checking && isVisible())
                CheckBasis(b.edit);
    }
    return TfrmRootModel::eventFilter(watched, event);
}

bool TFrmYS_XXGJBDJ::FormKeyDown(QKeyEvent* e)
{
    QWidget* focus = QApplication::focusWidget();
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    for (const Basis& b : m_basis) {
        if (focus != b.edit)
            continue;
        if (enter) {
            if (CheckBasis(b.edit))
                focusNextChild();
            return true;
        }
        const QString t = e->text();
        if (!t.isEmpty() && t.at(0).isPrint() && !(t.at(0) >= QLatin1Char('1') && t.at(0) <= QLatin1Char('4')))
            return true;
        return false;
    }
    if (e->key() == Qt::Key_Space) {
        if (focus == EditTKYS) {
            EdtTKYS->clear();
            EdtTKYS->SelectedValues.clear();
            EdtTKYS->show();
            EdtTKYS->raise();
            EdtTKYS->setFocus();
            return true;
        }
        for (TExpandComboBox* box : {EcbZY, ExpComWHCD, EcbSheng, EcbShi, EcbXian, EcbXiang}) {
            if (focus == box || (box->lineEdit() && focus == box->lineEdit())) {
                box->showPopup();
                return true;
            }
        }
    }
    if (enter && focus != EdtTKYS && focus != MemoBSZY) {
        focusNextChild();
        return true;
    }
    return TfrmRootModel::FormKeyDown(e);
}
