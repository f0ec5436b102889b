/*
 * Shows, fills and stores the cardiovascular disease card of one visit in a modal window. The
 * constructor builds the widgets locked. The first show fills the province list and calls
 * LoadCard, which reads the row for VisitId and CardId, so both must be set before the window is
 * shown. SetMode then switches between looking and typing, and TBtnSaveClick collects the fields
 * into a map keyed by column, stores it and loads the card again. Loading, saving and the key
 * handling share m_flags and m_basis, which pair widgets with their columns.
 */
#include "public_health/TFrmYS_XXGJBDJ.h"

#include "common/DbErrorText.h"
#include "db/DbSession.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "public_health/CardioCard.h"
#include "public_health/ReportCardStore.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QCalendarWidget>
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

// A row without a card yields the id "0" from LoadedCardId, so "0" and blank both mean that
// nothing is stored yet.
bool cardioEmptyId(const QString& id)
{
    return id.trimmed().isEmpty() || id.trimmed() == QLatin1String("0");
}

// A picker's lowest date stands for "no date": it shows blank and is stored empty. A card
// never invents a date the patient's data lacks (a birth date of today, say).
const QDate kNoCardioDate(1752, 9, 14);

// The date of a "YYYYMMDD" text; a missing or broken one gives orElse (no date unless said).
QDate cardioDate(const QString& text, const QDate& orElse = kNoCardioDate)
{
    // An impossible day such as "20240230" parses to an invalid date just as an empty text does,
    // so both end as orElse.
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d : orElse;
}

// The picker's date as "YYYYMMDD"; empty while it shows no date.
QString cardioDay(const QDateEdit* d)
{
    // Without this test a blank picker would be saved as "17520914".
    return d->date() == d->minimumDate() ? QString() : d->date().toString(QStringLiteral("yyyyMMdd"));
}

// A blank picker's calendar opens on this month's page, not on the page of "no date".
class CardioCalendarPage : public QObject {
public:
    // The picker is also the parent of the filter, so Qt deletes the filter together with it and
    // no one has to keep a pointer to it.
    explicit CardioCalendarPage(QDateEdit* picker) : QObject(picker), m_picker(picker) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Acts only when the calendar is about to appear for a blank picker; a picker with a real
        // date keeps its own month. Only the page is turned and no date is selected, so the picker
        // stays blank until the user picks a day.
        if (event->type() == QEvent::Show && m_picker->date() == m_picker->minimumDate())
            if (auto* calendar = qobject_cast<QCalendarWidget*>(watched)) {
                const QDate today = ServerNow().date();
                calendar->setCurrentPage(today.year(), today.month());
            }
        return QObject::eventFilter(watched, event);
    }

private:
    QDateEdit* m_picker;
};

