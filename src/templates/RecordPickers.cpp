/*
 * Two dialogs for quoting an existing record into the one being written: one offers a tree of
 * whole-record templates, the other the past visits of a patient. Their common base owns a
 * read-only record form, keeps the content shown last and closes with result 1 once the choice
 * fits the kind of visit being written. In the first dialog a tree node leads through its code to
 * the content. In the second, a record number, registration number or card leads to a patient, the
 * patient to a list of visits, and the current row of that list to the record. A new search clears
 * the previous patient before it looks up the next.
 */
#include "templates/RecordTemplateDialogs.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "outside/CardReading.h"
#include "outside/MagneticCard.h"
#include "templates/RecordTemplateForm.h"
#include "widgets/CardInputControls.h"
#include "widgets/CodeTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QPushButton* RpkButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QTreeWidget* RpkTree(QWidget* parent, const char* name, const QString& heading)
{
    auto* t = new QTreeWidget(parent);
    t->setObjectName(QLatin1String(name));
    t->setHeaderLabel(heading);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return t;
}

// The code list runs parallel to the tree's absolute index, so the item with index 3 has
// codes.at(3). An index outside the list gives an empty code, which the caller takes as nothing
// selected.
QString RpkCode(const QStringList& codes, QTreeWidgetItem* item)
{
    const int i = TreeAbsoluteIndex(item);
    return i >= 0 && i < codes.size() ? codes.at(i) : QString();
}

// A database NULL becomes an empty string, and padding around the value is trimmed.
QString RpkText(const DbResult& q, const char* column)
{
    const QVariant v = q.value(QLatin1String(column));
    return v.isNull() ? QString() : v.toString().trimmed();
}

}  // namespace

// ---- record pickers -----------------------------------------------------------------------

RecordPickerBase::RecordPickerBase(DbSession& db, QWidget* parent) : QDialog(parent), m_store(db)
{
    m_ui.Form = new RecordTemplateForm(db, false, this);
    m_ui.Form->SetEditorsEditable(false);
    // No check boxes for the follow-up examination and diagnosis correction here.
    m_ui.Form->HideFollowUpChecks();
    m_ui.Form->UsePickerCaptions(false);
    // The buttons are created here without a place; each derived dialog puts them into its own
    // layout and may change their captions.
    m_ui.BtnConfirm = RpkButton(this, "BtnConfirm", QStringLiteral("引用(&R)"));
    m_ui.TBtnExit = RpkButton(this, "TBtnExit", QStringLiteral("退  出(&X)"));
    connect(m_ui.BtnConfirm, &QPushButton::clicked, this, [this] { BtnConfirmClick(); });
    connect(m_ui.TBtnExit, &QPushButton::clicked, this, [this] { reject(); });
    // Puts the form and m_content into a defined empty state before anything is selected.
    showContent(RecordContent{}, false);
}

// The copy in m_content is changed before the form gets it, so the form and the kept content
// agree. Content that was not found does not count as a first visit.
void RecordPickerBase::showContent(const RecordContent& content, bool found)
{
    m_content = content;
    if (!found)
        m_content.firstVisit = false;
    m_ui.Form->ShowContent(m_content, found);
}

// Position 0 means a first-visit record is being written, any other value a follow-up. With
// position 0 and a follow-up shown, or position 2 and a first visit shown, a warning appears and
// the dialog stays open; position 2 with a follow-up closes it.
void RecordPickerBase::BtnConfirmClick()
{
    if (!confirmable())
        return;
    // The kind is taken from what the form shows, not from m_content.
    const bool firstShown = m_ui.Form->FirstVisitShown();
    if (m_position == 0 && !firstShown) {
        ShowWarning(QStringLiteral("正在书写的是初诊病历，不能引用复诊病历模板"));
        return;
    }
    if (m_position != 0 && firstShown) {
        ShowWarning(QStringLiteral("正在书写的是复诊病历，不能引用初诊病历模板"));
        return;
    }
    // Equals QDialog::Accepted, while the exit button's reject() gives 0.
    done(1);
}