QLineEdit* cardioEdit(QWidget* parent, const char* name, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

// Makes a date field that can be empty, which QDateEdit does not offer by itself: the lowest date
// takes the part of the empty value for cardioDate and cardioDay.
QDateEdit* cardioPicker(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    d->setMinimumDate(kNoCardioDate);
    // Has to be a space: Qt treats an empty special text as not set and would then display
    // 1752.09.14.
    d->setSpecialValueText(QStringLiteral(" "));
    d->setCalendarPopup(true);
    // The popup must be switched on first, since calendarWidget() returns a calendar only when the
    // popup is enabled.
    d->calendarWidget()->installEventFilter(new CardioCalendarPage(d));
    return d;
}

// The boxes made here are editable so that they can show a stored text their list does not hold.
TExpandComboBox* cardioBox(QWidget* parent, const char* name, bool editable)
{
    auto* b = new TExpandComboBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setEditable(editable);
    // Otherwise pressing Enter after typing would add the typed text to the list as an entry of
    // its own.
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

// Holds plain pointers only. The widgets belong to their Qt parents, so dropping this struct
// deletes none of them. The pointers are null until the Build methods have run.
struct TFrmYS_XXGJBDJ::Ui {
    QToolButton* TBtnEdit = nullptr;
    QToolButton* TBtnSave = nullptr;
    QToolButton* TBtnCancel = nullptr;
    QToolButton* TBtnExit = nullptr;
    // Parent of the card's inputs, directly or through a group box, so enabling or disabling this
    // one widget locks or frees the whole card.
    QWidget* Panel2 = nullptr;
    QLineEdit* EditMZH = nullptr;
    QLineEdit* EditZYH = nullptr;
    QLineEdit* EditKPH = nullptr;
    QLineEdit* EditJBBM = nullptr;
    QLineEdit* EditXM = nullptr;
    QLineEdit* EditXB = nullptr;
    QLineEdit* EditHY = nullptr;
    QDateEdit* DateTPCSRQ = nullptr;
    TExpandComboBox* EcbZY = nullptr;
    QLineEdit* EditSFZH = nullptr;
    TExpandComboBox* ExpComWHCD = nullptr;
    QLineEdit* EditLXDH = nullptr;
    TExpandComboBox* EcbSheng = nullptr;
    TExpandComboBox* EcbShi = nullptr;
    TExpandComboBox* EcbXian = nullptr;
    TExpandComboBox* EcbXiang = nullptr;
    QCheckBox* ChkJXXJGS = nullptr;
    QCheckBox* ChkXXCS00 = nullptr;
    QCheckBox* ChkZWMXCX = nullptr;
    QCheckBox* ChkNCX000 = nullptr;
    QCheckBox* ChkNXSXC0 = nullptr;
    QCheckBox* ChkSS0000 = nullptr;
    QLineEdit* EditLCZZ = nullptr;
    QLineEdit* EditXDT = nullptr;
    QLineEdit* EditXQM = nullptr;
    QLineEdit* EditXGZY = nullptr;
    QLineEdit* EditNDT = nullptr;
    QLineEdit* EditNJY = nullptr;
    QLineEdit* EditCTJC = nullptr;
    QLineEdit* EditCGZ = nullptr;
    QCheckBox* ChkMXQXZB = nullptr;
    QCheckBox* ChkGXY000 = nullptr;
    QCheckBox* ChkTNB000 = nullptr;
    QCheckBox* ChkGZXZ00 = nullptr;
    QCheckBox* ChkSY0000 = nullptr;
    QCheckBox* ChkSJ0000 = nullptr;
    QDateEdit* dtpFBRQ = nullptr;
    QDateEdit* dtpQZRQ = nullptr;
    QCheckBox* CheckBox13 = nullptr;  // 是
    QCheckBox* CheckBox14 = nullptr;  // 否
    QLineEdit* EditTKDW = nullptr;
    QLineEdit* EditTKYS = nullptr;
    // Search box for the doctor. It lies in the same grid cell as EditTKYS and is hidden until
    // Space is pressed there.
    TInputEditBDE* EdtTKYS = nullptr;
    QDateEdit* dtpTKRQ = nullptr;
    QPlainTextEdit* MemoBSZY = nullptr;
};

// The Build calls run in the order in which the sections appear from top to bottom. BuildHistory
// must follow BuildDiagnosis, because it puts the check boxes made there into m_flags.
TFrmYS_XXGJBDJ::TFrmYS_XXGJBDJ(DbSession& db, QWidget* parent)
    : TfrmRootModel(parent), m_db(db), ui(std::make_unique<Ui>())
{
    setObjectName(QStringLiteral("FrmYS_XXGJBDJ"));
    setWindowTitle(QStringLiteral("心血管疾病登记"));
    setWindowFlag(Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);

    QWidget* bar = BuildToolBar();
    ui->Panel2 = new QWidget(this);
    ui->Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* body = new QVBoxLayout(ui->Panel2);
    BuildHeader(body);
    BuildDiagnosis(body);
    BuildBasis(body);
    BuildHistory(body);
    BuildTail(body);
    BuildSummary(body);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(ui->Panel2, 1);
    layout->addWidget(BuildNotes());
    // Comes after all Build calls, since it connects widgets that they create.
    WireHandlers();
    // Nothing may be typed or saved before a visit's row is loaded.
    ui->Panel2->setEnabled(false);
    ui->TBtnEdit->setEnabled(false);
    ui->TBtnSave->setEnabled(false);
    ui->TBtnCancel->setEnabled(false);
}

// Defined here because deleting the unique_ptr needs the complete type Ui, which is known only in
// this file.
TFrmYS_XXGJBDJ::~TFrmYS_XXGJBDJ() = default;

QWidget* TFrmYS_XXGJBDJ::BuildToolBar()
{
    auto* bar = new QToolBar(this);
    ui->TBtnEdit = cardioTool(bar, "TBtnEdit", QStringLiteral("修改(&E)"));
    ui->TBtnSave = cardioTool(bar, "TBtnSave", QStringLiteral("保存(&S)"));
    ui->TBtnCancel = cardioTool(bar, "TBtnCancel", QStringLiteral("取消(&C)"));
    ui->TBtnExit = cardioTool(bar, "TBtnExit", QStringLiteral("关闭(&X)"));
    return bar;
}

// Creates the fields and lays them out in two separate steps. Nothing here sets a tab order, so
// Qt's default, the order of creation, decides where Enter and Tab go next, not the position in
// the grid. The outpatient number, name and sex are read-only and come from the loaded row alone.
void TFrmYS_XXGJBDJ::BuildHeader(QVBoxLayout* body)
{
    auto* head = new QGridLayout;
    body->addLayout(head);
    ui->EditMZH = cardioEdit(ui->Panel2, "EditMZH", true);
    ui->EditZYH = cardioEdit(ui->Panel2, "EditZYH");
    ui->EditKPH = cardioEdit(ui->Panel2, "EditKPH");
    ui->EditJBBM = cardioEdit(ui->Panel2, "EditJBBM");
    ui->EditXM = cardioEdit(ui->Panel2, "EditXM", true);
    ui->EditXB = cardioEdit(ui->Panel2, "EditXB", true);
    ui->EditHY = cardioEdit(ui->Panel2, "EditHY");
    ui->DateTPCSRQ = cardioPicker(ui->Panel2, "DateTPCSRQ");
    ui->EcbZY = cardioBox(ui->Panel2, "EcbZY", true);
    ui->EcbZY->addItems(CardioOccupations());
    ui->EditSFZH = cardioEdit(ui->Panel2, "EditSFZH");
    ui->ExpComWHCD = cardioBox(ui->Panel2, "ExpComWHCD", true);
    ui->ExpComWHCD->addItems(CardioEducations());
    ui->EditLXDH = cardioEdit(ui->Panel2, "EditLXDH");
    ui->EcbSheng = cardioBox(ui->Panel2, "EcbSheng", true);
    ui->EcbShi = cardioBox(ui->Panel2, "EcbShi", true);
    ui->EcbXian = cardioBox(ui->Panel2, "EcbXian", true);
    ui->EcbXiang = cardioBox(ui->Panel2, "EcbXiang", true);
    // The order of this list is the order on screen; a new field needs just another pair.
    const struct {
        const char* label;
        QWidget* w;
    } header[] = {{"卡片号", ui->EditKPH},        {"ICD诊断", ui->EditJBBM},
                  {"门 诊 号", ui->EditMZH},      {"住院号", ui->EditZYH},
                  {"1.姓  名", ui->EditXM},       {"2.性别", ui->EditXB},
                  {"3.婚姻", ui->EditHY},         {"4.出生日期", ui->DateTPCSRQ},
                  {"5.职  业", ui->EcbZY},        {"6.身份证", ui->EditSFZH},
                  {"7.文化程度", ui->ExpComWHCD}, {"8.联系方式", ui->EditLXDH},
                  {"省", ui->EcbSheng},           {"市", ui->EcbShi},
                  {"区/县", ui->EcbXian},         {"乡（镇、街道）", ui->EcbXiang}};
    int at = 0;
    for (const auto& h : header) {
        // Four label and field pairs fit in a row, each taking two columns. Entry 9, the identity
        // number, gets row 9 / 4 = 2 with its label in column 2 and its field in column 3.
        head->addWidget(new QLabel(QString::fromUtf8(h.label), ui->Panel2), at / 4, (at % 4) * 2);
        head->addWidget(h.w, at / 4, (at % 4) * 2 + 1);
        ++at;
    }
}

// The check boxes are independent, so several diagnoses may be ticked on one card. The first row
// holds the coronary diseases, the second the strokes.
void TFrmYS_XXGJBDJ::BuildDiagnosis(QVBoxLayout* body)
{
    auto* diagnosis = new QGroupBox(QStringLiteral("10.诊断"), ui->Panel2);
    auto* dRow = new QGridLayout(diagnosis);
    ui->ChkJXXJGS = cardioCheck(diagnosis, "ChkJXXJGS", QStringLiteral("急性心肌梗死"));
    ui->ChkXXCS00 = cardioCheck(diagnosis, "ChkXXCS00", QStringLiteral("心性猝死"));
    ui->ChkZWMXCX = cardioCheck(diagnosis, "ChkZWMXCX", QStringLiteral("蛛网膜下腔出血"));
    ui->ChkNCX000 = cardioCheck(diagnosis, "ChkNCX000", QStringLiteral("脑出血"));
    ui->ChkNXSXC0 = cardioCheck(diagnosis, "ChkNXSXC0", QStringLiteral("脑血栓形成"));
    ui->ChkSS0000 = cardioCheck(diagnosis, "ChkSS0000", QStringLiteral("栓塞"));
    dRow->addWidget(new QLabel(QStringLiteral("冠心病："), diagnosis), 0, 0);
    dRow->addWidget(ui->ChkJXXJGS, 0, 1);
    dRow->addWidget(ui->ChkXXCS00, 0, 2);
    dRow->addWidget(new QLabel(QStringLiteral("脑卒中："), diagnosis), 1, 0);
    dRow->addWidget(ui->ChkZWMXCX, 1, 1);
    dRow->addWidget(ui->ChkNCX000, 1, 2);
    dRow->addWidget(ui->ChkNXSXC0, 1, 3);
    dRow->addWidget(ui->ChkSS0000, 1, 4);
    body->addWidget(diagnosis);
}

// Eight findings are entered as digits 1 to 4 following the legend. The fields are plain line
// edits; the limits are enforced by FormKeyDown while typing and by CheckBasis on leaving.
void TFrmYS_XXGJBDJ::BuildBasis(QVBoxLayout* body)
{
    auto* basis = new QGroupBox(QStringLiteral("11.诊断依据(请在空格内填相应的数字)"), ui->Panel2);
    auto* bGrid = new QGridLayout(basis);
    auto* legend = new QLabel(QStringLiteral("典型=1     不典型=2     无变化=3    未查=4"), basis);
    legend->setStyleSheet(QStringLiteral("color: blue"));
    bGrid->addWidget(legend, 0, 0, 1, 8);
    ui->EditLCZZ = cardioEdit(basis, "EditLCZZ");
    ui->EditXDT = cardioEdit(basis, "EditXDT");
    ui->EditXQM = cardioEdit(basis, "EditXQM");
    ui->EditXGZY = cardioEdit(basis, "EditXGZY");
    ui->EditNDT = cardioEdit(basis, "EditNDT");
    ui->EditNJY = cardioEdit(basis, "EditNJY");
    ui->EditCTJC = cardioEdit(basis, "EditCTJC");
    ui->EditCGZ = cardioEdit(basis, "EditCGZ");
    // Ties each field to its column. LoadCard, TBtnSaveClick and the key and focus handling all
    // walk this list, so a finding added here takes part in all of them.
    m_basis = {{ui->EditLCZZ, "LCZZ00"}, {ui->EditXDT, "XDT000"}, {ui->EditXQM, "XQM000"},  {ui->EditXGZY, "XGZY00"},
               {ui->EditNDT, "NDT000"},  {ui->EditNJY, "NJY000"}, {ui->EditCTJC, "CT0000"}, {ui->EditCGZ, "CGZ000"}};
    // Must keep the order of m_basis, because the loop below takes label and field by the same
    // index.
    const char* basisLabels[] = {"临床症状", "心电图", "血清酶", "血管照影", "脑电图", "脑脊液", "CT检查", "磁共振"};
    for (int i = 0; i < m_basis.size(); ++i) {
        // Row 0 is the legend, so the fields start in row 1. Index 5, the cerebrospinal fluid,
        // gets row 1 + 5 / 4 = 2 and columns 2 and 3.
        bGrid->addWidget(new QLabel(QString::fromUtf8(basisLabels[i]), basis), 1 + i / 4, (i % 4) * 2);
        bGrid->addWidget(m_basis[i].edit, 1 + i / 4, (i % 4) * 2 + 1);
        // Lets eventFilter see when the field loses the focus and check its value.
        m_basis[i].edit->installEventFilter(this);
    }
    body->addWidget(basis);
}

void TFrmYS_XXGJBDJ::BuildHistory(QVBoxLayout* body)
{
    auto* history = new QGroupBox(QStringLiteral("12.病史"), ui->Panel2);
    auto* hRow = new QHBoxLayout(history);
    ui->ChkMXQXZB = cardioCheck(history, "ChkMXQXZB", QStringLiteral("慢性缺血性心脏病"));
    ui->ChkGXY000 = cardioCheck(history, "ChkGXY000", QStringLiteral("高血压"));
    ui->ChkTNB000 = cardioCheck(history, "ChkTNB000", QStringLiteral("糖尿病"));
    ui->ChkGZXZ00 = cardioCheck(history, "ChkGZXZ00", QStringLiteral("高脂血症"));
    ui->ChkSY0000 = cardioCheck(history, "ChkSY0000", QStringLiteral("嗜烟"));
    ui->ChkSJ0000 = cardioCheck(history, "ChkSJ0000", QStringLiteral("嗜酒"));
    for (QCheckBox* c : {ui->ChkMXQXZB, ui->ChkGXY000, ui->ChkTNB000, ui->ChkGZXZ00, ui->ChkSY0000, ui->ChkSJ0000})
        hRow->addWidget(c);
    body->addWidget(history);
    // All twelve yes/no boxes of the card, the six diagnoses first and then the six of the
    // history. A box left out here would be neither loaded nor saved.
    m_flags = {{ui->ChkJXXJGS, "JXXJGS"}, {ui->ChkXXCS00, "XXCS00"}, {ui->ChkZWMXCX, "ZWMXCX"},
               {ui->ChkNCX000, "NCX000"}, {ui->ChkNXSXC0, "NXSXC0"}, {ui->ChkSS0000, "SS0000"},
               {ui->ChkMXQXZB, "MXQXZB"}, {ui->ChkGXY000, "GXY000"}, {ui->ChkTNB000, "TNB000"},
               {ui->ChkGZXZ00, "GZXZ00"}, {ui->ChkSY0000, "SY0000"}, {ui->ChkSJ0000, "SJ0000"}};
}

// Builds the dates, the first-attack choice and the fields on who filled the card. The unit and
// the filling date are read-only, so the user can change neither.
void TFrmYS_XXGJBDJ::BuildTail(QVBoxLayout* body)
{
    auto* tail = new QGridLayout;
    body->addLayout(tail);
    ui->dtpFBRQ = cardioPicker(ui->Panel2, "dtpFBRQ");
    ui->dtpQZRQ = cardioPicker(ui->Panel2, "dtpQZRQ");
    ui->CheckBox13 = cardioCheck(ui->Panel2, "CheckBox13", QStringLiteral("是"));
    ui->CheckBox14 = cardioCheck(ui->Panel2, "CheckBox14", QStringLiteral("否"));
    ui->EditTKDW = cardioEdit(ui->Panel2, "EditTKDW", true);
    ui->EditTKYS = cardioEdit(ui->Panel2, "EditTKYS");
    ui->EdtTKYS = new TInputEditBDE(ui->Panel2);
    ui->EdtTKYS->setObjectName(QStringLiteral("EdtTKYS"));
    ui->EdtTKYS->hide();
    {
        TQueryOption o;
        o.TableName = QStringLiteral("VW_ZY_YSXX00");
        o.RecordNumber = 30;
        o.FieldNumber = 6;
        // Four texts describe one field, and the six groups agree with FieldNumber above. The name
        // column ZWXM00 stands first, and DoctorChosen takes the first selected value as the
        // doctor's name.
        o.FieldList = {
            QStringLiteral("ZWXM00"), QStringLiteral("姓名"),     QStringLiteral("80"),  QStringLiteral("是"),
            QStringLiteral("XKH000"), QStringLiteral("胸卡号"),   QStringLiteral("70"),  QStringLiteral("是"),
            QStringLiteral("PYSM00"), QStringLiteral("拼音编码"), QStringLiteral("70"),  QStringLiteral("是"),
            QStringLiteral("WBSM00"), QStringLiteral("五笔编码"), QStringLiteral("70"),  QStringLiteral("是"),
            QStringLiteral("BMMC00"), QStringLiteral("所在部门"), QStringLiteral("100"), QStringLiteral("是"),
            QStringLiteral("YGBH00"), QStringLiteral("内部号"),   QStringLiteral("60"),  QStringLiteral("否")};
        o.InputFieldBM = QStringLiteral("XKH000");
        o.InputFieldMC = QStringLiteral("ZWXM00");
        o.InputFieldPYM = QStringLiteral("PYSM00");
        o.InputFieldWBM = QStringLiteral("WBSM00");
        ui->EdtTKYS->setQueryOption(o);
        ui->EdtTKYS->InputFieldIndex = svALL;
    }
    // eventFilter uses the loss of focus to take over the chosen doctor and hide the search box
    // again.
    ui->EdtTKYS->installEventFilter(this);
    ui->dtpTKRQ = cardioPicker(ui->Panel2, "dtpTKRQ");
    ui->dtpTKRQ->setReadOnly(true);
    tail->addWidget(new QLabel(QStringLiteral("13.发病日期"), ui->Panel2), 0, 0);
    tail->addWidget(ui->dtpFBRQ, 0, 1);
    tail->addWidget(new QLabel(QStringLiteral("14.确诊日期"), ui->Panel2), 0, 2);
    tail->addWidget(ui->dtpQZRQ, 0, 3);
    tail->addWidget(new QLabel(QStringLiteral("15.是否首次发病"), ui->Panel2), 0, 4);
    tail->addWidget(ui->CheckBox13, 0, 5);
    tail->addWidget(ui->CheckBox14, 0, 6);
    tail->addWidget(new QLabel(QStringLiteral("16.填卡单位"), ui->Panel2), 1, 0);
    tail->addWidget(ui->EditTKDW, 1, 1);
    tail->addWidget(new QLabel(QStringLiteral("17.填卡医生"), ui->Panel2), 1, 2);
    tail->addWidget(ui->EditTKYS, 1, 3);
    // Same cell as EditTKYS on purpose: when shown and raised, the search box covers the name it
    // is about to replace.
    tail->addWidget(ui->EdtTKYS, 1, 3);
    tail->addWidget(new QLabel(QStringLiteral("18.填卡日期"), ui->Panel2), 1, 4);
    tail->addWidget(ui->dtpTKRQ, 1, 5);
}

void TFrmYS_XXGJBDJ::BuildSummary(QVBoxLayout* body)
{
    auto* summary = new QGroupBox(QStringLiteral("病史摘要"), ui->Panel2);
    auto* sBox = new QVBoxLayout(summary);
    // Enter starts a new line here, because FormKeyDown leaves this field out of its rule that
    // Enter moves on.
    ui->MemoBSZY = new QPlainTextEdit(summary);
    ui->MemoBSZY->setObjectName(QStringLiteral("MemoBSZY"));
    sBox->addWidget(ui->MemoBSZY);
    body->addWidget(summary);
}

// The notes are a child of the window and not of Panel2, so they are not greyed out when the card
// is locked.
QWidget* TFrmYS_XXGJBDJ::BuildNotes()
{
    auto* notes = new QGroupBox(QStringLiteral("填卡说明"), this);
    auto* nBox = new QVBoxLayout(notes);
    auto* noteText =
        new QLabel(QStringLiteral("1.本卡片供所有医疗机构填写;\n2.卡片编号和ICD-10编码有疾病控制人员填写;\n"
                                  "3.门诊号和住院号，如同时具有两栏均要填写;\n"
                                  "4.心性猝死：以往有冠心病史，本次以心性因素猝死;\n"
                                  "5.脑梗塞：本次以脑梗塞症状发作而就诊，无脑梗症状的其他病就诊时发现脑梗者不报。"),
                   notes);
    noteText->setWordWrap(true);
    noteText->setStyleSheet(QStringLiteral("color: blue"));
    nBox->addWidget(noteText);
    return notes;
}

void TFrmYS_XXGJBDJ::WireHandlers()
{
    connect(ui->TBtnEdit, &QToolButton::clicked, this, [this] { TBtnEditClick(); });
    connect(ui->TBtnSave, &QToolButton::clicked, this, [this] { TBtnSaveClick(); });
    connect(ui->TBtnCancel, &QToolButton::clicked, this, [this] { TBtnCancelClick(); });
    connect(ui->TBtnExit, &QToolButton::clicked, this, [this] { close(); });
    // activated is emitted for a choice by the user, not when code sets the index. Filling the
    // lists in LoadCard therefore triggers no handler, and LoadCard has to call the three Change
    // methods itself.
    connect(ui->EcbSheng, &QComboBox::activated, this, [this] { EcbShengChange(); });
    connect(ui->EcbShi, &QComboBox::activated, this, [this] { EcbShiChange(); });
    connect(ui->EcbXian, &QComboBox::activated, this, [this] { EcbXianChange(); });
    // Yes and no exclude each other, but both may be clear, which a radio group would not allow.
    // setChecked does not emit clicked, so the two handlers cannot set each other off.
    connect(ui->CheckBox13, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            ui->CheckBox14->setChecked(false);
    });
    connect(ui->CheckBox14, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            ui->CheckBox13->setChecked(false);
    });
}