TfrmYS_Blwzmbyy::TfrmYS_Blwzmbyy(DbSession& db, QWidget* parent) : RecordPickerBase(db, parent)
{
    setObjectName(QStringLiteral("TfrmYS_Blwzmbyy"));
    setWindowTitle(QStringLiteral("引用完整病历模板"));
    resize(1100, 720);
    ui().Form->UsePickerCaptions(true);
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(this);
    m_ui.TrvwBlwzmb = RpkTree(split, "TrvwBlwzmb", QStringLiteral("模板"));
    split->addWidget(ui().Form);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ui().BtnConfirm);
    buttons->addWidget(ui().TBtnExit);
    layout->addLayout(buttons);
    // Connected before the tree is filled, so a node made current during filling already loads its
    // template.
    connect(m_ui.TrvwBlwzmb, &QTreeWidget::currentItemChanged, this, [this] { LoadSelectedTemplate(); });
    const DbResult q = Store().WholeRecordTree(Login().CurDeptNo, Login().CurEmpNo);
    CreateTreeView(q, QStringLiteral("MBMC00"), false, false, m_codes, m_ui.TrvwBlwzmb, {}, {},
                   QStringLiteral("MBBH00"));
}

// A node without a code leaves the form as it was. Otherwise the saved flag set by the store is
// passed on as "found", so a node without a stored record is shown as such.
void TfrmYS_Blwzmbyy::LoadSelectedTemplate()
{
    const QString code = RpkCode(m_codes, m_ui.TrvwBlwzmb->currentItem());
    if (code.isEmpty())
        return;
    bool saved = false;
    const RecordContent c = Store().WholeRecordOfNode(code, saved);
    showContent(c, saved);
}

TfrmYS_Jwblyy::TfrmYS_Jwblyy(DbSession& db, QWidget* parent) : RecordPickerBase(db, parent)
{
    setObjectName(QStringLiteral("TfrmYS_Jwblyy"));
    setWindowTitle(QStringLiteral("既往病历引用"));
    resize(1100, 720);
    // Card reading goes through this function object, so another reader can be put in its place.
    // Of the values read, the card number and employee number are dropped; the search needs the
    // patient id and the box shows the face number.
    m_readCard = [](QString& faceNo, QString& patientId) {
        QString cardNo;
        int empNo = 0;
        return ReadICCard(QStringLiteral("1"), cardNo, empNo, patientId, faceNo);
    };
    auto* layout = new QVBoxLayout(this);
    // The two rows create the edits and check boxes that connectSearch, SetCardInputControls and
    // ClearRecord use below, so they must be built first.
    layout->addLayout(buildSearchRow());
    layout->addLayout(buildVisitRow());
    // The past record's examination and diagnosis correction are shown with the rest.
    ui().Form->ShowFollowUpPanels();
    auto* split = new QSplitter(this);
    m_ui.DBGridEhGh = new QTableWidget(0, 3, split);
    m_ui.DBGridEhGh->setObjectName(QStringLiteral("DBGridEhGH"));
    m_ui.DBGridEhGh->setHorizontalHeaderLabels(
        {QStringLiteral("挂号号"), QStringLiteral("挂号日期"), QStringLiteral("挂号科室")});
    m_ui.DBGridEhGh->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui.DBGridEhGh->setEditTriggers(QAbstractItemView::NoEditTriggers);
    split->addWidget(ui().Form);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ui().BtnConfirm->setText(QStringLiteral("引用(&I)"));
    ui().TBtnExit->setText(QStringLiteral("退 出(&X)"));
    buttons->addWidget(ui().BtnConfirm);
    buttons->addWidget(ui().TBtnExit);
    layout->addLayout(buttons);
    connectSearch();
    SetCardInputControls(m_ui.TBtnReadICK, m_ui.EdtKh, QApplication::palette().color(QPalette::ToolTipBase),
                         HasPatientICCardTypes(), GetMagCardMode());
    ClearRecord();
}