void TFrmYS_XXGJBDJ::showEvent(QShowEvent* e)
{
    TfrmRootModel::showEvent(e);
    // Show events arrive again whenever the window is hidden and shown. Loading on each of them
    // would overwrite what has been typed.
    if (m_shown)
        return;
    m_shown = true;
    // Must come before LoadCard, which looks up the stored province in this list.
    FillPlaces(ui->EcbSheng, 1, {}, false);
    LoadCard();
}

// Three results are possible: empty when no row is loaded, "0" when the row carries no card, and
// otherwise the id. TBtnSaveClick hands this value on to SaveCardioCard.
QString TFrmYS_XXGJBDJ::LoadedCardId() const
{
    if (!m_row.isValid())
        return {};
    const QString id = m_row.text(QStringLiteral("DJID00")).trimmed();
    return id.isEmpty() ? QStringLiteral("0") : id;
}

// Loads one address level: 1 province, 2 city, 3 county, 4 township. The provinces have no parent,
// so no value is bound for them; the other levels bind the parent's code as a number.
void TFrmYS_XXGJBDJ::FillPlaces(TExpandComboBox* box, int level, const QString& parent, bool blank)
{
    const QVariantList values = level == 1 ? QVariantList{} : QVariantList{NumberOrNull(parent)};
    FillExpandComboBox(box, "VM_BM_BRXXZD", PlaceListCondition(level), "MC0000", "XXZDID", 0, blank, values, &m_db);
    // With index -1 an empty list counts as no choice in the Change methods.
    if (box->count() == 0)
        box->setCurrentIndex(-1);
}

// Refills the cities for the chosen province and, through EcbShiChange, the counties of the city
// then selected. "-1" stands in for the code when no province is chosen or the entry has no value.
void TFrmYS_XXGJBDJ::EcbShengChange()
{
    const QString code = ui->EcbSheng->count() == 0 || ui->EcbSheng->currentIndex() < 0 ? QStringLiteral("-1")
                                                                                        : ui->EcbSheng->currentValue();
    FillPlaces(ui->EcbShi, 2, code.isEmpty() ? QStringLiteral("-1") : code, false);
    EcbShiChange();
}

// The code "-1" gives way to a real one only if an entry is selected and both its text and its
// value are filled, so a blank line at the top of the list counts as no choice.
void TFrmYS_XXGJBDJ::EcbShiChange()
{
    QString code = QStringLiteral("-1");
    if (ui->EcbShi->count() > 0 && ui->EcbShi->currentIndex() >= 0 && !ui->EcbShi->currentText().trimmed().isEmpty() &&
        !ui->EcbShi->currentValue().isEmpty())
        code = ui->EcbShi->currentValue();
    FillPlaces(ui->EcbXian, 3, code, true);
}

// Last step of the cascade: the townships depend on the county under the same rule as in
// EcbShiChange.
void TFrmYS_XXGJBDJ::EcbXianChange()
{
    QString code = QStringLiteral("-1");
    if (ui->EcbXian->count() > 0 && ui->EcbXian->currentIndex() >= 0 &&
        !ui->EcbXian->currentText().trimmed().isEmpty() && !ui->EcbXian->currentValue().isEmpty())
        code = ui->EcbXian->currentValue();
    FillPlaces(ui->EcbXiang, 4, code, true);
}