QLayout* TfrmYS_Jwblyy::buildSearchRow()
{
    auto* top = new QHBoxLayout;
    m_ui.ChkBLH = new QCheckBox(QStringLiteral("病历号："), this);
    m_ui.ChkBLH->setObjectName(QStringLiteral("ChkBLH"));
    m_ui.ChkBLH->setChecked(true);
    m_ui.ChkGhh = new QCheckBox(QStringLiteral("挂号号："), this);
    m_ui.ChkGhh->setObjectName(QStringLiteral("ChkGhh"));
    m_ui.EditBLH = new QLineEdit(this);
    m_ui.EditBLH->setObjectName(QStringLiteral("EditBLH"));
    m_ui.EditBLH->installEventFilter(this);
    m_ui.EditGHH = new QLineEdit(this);
    m_ui.EditGHH->setObjectName(QStringLiteral("EditGHH"));
    // Matches the initial ticks: the record number is the search key, so the registration number
    // box starts hidden in the same place.
    m_ui.EditGHH->hide();
    m_ui.EditBRXX = new QLineEdit(this);
    m_ui.EditBRXX->setObjectName(QStringLiteral("EditBRXX"));
    m_ui.EditBRXX->setReadOnly(true);
    QPalette green = m_ui.EditBRXX->palette();
    green.setColor(QPalette::Text, Qt::darkGreen);
    m_ui.EditBRXX->setPalette(green);
    m_ui.EditBRFB = new QLineEdit(this);
    m_ui.EditBRFB->setObjectName(QStringLiteral("EditBRFB"));
    m_ui.EditBRFB->setReadOnly(true);
    m_ui.EdtKh = new QLineEdit(this);
    m_ui.EdtKh->setObjectName(QStringLiteral("EdtKh"));
    // Key presses in this box are watched for a swiped card, those in EditBLH only for the focus
    // leaving it.
    m_ui.EdtKh->installEventFilter(this);
    m_ui.TBtnReadICK = RpkButton(this, "TBtnReadICK", QStringLiteral("读卡"));
    top->addWidget(m_ui.ChkBLH);
    top->addWidget(m_ui.ChkGhh);
    top->addWidget(m_ui.EditBLH);
    top->addWidget(m_ui.EditGHH);
    top->addWidget(new QLabel(QStringLiteral("卡号："), this));
    top->addWidget(m_ui.EdtKh);
    top->addWidget(m_ui.TBtnReadICK);
    top->addWidget(m_ui.EditBRXX, 2);
    top->addWidget(m_ui.EditBRFB);
    return top;
}

QLayout* TfrmYS_Jwblyy::buildVisitRow()
{
    auto* visit = new QHBoxLayout;
    // Each entry holds the address of a pointer in m_ui, so assigning through it stores the new
    // edit in the field itself.
    for (auto [edit, name, label] :
         {std::tuple{&m_ui.MEdtJzrq, "MEdtJzrq", "就诊日期："}, std::tuple{&m_ui.EdtJzksmc, "EdtJzksmc", "就诊科室："},
          std::tuple{&m_ui.EdtJzysmc, "EdtJzysmc", "就诊医师："}}) {
        *edit = new QLineEdit(this);
        (*edit)->setObjectName(QLatin1String(name));
        (*edit)->setReadOnly(true);
        // The labels are plain char literals here, so they need decoding as UTF-8.
        visit->addWidget(new QLabel(QString::fromUtf8(label), this));
        visit->addWidget(*edit);
    }
    visit->addStretch(1);
    return visit;
}