// Selects the entry whose text equals the name. If the list has no such entry, a stored card still
// shows its own text, so saving it again does not replace the address with some other place.
// Without a card the first entry stays selected.
void TFrmYS_XXGJBDJ::SetPlace(TExpandComboBox* box, const QString& name, bool hasCard)
{
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    const int i = box->findText(name.trimmed(), Qt::MatchExactly);
    if (!name.trimmed().isEmpty() && i >= 0)
        box->setCurrentIndex(i);
    else if (hasCard)
        box->setEditText(name.trimmed());
}

// Puts the visit's row on screen, whether it carries a stored card or only the patient's data for
// a new one. SetMode needs m_row to be on the row already, as it asks LoadedCardId for the id.
void TFrmYS_XXGJBDJ::LoadCard()
{
    m_row = ReadCardioRow(m_db, VisitId, CardId);
    // Without a row the method stops before touching fields or mode, so a window opened for an
    // unknown visit stays locked as the constructor left it.
    if (!m_row.next())
        return;
    const QString id = LoadedCardId();
    const bool hasCard = !cardioEmptyId(id);
    // A visit without a card opens ready for typing; a stored card opens locked until the user
    // presses Edit.
    SetMode(hasCard ? QStringLiteral("browse") : QStringLiteral("add"));
    const auto t = [this](const char* f) { return m_row.text(QString::fromLatin1(f)).trimmed(); };
    ui->EditMZH->setText(t("MZH000"));
    ui->EditZYH->clear();
    ui->EditKPH->setText(t("KPH000"));
    ui->EditJBBM->setText(t("JBBM00"));
    ui->EditXM->setText(t("XM0000"));
    ui->EditXB->setText(t("XB0000"));
    ui->EditHY->setText(t("BRHYZK"));
    ui->DateTPCSRQ->setDate(cardioDate(t("BRCSRQ")));
    // Set as text and not by index, so an occupation outside the offered list is shown unchanged.
    ui->EcbZY->setEditText(t("BRZY00"));
    ui->EditSFZH->setText(t("SFZH00"));
    ui->ExpComWHCD->setEditText(t("BRWHCD"));
    ui->EditLXDH->setText(t("BRLXDH"));
    // The order matters: each lower list exists only after the level above is selected and its
    // Change method has run. Selecting the city before EcbShengChange would search the list of
    // another province.
    SetPlace(ui->EcbSheng, t("DZSF00"), hasCard);
    EcbShengChange();
    SetPlace(ui->EcbShi, t("DZDJS0"), hasCard);
    EcbShiChange();
    SetPlace(ui->EcbXian, t("DZXQ00"), hasCard);
    EcbXianChange();
    SetPlace(ui->EcbXiang, t("DZXZJD"), hasCard);
    // Only "1" ticks a box; an empty column, as on a new card, leaves it clear.
    for (const Flag& f : m_flags)
        f.box->setChecked(t(f.column) == QLatin1String("1"));
    for (const Basis& b : m_basis)
        b.edit->setText(t(b.column));
    ui->dtpFBRQ->setDate(cardioDate(t("FBRQ00")));
    ui->dtpQZRQ->setDate(cardioDate(t("QZRQ00")));
    // Each box is tested against its own value, so an unanswered question leaves both clear
    // instead of showing no.
    ui->CheckBox13->setChecked(t("SFSCFB") == QLatin1String("1"));
    ui->CheckBox14->setChecked(t("SFSCFB") == QLatin1String("0"));
    ui->EditTKDW->setText(t("TKDW00"));
    ui->EditTKYS->setText(t("TKYS00"));
    // A new card is filled today; a stored card keeps the day it was filled, or none.
    ui->dtpTKRQ->setDate(cardioDate(t("TKRQ00"), hasCard ? kNoCardioDate : ServerNow().date()));
    // Read without trimming, so line breaks and spaces at the ends of the summary survive.
    if (hasCard)
        ui->MemoBSZY->setPlainText(m_row.text(QStringLiteral("BSZY00")));
}