void TfrmYS_Jwblyy::connectSearch()
{
    // The two search keys exclude each other; only the ticked one's box shows.
    connect(m_ui.ChkBLH, &QCheckBox::clicked, this, [this](bool on) {
        m_ui.ChkGhh->setChecked(!on);
        m_ui.EditBLH->setVisible(on);
        m_ui.EditGHH->setVisible(!on);
    });
    connect(m_ui.ChkGhh, &QCheckBox::clicked, this, [this](bool on) {
        m_ui.ChkBLH->setChecked(!on);
        m_ui.EditGHH->setVisible(on);
        m_ui.EditBLH->setVisible(!on);
    });
    connect(m_ui.EditBLH, &QLineEdit::returnPressed, this, [this] { EditBLHKeyDown(); });
    connect(m_ui.EditGHH, &QLineEdit::returnPressed, this, [this] { EditGHHKeyDown(); });
    // The signal also comes when the grid loses its current cell, then with row -1, which
    // ShowVisit has to accept.
    connect(m_ui.DBGridEhGh, &QTableWidget::currentCellChanged, this, [this](int row) { ShowVisit(row); });
    connect(m_ui.TBtnReadICK, &QPushButton::clicked, this, [this] {
        try {
            TBtnReadICKClick();
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
    });
}

// The department and doctor fall back to those of the login, not to blanks; ShowVisit overwrites
// them when the visit has a record.
void TfrmYS_Jwblyy::ClearRecord()
{
    m_ui.MEdtJzrq->clear();
    m_ui.EdtJzksmc->setText(Login().CurDeptName);
    m_ui.EdtJzysmc->setText(Login().CurEmpName);
}

void TfrmYS_Jwblyy::TBtnReadICKClick()
{
    // Cleared before reading, so a failed or cancelled read leaves no earlier patient on show.
    ClearPatient();
    m_ui.EdtKh->clear();
    QString faceNo, patientId;
    if (!m_readCard || !m_readCard(faceNo, patientId))
        return;
    m_ui.EdtKh->setText(faceNo);
    ShowCardPatient(patientId);
}

// Shared by the card button and the swiped card. An id without a patient clears the dialog and
// warns; database errors are left to the callers, which both catch them.
void TfrmYS_Jwblyy::ShowCardPatient(const QString& patientId)
{
    const QVariant id = Store().PatientOfCard(patientId);
    if (!id.isValid()) {
        ClearPatient();
        ShowWarning(QStringLiteral("此卡记录不存在,检查是否把卡插反或非本院卡！"));
        return;
    }
    ShowPatient(id);
}

bool TfrmYS_Jwblyy::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_ui.EditBLH && e->type() == QEvent::FocusOut) {
        // Leaving the box for another control of the dialog; a box shown over it or the
        // dialog losing the active window is no leaving.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
            EditBLHExit();
    }
    if (watched == m_ui.EdtKh && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Keys without text, such as Shift or the arrows, leave the patient alone.
        if (!k->text().isEmpty()) {
            // A card swiped in: the patient shown before goes at the first key.
            ClearPatient();
            QChar key = k->text().at(0);
            try {
                // If no card comes out of this key, the event just goes on to the base filter
                // below.
                if (const auto card = ReadMagneticCard(QStringLiteral("1"), QStringLiteral("0"), m_ui.EdtKh, key))
                    ShowCardPatient(card->patientId);
            } catch (const DbError& error) {
                ShowDBError(windowTitle(), error);
            }
        }
    }
    return RecordPickerBase::eventFilter(watched, e);
}

// Fills the box without searching. m_patientRecordNo stays as it was until a patient is found, so
// leaving the box before pressing Enter puts the former number back.
void TfrmYS_Jwblyy::SetRecordNumber(const QString& recordNo)
{
    m_ui.EditBLH->setText(recordNo.trimmed());
}

// Keeps the box in step with the patient shown: with 1001 on show, typing 1002 and tabbing away
// brings 1001 back. With no patient the box is emptied.
void TfrmYS_Jwblyy::EditBLHExit()
{
    if (m_ui.EditBLH->text() != m_patientRecordNo)
        m_ui.EditBLH->setText(m_patientRecordNo);
}

// Also empties the record number box, so a search must read its input first. The card box is left
// alone, because this runs at each key of a swipe and would wipe the characters already entered.
void TfrmYS_Jwblyy::ClearPatient()
{
    m_patient.clear();
    m_patientRecordNo.clear();
    m_ui.EditBLH->clear();
    m_ui.EditBRXX->clear();
    m_ui.EditBRFB->clear();
    m_ui.DBGridEhGh->setRowCount(0);
    // Comes after the grid is emptied, since losing the current row can run ShowVisit with -1,
    // which shows the blank content as not found.
    showContent(RecordContent{}, true);
}