// Only "browse", in any letter case, locks the card; "add" and "edit" have the same effect. Edit
// is offered only while looking at a stored card, so Save and Edit are never enabled together.
void TFrmYS_XXGJBDJ::SetMode(const QString& mode)
{
    m_browse = mode.compare(QLatin1String("browse"), Qt::CaseInsensitive) == 0;
    ui->Panel2->setEnabled(!m_browse);
    ui->TBtnSave->setEnabled(!m_browse);
    ui->TBtnCancel->setEnabled(!m_browse);
    ui->TBtnEdit->setEnabled(m_browse && !cardioEmptyId(LoadedCardId()));
    // Comes after the panel is enabled, since a disabled field cannot take the focus.
    if (!m_browse)
        ui->EditKPH->setFocus();
}

void TFrmYS_XXGJBDJ::TBtnEditClick()
{
    SetMode(QStringLiteral("edit"));
}

// If the visit still has no card, the window ends up locked with Edit, Save and Cancel all off,
// because SetMode finds no stored id; only closing is left.
void TFrmYS_XXGJBDJ::TBtnCancelClick()
{
    // The stored row is read again; what is on screen stays.
    m_row = ReadCardioRow(m_db, VisitId, CardId);
    // Moves onto the row that was just read, which SetMode needs to find the card's id.
    m_row.next();
    SetMode(QStringLiteral("browse"));
}

void TFrmYS_XXGJBDJ::TBtnSaveClick()
{
    // Keeps a save from running on a locked card or without a row, which supplies the registration
    // and patient ids below.
    if (m_browse || !m_row.isValid())
        return;
    // The keys are the column names of the stored card. They are not always those of the loaded
    // row: the name is read from XM0000 but stored as HZXM00, and the sex is read from XB0000 but
    // stored as BRXB00.
    QMap<QString, QString> v;
    v.insert(QStringLiteral("KPH000"), ui->EditKPH->text());
    v.insert(QStringLiteral("JBBM00"), ui->EditJBBM->text());
    // Taken from the row and not from a field, as is BRID00 below, so the link to the visit and
    // the patient cannot be changed by typing.
    v.insert(QStringLiteral("ZYGHID"), m_row.text(QStringLiteral("GHID00")).trimmed());
    v.insert(QStringLiteral("ZYH000"), ui->EditZYH->text());
    v.insert(QStringLiteral("MZH000"), ui->EditMZH->text());
    v.insert(QStringLiteral("HZXM00"), ui->EditXM->text());
    v.insert(QStringLiteral("BRXB00"), ui->EditXB->text());
    v.insert(QStringLiteral("BRCSRQ"), cardioDay(ui->DateTPCSRQ));
    v.insert(QStringLiteral("SFZH00"), ui->EditSFZH->text().trimmed());
    v.insert(QStringLiteral("BRHYZK"), ui->EditHY->text().trimmed());
    v.insert(QStringLiteral("BRLXDH"), ui->EditLXDH->text().trimmed());
    // The address is stored by name and not by code, which is why SetPlace searches the lists by
    // text. A name typed by hand is stored as it stands.
    v.insert(QStringLiteral("DZSF00"), ui->EcbSheng->currentText());
    v.insert(QStringLiteral("DZDJS0"), ui->EcbShi->currentText());
    v.insert(QStringLiteral("DZXQ00"), ui->EcbXian->currentText());
    v.insert(QStringLiteral("DZXZJD"), ui->EcbXiang->currentText());
    v.insert(QStringLiteral("BRZY00"), ui->EcbZY->currentText());
    v.insert(QStringLiteral("BRWHCD"), ui->ExpComWHCD->currentText());
    v.insert(QStringLiteral("BRID00"), m_row.text(QStringLiteral("BRID00")).trimmed());
    // Writes "1" or "0" for every box, so unticking one overwrites an earlier "1".
    for (const Flag& f : m_flags)
        v.insert(QString::fromLatin1(f.column), f.box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    for (const Basis& b : m_basis)
        v.insert(QString::fromLatin1(b.column), b.edit->text().trimmed());
    v.insert(QStringLiteral("FBRQ00"), cardioDay(ui->dtpFBRQ));
    v.insert(QStringLiteral("QZRQ00"), cardioDay(ui->dtpQZRQ));
    v.insert(QStringLiteral("SFSCFB"), ui->CheckBox13->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    v.insert(QStringLiteral("TKDW00"), ui->EditTKDW->text().trimmed());
    v.insert(QStringLiteral("TKYS00"), ui->EditTKYS->text().trimmed());
    v.insert(QStringLiteral("TKRQ00"), cardioDay(ui->dtpTKRQ));
    v.insert(QStringLiteral("BSZY00"), ui->MemoBSZY->toPlainText());
    try {
        // Keeping the returned id makes the reload below, and any later save, work on this card.
        // If the call throws, the assignment does not take place and CardId stays as it was.
        CardId = SaveCardioCard(m_db, LoadedCardId(), v);
    } catch (const DbError& e) {
        // Rolled back: the stored card is as it was; the window keeps its mode and entries.
        ShowDBError(windowTitle(), e);
        return;
    }
    // Kept apart from the first try so that a failed reload is not reported as a failed save.
    try {
        LoadCard();
    } catch (const DbError&) {
        // The card is stored; showing it again may fail without undoing that.
    }
}

// Empty passes, so a finding may be left out. Otherwise the first character decides: "3" passes,
// "7" brings the message and the cursor goes back to the field.
bool TFrmYS_XXGJBDJ::CheckBasis(QLineEdit* edit)
{
    const QString text = edit->text();
    if (text.isEmpty() || (text.at(0) >= QLatin1Char('1') && text.at(0) <= QLatin1Char('4')))
        return true;
    // The message box takes the focus and setFocus moves it again, and each move can raise a
    // FocusOut that leads back here. While the flag is set, eventFilter skips the check, so the
    // message does not appear a second time. It is cleared only after the focus is back.
    m_checking = true;
    ShowMsgBox(QStringLiteral("请输入正确的值！"), IMessageBoxes::Plain);
    edit->setFocus();
    m_checking = false;
    return false;
}

// Takes over the choice when the search box loses the focus. FormKeyDown empties the selected
// values before opening it, so leaving without a choice finds too few values and the earlier name
// stays.
void TFrmYS_XXGJBDJ::DoctorChosen()
{
    ui->EdtTKYS->hide();
    if (ui->EdtTKYS->SelectedValues.size() > 3)
        ui->EditTKYS->setText(ui->EdtTKYS->SelectedValues.first());
}

// Reacts to loss of focus but never swallows the event: the base class gets it in each case, so
// the widgets still update their own state.
bool TFrmYS_XXGJBDJ::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // While the hint window is visible the focus may just have moved into it and the user is
        // still choosing; hiding the search box then would break off the choice.
        if (watched == ui->EdtTKYS && !ui->EdtTKYS->hintWindow()->isVisible())
            DoctorChosen();
        for (const Basis& b : m_basis)
            if (watched == b.edit && !m_checking && isVisible())
                CheckBasis(b.edit);
    }
    return TfrmRootModel::eventFilter(watched, event);
}