void TfrmYS_Jwblyy::EditBLHKeyDown()
{
    const QString number = m_ui.EditBLH->text().trimmed();
    ClearPatient();
    m_ui.EdtKh->clear();
    // Puts back the number that ClearPatient has just wiped, so it can be corrected if the search
    // fails.
    m_ui.EditBLH->setText(number);
    if (number.isEmpty()) {
        m_ui.EditBLH->setFocus();
        return;
    }
    const QVariant id = Store().PatientOfRecordNo(number);
    // An invalid value and a database NULL both count as no patient. The number stays selected,
    // ready to be typed over.
    if (!id.isValid() || id.isNull()) {
        ShowWarning(QStringLiteral("该病历号病人不存在！"));
        m_ui.EditBLH->selectAll();
        m_ui.EditBLH->setFocus();
        return;
    }
    ShowPatient(id);
}

// The same steps as for the record number. When a patient is found, ShowPatient also fills the
// record number box, although it is hidden in this mode.
void TfrmYS_Jwblyy::EditGHHKeyDown()
{
    const QString number = m_ui.EditGHH->text().trimmed();
    ClearPatient();
    m_ui.EditGHH->setText(number);
    if (number.isEmpty())
        return;
    const QVariant id = Store().PatientOfRegistrationNo(number);
    if (!id.isValid() || id.isNull()) {
        ShowWarning(QStringLiteral("该挂号号不存在！"));
        m_ui.EditGHH->selectAll();
        m_ui.EditGHH->setFocus();
        return;
    }
    ShowPatient(id);
}

// All three ways of searching end here. A patient that cannot be read leaves the dialog as the
// caller cleared it.
void TfrmYS_Jwblyy::ShowPatient(const QVariant& patientId)
{
    const PastPatient p = Store().Patient(patientId);
    if (p.id.isEmpty())
        return;
    m_patient = p.id;
    // EditBLHExit compares the box with this value; without it the number set below would be wiped
    // when the focus leaves.
    m_patientRecordNo = p.recordNo;
    m_ui.EditBRFB->setText(p.feeClass);
    m_ui.EditBLH->setText(p.recordNo);
    m_ui.EditBRXX->setText(p.summary);
    LoadVisits();
}

void TfrmYS_Jwblyy::LoadVisits()
{
    m_ui.DBGridEhGh->setRowCount(0);
    if (m_patient.isEmpty()) {
        showContent(RecordContent{}, true);
        return;
    }
    DbResult q = Store().Visits(m_patient);
    while (q.next()) {
        const int r = m_ui.DBGridEhGh->rowCount();
        m_ui.DBGridEhGh->insertRow(r);
        auto* first = new QTableWidgetItem(RpkText(q, "GHH000"));
        // The registration id travels with the first column; ShowVisit uses it as the key to the
        // record.
        first->setData(Qt::UserRole, q.value(QStringLiteral("GHID00")));
        m_ui.DBGridEhGh->setItem(r, 0, first);
        m_ui.DBGridEhGh->setItem(r, 1, new QTableWidgetItem(RpkText(q, "GHRQ00")));
        m_ui.DBGridEhGh->setItem(r, 2, new QTableWidgetItem(RpkText(q, "BMMC00")));
    }
    if (m_ui.DBGridEhGh->rowCount() > 0)
        m_ui.DBGridEhGh->setCurrentCell(0, 0);
    else
        showContent(RecordContent{}, true);
}

void TfrmYS_Jwblyy::ShowVisit(int row)
{
    if (row < 0 || row >= m_ui.DBGridEhGh->rowCount()) {
        showContent(RecordContent{}, false);
        return;
    }
    const PastVisitRecord r = Store().VisitRecord(m_ui.DBGridEhGh->item(row, 0)->data(Qt::UserRole));
    // Resets the visit line first, so a visit without a record does not keep the date and doctor
    // of the one before.
    ClearRecord();
    if (r.found) {
        m_ui.MEdtJzrq->setText(r.time);
        // The department comes from the grid row, while the time and doctor come from the record.
        m_ui.EdtJzksmc->setText(m_ui.DBGridEhGh->item(row, 2)->text());
        m_ui.EdtJzysmc->setText(r.doctor);
    }
    showContent(r.content, true);
}

bool TfrmYS_Jwblyy::confirmable() const
{
    // A current visit row is enough at this point; the base then compares the kind of visit before
    // it closes the dialog.
    return m_ui.DBGridEhGh->currentRow() >= 0;
}