// Returns true when a key is used up here. The finding fields are dealt with first and leave the
// loop on every path, so the rules for Space and Enter further down do not apply to them.
bool TFrmYS_XXGJBDJ::FormKeyDown(QKeyEvent* e)
{
    QWidget* focus = QApplication::focusWidget();
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    for (const Basis& b : m_basis) {
        if (focus != b.edit)
            continue;
        if (enter) {
            // The focus moves on only with a valid value; otherwise CheckBasis has already put it
            // back into this field.
            if (CheckBasis(b.edit))
                focusNextChild();
            return true;
        }
        const QString t = e->text();
        // Drops printable characters other than 1 to 4. Backspace, arrows and shortcuts carry no
        // printable text and pass. Pasted text is not caught here, which is why the value is
        // checked again on leaving the field.
        if (!t.isEmpty() && t.at(0).isPrint() && !(t.at(0) >= QLatin1Char('1') && t.at(0) <= QLatin1Char('4')))
            return true;
        return false;
    }
    if (e->key() == Qt::Key_Space) {
        if (focus == ui->EditTKYS) {
            // The old input and selection are cleared before the box appears, or DoctorChosen
            // could take over the doctor of an earlier search.
            ui->EdtTKYS->clear();
            ui->EdtTKYS->SelectedValues.clear();
            ui->EdtTKYS->show();
            ui->EdtTKYS->raise();
            ui->EdtTKYS->setFocus();
            return true;
        }
        for (TExpandComboBox* box : {ui->EcbZY, ui->ExpComWHCD, ui->EcbSheng, ui->EcbShi, ui->EcbXian, ui->EcbXiang}) {
            // An editable box has a line edit of its own, so either of the two may be the focus
            // widget. Space opens the list and therefore cannot be typed into these fields.
            if (focus == box || (box->lineEdit() && focus == box->lineEdit())) {
                box->showPopup();
                return true;
            }
        }
    }
    // Enter works like Tab, except in the doctor search, which is left to handle the key itself,
    // and in the summary, where it breaks the line.
    if (enter && focus != ui->EdtTKYS && focus != ui->MemoBSZY) {
        focusNextChild();
        return true;
    }
    return TfrmRootModel::FormKeyDown(e);
}
