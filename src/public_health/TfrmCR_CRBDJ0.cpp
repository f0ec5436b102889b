/*
 * Runs the infectious disease report card in its older and newer layout, told apart by m_new.
 * FormShow either proposes a new card from the patient master or loads the visit's row into
 * qryJBXX, and the Fill methods spread that row over the controls. Entry gathers the controls into
 * a ReportCardEntry for the check, save and confirm routines, and TakeBack returns what those
 * changed. LoadedCardNo names the card that the next refresh asks for, so it is set before
 * reloading. Many fills block signals and then call the change handlers by hand, which keeps the
 * order of dependent fields under control.
 */
#include "public_health/TfrmCR_CRBDJ0.h"
#include "public_health/TfrmCR_CRBDJ0Ui.h"
#include "common/ReportCardOpening.h"
#include "common/SharedRoutines.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "public_health/ReportCardControls.h"
#include "public_health/ReportCardStore.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The colour of a locked field: 15266815 ($00E8F3FF), a light cream.
const QColor kLockedFieldColour = DelphiColour(15266815);

// Chooses the item of that text (none when there is none) without telling the box's handlers.
void SelectItemQuietly(QComboBox* box, const QString& value)
{
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(box->findText(value, Qt::MatchExactly));
}

}  // namespace

// ======================================================================================
// Creation

ReportCardWindow::ReportCardWindow(bool newLayout, DbSession& db, DbSession& journal, const ReportCardOpening& opening,
                                   QWidget* parent)
    : TfrmRootModel(parent), m_new(newLayout), m_db(db), m_journal(journal), ui(std::make_unique<Ui>()),
      m_opening(opening)
{
    setWindowFlags(Qt::Dialog);
    setWindowTitle(QStringLiteral("传染病登记"));
    BuildWindow();
    ConfigureLookups();
    WireHandlers();
    // FormCreate: the newer layout's choice texts start empty.
    OriginText.clear();
    OccupationText.clear();
    CaseClassText.clear();
    CaseCourseText.clear();
    CardKindText.clear();
}

// Defined where Ui is complete, as the unique_ptr needs to delete it.
ReportCardWindow::~ReportCardWindow() = default;

// The two window classes differ just in the layout flag they pass and in their object name; the
// behaviour sits in the shared base.
TfrmCR_CRBDJ0::TfrmCR_CRBDJ0(DbSession& db, DbSession& journal, const ReportCardOpening& opening, QWidget* parent)
    : ReportCardWindow(false, db, journal, opening, parent)
{
    setObjectName(QStringLiteral("frmCR_CRBDJ0"));
}

TfrmCR_CRBDJ0_NEW::TfrmCR_CRBDJ0_NEW(DbSession& db, DbSession& journal, const ReportCardOpening& opening,
                                     QWidget* parent)
    : ReportCardWindow(true, db, journal, opening, parent)
{
    setObjectName(QStringLiteral("frmCR_CRBDJ0_NEW"));
}

// Boxes are numbered from 1. The result is null outside 1 to kLastBox, and can be null inside it
// where the layout has no such box.
QCheckBox* ReportCardWindow::CheckBox(int n) const
{
    return n >= 1 && n <= kLastBox ? m_boxes[size_t(n)] : nullptr;
}

// 0 stands for an opening that names no patient.
qint64 ReportCardWindow::PatientId() const
{
    return m_opening.CardPatientId.isNone() ? 0 : m_opening.CardPatientId.value();
}

// An empty text stands for an opening without a visit.
QString ReportCardWindow::VisitIdText() const
{
    return m_opening.CardVisitId.isNone() ? QString() : m_opening.CardVisitId.toString();
}

DbSession& ReportCardWindow::Db() const
{
    return m_db;
}

// True once a refresh or a load by number found a row. The add, edit and confirm buttons do
// nothing without one.
bool ReportCardWindow::CardLoaded() const
{
    return qryJBXX.size() > 0;
}

// ======================================================================================
// Showing, state and loading

void ReportCardWindow::showEvent(QShowEvent* e)
{
    TfrmRootModel::showEvent(e);
    // Spontaneous events come from the window system, for example on restoring a minimised window.
    // Together with m_shown the test lets FormShow run once, so a later show does not load over
    // what was typed.
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    if (QScreen* screen = this->screen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    FormShow();
}

void ReportCardWindow::FormShow()
{
    // Every opener names the visit; a card without one has nothing to show.
    if (m_opening.CardVisitId.isNone()) {
        // Queued because the window is still inside its show event; the close runs when control is
        // back in the event loop.
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
        return;
    }
    // The first load names no card number; FillFromRow sets it to the one shown.
    LoadedCardNo.clear();
    try {
        // Filling the province list must not start the change handler; the address fill calls it
        // later, once the province is chosen.
        const QSignalBlocker quiet(ui->EcbSheng);
        FillPlaceList(ui->EcbSheng, 1, QString(), false);
    } catch (const DbError&) {
        LoadFailed();
        return;
    }
    ApplyDisplayParameters();
    AttachedCardLink.clear();
    // The number lookup is limited to the cards of this visit. The id is bound through
    // FilterValues to the question mark and is not written into the condition.
    ui->InputEdit_KPBH->QueryOption().FilterStr = QStringLiteral(" MZID00=? ");
    ui->InputEdit_KPBH->QueryOption().FilterValues = {m_opening.CardVisitId.toDb()};
    // Opened from registration, the window proposes a new card ready for input. Otherwise it loads
    // the stored row and opens for input unless the opener asked for browsing.
    if (FromRegistration()) {
        FillNewCard();
        SetEditState(2);
    } else {
        TBtnRefreshClick();
        // Comes after the load, because SetEditState looks at CardLoaded to decide what to unlock.
        SetEditState(m_opening.CardBrowseOnly ? 0 : 2);
    }
    // A newer-layout card that came without a kind gets the first kind ticked. The older layout
    // has a combo box for this, which FillNewCard sets to its first item.
    if (m_new && CardKindText.isEmpty())
        CheckBox(kFirstKindBox)->setChecked(true);
}

void ReportCardWindow::ApplyDisplayParameters()
{
    const bool separateSyphilis = WsParams.YS_CRBDJSFQFLBMD == Yn::Yes;
    CheckBox(64)->setVisible(separateSyphilis);
    CheckBox(63)->setVisible(!WsParams.CardHivBoxHidden);
    ui->GroupBox_QTCRB->setVisible(WsParams.CardOtherDiseasesShown);
    if (!m_new) {
        ui->Panel_SZNL->hide();
        // The older layout gets a height computed from its sections: 40 pixels, the size hints of
        // the listed parts, and the other-diseases group when it is shown.
        int h = 40;
        for (QWidget* w : std::initializer_list<QWidget*>{ui->ToolBar1, ui->Panel2, ui->pnlJBXX, ui->GroupBox2,
                                                          ui->GroupBox1, ui->GroupBox3, ui->Panel3})
            h += w->sizeHint().height();
        // isVisibleTo answers for the group's own setting within the window, whether or not the
        // window itself is on screen yet.
        if (ui->GroupBox_QTCRB->isVisibleTo(this))
            h += ui->GroupBox_QTCRB->sizeHint().height();
        resize(qMax(width(), sizeHint().width()), h);
    } else {
        // The newer layout has a fixed height and a width of at least 1000.
        resize(qMax(width(), 1000), 700);
    }
}

void ReportCardWindow::FormActivate()
{
    TfrmRootModel::FormActivate();
    // Each activation puts the number of the loaded card back, so a number typed but not loaded
    // does not stay beside another card.
    ui->InputEdit_KPBH->setText(ui->LbllKPBH->text());
}

void ReportCardWindow::LoadFailed()
{
    MessageBoxes().msgBox(QStringLiteral("获取病人传染病登记信息失败，有可能是脚本的问题，传染病登记窗口即将关闭！"),
                          IMessageBoxes::Information, QStringLiteral("提示"));
    // Queued, so that the fill or load that failed can return before the window closes.
    QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
}

// Loads in two steps with different outcomes. If the patient lookup fails, the error is shown and
// the window stays with its card; if the card query or the fill fails, LoadFailed closes the
// window. A visit for which no patient is found keeps the patient id of the opening.
void ReportCardWindow::TBtnRefreshClick()
{
    try {
        if (const std::optional<qint64> patient = VisitPatientId(Db(), VisitIdText()))
            m_opening.CardPatientId = DbId(*patient);
    } catch (const DbError& e) {
        ShowError(e.text());
        return;
    }
    try {
        DbResult rows = OpenVisitCardRows(Db(), VisitIdText(), LoadedCardNo);
        // Set for an empty result too: CardLoaded then turns false, while the controls are left as
        // they are.
        qryJBXX = rows;
        if (rows.size() > 0)
            FillFromRow(false);
    } catch (const DbError&) {
        LoadFailed();
    }
}

void ReportCardWindow::LoadCardById(const QString& cardId)
{
    // A blank number is not a request; the card on screen stays.
    if (cardId.trimmed().isEmpty())
        return;
    try {
        DbResult rows = OpenVisitCardById(Db(), VisitIdText(), cardId.trimmed());
        if (rows.size() == 0) {
            // An id the visit does not hold: the card on screen stays, loaded as it was.
            ui->InputEdit_KPBH->setText(ui->LbllKPBH->text());
            return;
        }
        // Replaced after the row count is known, so qryJBXX and the controls go on describing the
        // same card when the id was not found.
        qryJBXX = rows;
        FillFromRow(true);
    } catch (const DbError&) {
        LoadFailed();
    }
}

void ReportCardWindow::SelectPlace(TExpandComboBox* box, const QString& text, bool registered)
{
    // The box's handler stays silent, so the caller has to run the change method itself, as
    // FillAddressFromRow does.
    const QSignalBlocker quiet(box);
    if (!registered) {
        // An unregistered row gets the first place of the list, or no choice when the list is
        // empty.
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
        return;
    }
    const int i = box->findText(text, Qt::MatchExactly);
    if (i >= 0) {
        box->setCurrentIndex(i);
    } else {
        // A stored place that the list no longer holds is shown as free text. The index goes
        // first, because setting -1 clears the text of an editable box.
        box->setCurrentIndex(-1);
        box->setEditText(text);
    }
}

// Puts a name into a lookup edit as if its row had been chosen: the name first, the last value at
// the end and blanks between. With values 6 the row is the name, four blanks and last at index 5,
// where Entry reads the reporter's staff number; with values 1 it is the name alone.
void ReportCardWindow::SetLookupRow(TInputEditBDE* edit, const QString& name, const QString& last, int values)
{
    edit->setText(name);
    QStringList row{name};
    for (int i = 1; i < values - 1; ++i)
        row << QString();
    if (values > 1)
        row << last;
    edit->SelectedValues = row;
}

// Both fills put the patient's name in as item 0, so a name typed over it makes this false.
bool ReportCardWindow::NameIsFirstItem() const
{
    return ui->EcbHZXM->count() > 0 && ui->EcbHZXM->currentText() == ui->EcbHZXM->itemText(0);
}

// Shows the first row of qryJBXX. A row marked 已登记 gives its stored choices; for others the
// address, case class and contact fall back to first items. byId is true when the user picked a
// card by its number, false on a refresh, and changes how the number edit and the birth-date step
// are treated.
void ReportCardWindow::FillFromRow(bool byId)
{
    qryJBXX.first();
    const DbResult& r = qryJBXX;
    const bool registered = CardRowTrimmed(r, "SFDJ00") == QStringLiteral("已登记");
    FillPatientFromRow(r, byId);
    FillOriginFromRow(r);
    FillAddressFromRow(r, registered);
    FillDatesFromRow(r);
    FillCaseClassFromRow(r, registered);
    FillReportFromRow(r, registered, byId);
    FillBoxesFromRow(r, registered, byId);
    // 14.
    ui->EcbSZC->setText(CardRowText(r, "DZC000"));
    ui->EcbMP->setText(CardRowText(r, "DZMPH0"));
    // 15.
    if (byId)
        ui->InputEdit_KPBH->setText(ui->LbllKPBH->text());
    // Remembered so that the next refresh asks for this card again and not just for the visit.
    LoadedCardNo = ui->LbllKPBH->text();
}

// Steps 1 to 3: the patient, the birth date, the actual age, work and telephone.
void ReportCardWindow::FillPatientFromRow(const DbResult& r, bool byId)
{
    // 1. the patient
    {
        // The list is rebuilt with one name; the block covers clear, add and select, which would
        // each signal a change.
        const QSignalBlocker quiet(ui->EcbHZXM);
        ui->EcbHZXM->clear();
        ui->EcbHZXM->addItem(CardRowText(r, "BRXM00"));
        ui->EcbHZXM->setCurrentIndex(0);
    }
    ui->EdtHEJZ->setText(CardRowText(r, "HEJZXM"));
    ui->EdtKS->setText(CardRowText(r, "DQKSMC"));
    ui->EdtSFZH->setText(CardRowText(r, "BRZJBH"));
    SelectItemQuietly(ui->EcbXB, CardRowTrimmed(r, "BRXB00"));
    // 2. the birth date
    const QString birth = CardRowTrimmed(r, "BRCSRQ");
    // A blank date and 18991231 both mean an unknown birth date. The picker then holds 1899-12-31
    // unchecked, and Entry reports birthKnown as false.
    if (birth.isEmpty() || birth == QLatin1String("18991231")) {
        ui->dtpCSRQ->SetChecked(false);
        ui->dtpCSRQ->SetDate(QDate(1899, 12, 31));
    } else {
        ui->dtpCSRQ->SetDate(OracleStrToDate(birth).date());
        ui->dtpCSRQ->SetChecked(true);
    }
    // Run here, before step 12 loads the stored flags over whatever it ticks. A refresh of the
    // newer layout puts the call off to step 13.
    if (!(m_new && !byId))
        dtpCSRQChange();
    // 3.
    ui->Edt_SZNL->setText(CardRowText(r, "BRSZNL"));
    ui->EdtGZDW->setText(CardRowText(r, "TYDWMC"));
    ui->EdtLXDH->setText(CardRowText(r, "BRLXDH"));
}

// Step 4.
void ReportCardWindow::FillOriginFromRow(const DbResult& r)
{
    // 4. origin and occupation
    if (m_new) {
        // The newer layout keeps these choices as texts and shows them as ticks, so the texts must
        // be set before MapTextsToBoxes.
        OriginText = CardRowText(r, "BRLS00");
        OccupationText = CardRowText(r, "BRZY00");
        MapTextsToBoxes();
        const QString unit = CardRowTrimmed(r, "BGDWMC");
        // The unit stored with the card wins; a blank one takes the hospital of the login.
        ui->EdtBGDW->setText(unit.isEmpty() ? Login().HospitalName : unit);
        ui->EdtBGDWDH->setText(CardRowTrimmed(r, "BGDWDH"));
    } else {
        SelectItemQuietly(ui->EcbBRSY, CardRowText(r, "BRLS00"));
        SelectItemQuietly(ui->EcbZY, CardRowText(r, "BRZY00"));
    }
}

// Step 5.
void ReportCardWindow::FillAddressFromRow(const DbResult& r, bool registered)
{
    // 5. the address
    SelectPlace(ui->EcbSheng, CardRowText(r, "DZSF00"), registered);
    EcbShengChange();
    SelectPlace(ui->EcbShi, CardRowText(r, "DZDJS0"), registered);
    EcbShiChange();
    SelectPlace(ui->EcbXian, CardRowText(r, "DZXQ00"), registered);
    EcbXianChange();
    if (registered) {
        const QSignalBlocker quiet(ui->EcbXiang);
        const int i = ui->EcbXiang->findText(CardRowText(r, "DZXZJD"), Qt::MatchExactly);
        ui->EcbXiang->setCurrentIndex(i);
        // Set whether or not the list holds the name: with index -1 the stored township still
        // shows as text.
        ui->EcbXiang->setEditText(CardRowText(r, "DZXZJD"));
    } else {
        SelectPlace(ui->EcbXiang, QString(), false);
    }
    EcbXiangChange();
    // Set after the change calls, so the stored full address has the last word over whatever they
    // put there.
    if (registered)
        ui->EdtLXDZ->setText(CardRowText(r, "BRLXDZ"));
}

// Step 6.
void ReportCardWindow::FillDatesFromRow(const DbResult& r)
{
    // 6. dates and times
    ui->dtpFBRQ->SetDate(OracleStrToDate(CardRowTrimmed(r, "FBRQ00")).date());
    ui->dtpZDRQ->SetDate(OracleStrToDate(CardRowTrimmed(r, "ZDRQ00")).date());
    ui->dtpZDSJ->SetTime(QTime::fromString(CardRowTrimmed(r, "ZDSJ00"), QStringLiteral("HH:mm:ss")));
    const QString filled = CardRowTrimmed(r, "TKSJ00");
    // A card without a fill time takes the current time of ServerNow.
    ui->dtpTKSJ->SetTime(filled.isEmpty() ? ServerNow().time() : QTime::fromString(filled, QStringLiteral("HH:mm:ss")));
    const QString died = CardRowTrimmed(r, "SWRQ00");
    if (!died.isEmpty())
        ui->DtpSWRQ->SetDate(OracleStrToDate(died).date());
    // setChecked emits no clicked signal, so the click method is called by hand, whichever way the
    // tick went.
    ui->ChbSWRQ->setChecked(!died.isEmpty());
    ChbSWRQClick();
}

// Step 7.
void ReportCardWindow::FillCaseClassFromRow(const DbResult& r, bool registered)
{
    // 7. case class
    if (m_new) {
        CaseClassText = CardRowText(r, "BLFL01");
        CaseCourseText = CardRowText(r, "BLFL02");
        if (registered) {
            // The lookup gives 0 for a text without a box, and then no box is ticked. The texts
            // above are kept either way, so Entry still returns them.
            if (const int box = CaseClassBoxOfText(CaseClassText))
                CheckBox(box)->setChecked(true);
            if (const int box = CaseCourseBoxOfText(CaseCourseText))
                CheckBox(box)->setChecked(true);
        }
    } else if (registered) {
        SelectItemQuietly(ui->EcbBLFL1, CardRowText(r, "BLFL01"));
        SelectItemQuietly(ui->EcbBLFL2, CardRowText(r, "BLFL02"));
    } else {
        // An unregistered card starts with the first class and the first course.
        SelectItemQuietly(ui->EcbBLFL1, ui->EcbBLFL1->itemText(0));
        SelectItemQuietly(ui->EcbBLFL2, ui->EcbBLFL2->itemText(0));
    }
}

// Steps 8 to 11: the report, the card number and kind.
void ReportCardWindow::FillReportFromRow(const DbResult& r, bool registered, bool byId)
{
    // 8. the reporting doctor
    const QString reporter = CardRowTrimmed(r, "TKYSXM");
    // The stored reporter comes first. A row marked 未登记 proposes the logged-in employee, and in
    // the remaining case the edit and its row are emptied so that no staff number of a previously
    // shown card lingers.
    if (!reporter.isEmpty())
        SetLookupRow(ui->EdtTKYS, reporter, CardRowTrimmed(r, "TKYS00"), 6);
    else if (CardRowTrimmed(r, "SFDJ00") == QStringLiteral("未登记"))
        SetLookupRow(ui->EdtTKYS, Login().CurEmpName, QString::number(Login().CurEmpNo), 6);
    else {
        ui->EdtTKYS->clear();
        ui->EdtTKYS->SelectedValues.clear();
    }
    // 9.
    ui->dtpTKRQ->SetDate(OracleStrToDate(CardRowTrimmed(r, "TKRQ01")).date());
    ui->EdtJBMC->setText(CardRowText(r, "JBMC00"));
    // The chosen row is renewed along with the text; otherwise it could still name the disease of
    // the card shown before.
    ui->EdtJBMC->SelectedValues = QStringList{CardRowTrimmed(r, "JBMC00")};
    {
        const QSignalBlocker quiet(ui->EcbYWXTZZ);
        // A registered value that the list does not know gives -1, so the box shows no choice and
        // not a wrong one.
        const qsizetype contact = registered ? ui->EcbYWXTZZ->Values.indexOf(CardRowTrimmed(r, "JCZCR0")) : 0;
        ui->EcbYWXTZZ->setCurrentIndex(int(contact));
    }
    ui->EdtBZ->setText(CardRowText(r, "BZ0000"));
    // 10. the card number
    const QString number = CardRowTrimmed(r, "KPBH00");
    ui->LbllKPBH->setText(number);
    // On a refresh the number edit follows the card and is hidden while the card has no number.
    // After a load by number it stays visible, and step 15 sets its text.
    if (!byId) {
        ui->InputEdit_KPBH->setText(number);
        ui->InputEdit_KPBH->setVisible(!number.isEmpty());
    }
    // 11. other diseases, corrected name, withdrawal, kind
    ui->EdtQTCRB0->setText(CardRowText(r, "QTCRB0"));
    ui->EdtDZJBMC->setText(CardRowText(r, "DZJBMC"));
    if (m_new && !byId && !CardRowTrimmed(r, "DZJBMC").isEmpty())
        ui->EdtDZJBMC->SelectedValues = {CardRowTrimmed(r, "DZJBMC"), QString(), QString(), QString()};
    ui->EdtTKYY00->setText(CardRowText(r, "TKYY00"));
    const QString kind = CardRowTrimmed(r, "KPLX00");
    if (!kind.isEmpty()) {
        if (m_new) {
            CardKindText = kind;
            // A kind that contains 订正报告 ticks the last kind box; another text that is not blank
            // ticks the first.
            CheckBox(kind.contains(QStringLiteral("订正报告")) ? kLastKindBox : kFirstKindBox)->setChecked(true);
        } else {
            SelectItemQuietly(ui->EcbKPLX, kind);
        }
    }
}

// Steps 12 and 13.
void ReportCardWindow::FillBoxesFromRow(const DbResult& r, bool registered, bool byId)
{
    // 12. the disease boxes; the loaded card's hepatitis-B attached card, if any.
    if (registered)
        AttachedCardLink = HepatitisAttachedCardLink(Db(), CardRowTrimmed(r, "DJID00"));
    // No null check here: boxes 1 to kLastFlagBox must exist in both layouts, and each needs a
    // column named by CardFlagName.
    for (int n = 1; n <= kLastFlagBox; ++n)
        m_boxes[size_t(n)]->setChecked(CardFlagTicked(CardRowText(r, CardFlagName(n).text().toLatin1().constData())));
    // 13. The birth-date change ticks "岁" for an unknown birth date; a stored actual age
    // keeps the unit it was saved with.
    if (m_new && !byId) {
        dtpCSRQChange();
        if (!ui->dtpCSRQ->Checked()) {
            const std::vector<int> units = CardGroupBoxes(CardBoxFrame::AgeUnit);
            // One ticked unit in the row is enough to restore the whole group from it. When the
            // row has none, the unit set by the birth-date change stays.
            bool stored = false;
            for (int box : units)
                stored = stored || CardFlagTicked(CardRowText(r, CardFlagName(box).text().toLatin1().constData()));
            if (stored)
                for (int box : units)
                    m_boxes[size_t(box)]->setChecked(
                        CardFlagTicked(CardRowText(r, CardFlagName(box).text().toLatin1().constData())));
        }
    }
}

void ReportCardWindow::FillNewCard()
{
    // A new card is a card of its own: the attached card of the card shown before is not
    // its link (its save would take that card's id).
    AttachedCardLink.clear();
    try {
        DbResult p = OpenPatientMaster(Db(), PatientId());
        // A patient without a master row ends the fill here, with just the attached card link
        // cleared.
        if (!p.next())
            return;
        {
            const QSignalBlocker quiet(ui->EcbHZXM);
            ui->EcbHZXM->clear();
            ui->EcbHZXM->addItem(CardRowText(p, "BRXM00"));
            ui->EcbHZXM->setCurrentIndex(0);
        }
        ui->EdtHEJZ->clear();
        ui->EdtKS->setText(Login().CurDeptName);
        ui->EdtSFZH->setText(CardRowText(p, "BRZJBH"));
        {
            const QSignalBlocker quiet(ui->EcbXB);
            ui->EcbXB->setCurrentIndex(ui->EcbXB->findText(CardRowTrimmed(p, "BRXB00"), Qt::MatchExactly));
        }
        const QString birth = CardRowTrimmed(p, "BRCSRQ");
        // The same two marks of an unknown birth date as when a stored row is loaded.
        const bool known = !birth.isEmpty() && birth != QLatin1String("18991231");
        ui->dtpCSRQ->SetDate(known ? OracleStrToDate(birth).date() : QDate(1899, 12, 31));
        ui->dtpCSRQ->SetChecked(known);
        // The age of a birth date; with none the age stays empty rather than counting from 1899.
        ui->EdtNL->setText(known ? QString::number(CardAgeYears(ui->dtpCSRQ->Date(), ServerNow().date())) : QString());
        ui->EdtGZDW->setText(CardRowText(p, "TYDWMC"));
        ui->EdtLXDH->setText(CardRowText(p, "BRLXDH"));
        if (m_new) {
            ui->EdtBGDW->setText(Login().HospitalName);
        } else {
            const QSignalBlocker quietOrigin(ui->EcbBRSY);
            const QSignalBlocker quietOccupation(ui->EcbZY);
            // The older layout takes the origin from BRDYFW of the master; the newer one reads the
            // same column into OriginText further down. A text missing from the list leaves no
            // choice.
            ui->EcbBRSY->setCurrentIndex(ui->EcbBRSY->findText(CardRowText(p, "BRDYFW"), Qt::MatchExactly));
            ui->EcbZY->setCurrentIndex(ui->EcbZY->findText(CardRowText(p, "BRZY00"), Qt::MatchExactly));
        }
        {
            // The patient master has no county: the county box takes the city.
            const QSignalBlocker a(ui->EcbSheng), b(ui->EcbShi), c(ui->EcbXian), d(ui->EcbXiang);
            ui->EcbSheng->setEditText(CardRowText(p, "BRSZSF"));
            ui->EcbShi->setEditText(CardRowText(p, "BRSZS0"));
            ui->EcbXian->setEditText(CardRowText(p, "BRSZS0"));
            ui->EcbXiang->setEditText(CardRowText(p, "BRSZZ0"));
        }
        ui->EdtLXDZ->clear();
        // One reading serves the dates and times below, so onset, diagnosis and report cannot fall
        // on different days when the fill runs over midnight.
        const QDateTime now = ServerNow();
        ui->dtpFBRQ->SetDate(now.date());
        ui->dtpZDRQ->SetDate(now.date());
        ui->dtpZDSJ->SetTime(now.time());
        ui->dtpTKSJ->SetTime(now.time());
        ui->ChbSWRQ->setChecked(false);
        // Called by hand, because setChecked emits no clicked signal.
        ChbSWRQClick();
        if (!m_new) {
            const QSignalBlocker a(ui->EcbBLFL1), b(ui->EcbBLFL2);
            ui->EcbBLFL1->setCurrentIndex(0);
            ui->EcbBLFL2->setCurrentIndex(0);
        }
        SetLookupRow(ui->EdtTKYS, Login().CurEmpName, QString::number(Login().CurEmpNo), 6);
        ui->dtpTKRQ->SetDate(now.date());
        ui->EdtJBMC->clear();
        ui->EdtJBMC->SelectedValues.clear();
        // Proposes the visit's reportable diagnosis. When there is none, the disease stays empty
        // as cleared above.
        const QString disease = ReportableDiagnosisName(Db(), m_new, VisitIdText(), PatientId());
        if (!disease.isEmpty()) {
            ui->EdtJBMC->setText(disease);
            ui->EdtJBMC->SelectedValues = QStringList{disease};
        }
        {
            const QSignalBlocker quiet(ui->EcbYWXTZZ);
            ui->EcbYWXTZZ->setCurrentIndex(0);
        }
        ui->EdtBZ->clear();
        // A new card has no number yet: Entry passes this label on as shownCardNo, and the number
        // lookup is hidden with it.
        ui->LbllKPBH->clear();
        ui->InputEdit_KPBH->clear();
        ui->InputEdit_KPBH->hide();
        ui->EdtQTCRB0->clear();
        ui->EdtDZJBMC->clear();
        ui->EdtTKYY00->clear();
        if (!m_new) {
            const QSignalBlocker quiet(ui->EcbKPLX);
            ui->EcbKPLX->setCurrentIndex(0);
        }
        // Some numbers have no box in a layout, hence the null test.
        for (int n = 1; n <= kLastBox; ++n)
            if (QCheckBox* b = m_boxes[size_t(n)])
                b->setChecked(false);
        // Must follow the loop above, which would otherwise clear the ticks made from these texts.
        if (m_new) {
            OriginText = CardRowText(p, "BRDYFW");
            OccupationText = CardRowText(p, "BRZY00");
            MapTextsToBoxes();
        }
        ui->EcbSZC->clear();
        ui->EcbMP->clear();
    } catch (const DbError&) {
        LoadFailed();
    }
}

// 0 is browse; the openers and buttons here pass 2 for input. The card controls are first switched
// together, then the exceptions are set one by one, so the order of the blocks matters.
void ReportCardWindow::SetEditState(int state)
{
    const bool browse = state == 0;
    ui->TBtnAdd->setEnabled(browse);
    ui->TBtnEdit->setEnabled(browse);
    ui->BtnEditFK->setEnabled(browse);
    ui->TBtnRefresh->setEnabled(browse);
    ui->TBtnExit->setEnabled(browse);
    ui->InputEdit_KPBH->setEnabled(browse);
    ui->TBtnSave->setEnabled(!browse);
    ui->TBtnCancel->setEnabled(!browse);
    CardEditState = state;

    for (QWidget* w : m_jbxxControls)
        w->setEnabled(!browse);
    if (browse) {
        // The age unit boxes are switched as a group of their own, beside the list of card
        // controls.
        for (QWidget* w : m_ageUnitControls)
            w->setEnabled(false);
    } else {
        // The department stays locked during input as well; this takes back what the loop above
        // enabled.
        ui->EdtKS->setEnabled(false);
        // The pointer is null where the layout has no such edit.
        if (ui->EdtCH)
            ui->EdtCH->setEnabled(false);
        if (!CardLoaded())
            return;
        ui->EcbHZXM->setEnabled(true);
        for (QWidget* w : m_ageUnitControls)
            w->setEnabled(true);
    }
    // The fields a user may not change show cream.
    const QColor open = QApplication::palette().color(QPalette::Base);
    for (QWidget* w : m_jbxxControls) {
        // Check boxes are left out, since the cream marks entry fields.
        if (qobject_cast<QCheckBox*>(w))
            continue;
        QWidget* field = w;
        // The date picker is a composite, so the colour has to go to its inner editor.
        if (auto* picker = qobject_cast<CardDatePicker*>(w))
            field = picker->Editor();
        QPalette p = field->palette();
        const QColor c = field->isEnabled() ? open : kLockedFieldColour;
        // Qt paints a disabled widget from the Disabled group and an enabled one from Active or
        // Inactive, so the colour goes into all three to show in whichever applies.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(group, QPalette::Base, c);
        field->setPalette(p);
    }
}

// ======================================================================================
// Toolbar

void ReportCardWindow::TBtnAddClick()
{
    // A further card can be started only from a loaded one; FillNewCard then replaces its values
    // on screen.
    if (!CardLoaded())
        return;
    FillNewCard();
    SetEditState(2);
}

// Opens the loaded card for input unless it has been confirmed. The mark is read from the loaded
// row, so it is as fresh as the last refresh.
void ReportCardWindow::TBtnEditClick()
{
    if (!CardLoaded())
        return;
    // Moves to the row before its value is read, since other code may have left the cursor
    // elsewhere.
    qryJBXX.first();
    if (qryJBXX.value(QStringLiteral("sfqr00")).toString().trimmed() == QLatin1String("Y")) {
        ShowWarning(QStringLiteral("报告已确认不能修改！"));
        return;
    }
    SetEditState(2);
}

void ReportCardWindow::TBtnCancelClick()
{
    if (FromRegistration()) {
        // FromRegistration returns a reference, so this resets the flag itself and later tests of
        // it take the ordinary path.
        FromRegistration() = false;
        close();
    }
    SetEditState(0);
    // Loads the card of LoadedCardNo again, which replaces what was typed.
    TBtnRefreshClick();
}

void ReportCardWindow::TBtnExitClick()
{
    close();
}

// Takes the object name that a check returned. An unknown name, or a control that is disabled or
// hidden in this layout, leaves the focus where it is.
void ReportCardWindow::FocusControl(const QString& name)
{
    if (name.isEmpty())
        return;
    if (auto* w = findChild<QWidget*>(name); w && w->isEnabled() && w->isVisibleTo(this))
        w->setFocus(Qt::OtherFocusReason);
}

// Checks, writes and reloads. The entry is a snapshot: the check and the save work on e, not on
// the controls, and what they change has to be carried back explicitly.
void ReportCardWindow::TBtnSaveClick()
{
    ReportCardEntry e = Entry();
    const CardCheck check = CheckReportCardForSave(Db(), e);
    // Runs before the result is tested, so corrections made by the check reach the screen even
    // when it refuses the card.
    TakeBack(e);
    if (!check.ok) {
        FocusControl(check.focus);
        return;
    }
    QString cardNo;
    const CardWrite written = SaveReportCard(Db(), e, cardNo);
    // Carries the card id left in the entry over to the next Entry call, so that both speak of the
    // same card.
    m_opening.CardId = e.cardId;
    switch (written) {
    case CardWrite::Saved:
        if (FromRegistration()) {
            FromRegistration() = false;
            close();
        }
        // Set before the refresh, which uses the number to find the card just written.
        LoadedCardNo = cardNo;
        SetEditState(0);
        TBtnRefreshClick();
        break;
    // The hepatitis-B attached card has to come first. The window stays in input state, and the
    // two calls run the box's own steps again.
    case CardWrite::NeedsAttachedCard:
        CheckBox7Click();
        HepatitisBoxTicked();
        break;
    // Other outcomes leave the entry open for input, with nothing reloaded.
    default:
        break;
    }
}

void ReportCardWindow::btnQRClick()
{
    if (!CardLoaded())
        return;
    // The confirmation mark and the operator come from the loaded row, not from the controls.
    qryJBXX.first();
    const QString confirmed = qryJBXX.value(QStringLiteral("sfqr00")).toString();
    const QString operatorNo = qryJBXX.value(QStringLiteral("czy000")).toString();
    ReportCardEntry e = Entry();
    int confirmer = 0;
    QString focus;
    bool ready = false;
    try {
        // Decides whether the card may be confirmed and gives back the confirmer, or the control
        // to focus. An error here ends the action before anything is taken back to the screen.
        ready = PrepareCardConfirmation(Db(), m_journal, e, confirmed, operatorNo, confirmer, focus);
    } catch (const DbError& ex) {
        ShowError(ex.text());
        return;
    }
    // As on saving, changes to the entry are shown before a refusal returns.
    TakeBack(e);
    if (!ready) {
        FocusControl(focus);
        return;
    }
    QString cardNo;
    const CardWrite written = WriteConfirmedCard(Db(), e, confirmer, cardNo);
    m_opening.CardId = e.cardId;
    // When the write did not succeed, the card number, the edit state and the loaded row stay as
    // they are.
    if (written != CardWrite::Saved)
        return;
    LoadedCardNo = cardNo;
    SetEditState(0);
    TBtnRefreshClick();
}

// ======================================================================================
// The entry

ReportCardEntry ReportCardWindow::Entry() const
{
    // Reads the controls and changes none, so it can be called at any time, as HasDiseaseChosen
    // does. Values without a control come from the opening, the loaded row and the attached card
    // link.
    ReportCardEntry e;
    e.newLayout = m_new;
    e.name = ui->EcbHZXM->currentText();
    e.nameIsFirstItem = NameIsFirstItem();
    e.parent = ui->EdtHEJZ->text();
    e.department = ui->EdtKS->text();
    e.identityNo = ui->EdtSFZH->text();
    e.sex = ui->EcbXB->currentText();
    e.birthKnown = ui->dtpCSRQ->Checked();
    e.birthDate = ui->dtpCSRQ->Date();
    e.age = ui->EdtNL->text();
    e.actualAge = ui->Edt_SZNL->text();
    e.workUnit = ui->EdtGZDW->text();
    e.phone = ui->EdtLXDH->text();
    // The newer layout answers from the texts kept beside its boxes, the older one from its combo
    // boxes. The edits read in the first branch belong to the newer layout.
    if (m_new) {
        e.origin = OriginText;
        e.occupation = OccupationText;
        e.caseClass = CaseClassText;
        e.caseCourse = CaseCourseText;
        e.cardKind = CardKindText;
        e.otherOccupation = ui->EdtQTZY->text();
        e.reportingUnit = ui->EdtBGDW->text();
        e.reportingUnitPhone = ui->EdtBGDWDH->text();
    } else {
        e.origin = ui->EcbBRSY->currentText();
        e.occupation = ui->EcbZY->currentText();
        e.caseClass = ui->EcbBLFL1->currentText();
        e.caseCourse = ui->EcbBLFL2->currentText();
        e.cardKind = ui->EcbKPLX->currentText();
    }
    e.province = ui->EcbSheng->currentText();
    e.city = ui->EcbShi->currentText();
    e.county = ui->EcbXian->currentText();
    e.township = ui->EcbXiang->currentText();
    e.village = ui->EcbSZC->text();
    e.houseNo = ui->EcbMP->text();
    e.fullAddress = ui->EdtLXDZ->text();
    e.onsetDate = ui->dtpFBRQ->Date();
    e.diagnosisDate = ui->dtpZDRQ->Date();
    e.diagnosisTime = ui->dtpZDSJ->Time();
    e.dead = ui->ChbSWRQ->isChecked();
    e.deathDate = ui->DtpSWRQ->Date();
    e.diseaseName = ui->EdtJBMC->text();
    e.closeContact = ui->EcbYWXTZZ->currentValue();
    e.otherDiseases = ui->EdtQTCRB0->text();
    e.correctedName = ui->EdtDZJBMC->text();
    e.withdrawReason = ui->EdtTKYY00->text();
    e.remark = ui->EdtBZ->text();
    // A number without a box in this layout counts as not ticked.
    for (int n = 1; n <= kLastBox; ++n)
        e.boxes[size_t(n)] = m_boxes[size_t(n)] && m_boxes[size_t(n)]->isChecked();
    e.reporter = ui->EdtTKYS->text();
    // Index 5 is where SetLookupRow puts the staff number. A shorter or empty row gives an empty
    // text, not an error.
    e.reporterStaffNo = ui->EdtTKYS->SelectedValues.value(5).trimmed();
    e.reportDate = ui->dtpTKRQ->Date();
    e.fillTime = ui->dtpTKSJ->Time();
    e.visitId = VisitIdText();
    e.cardId = m_opening.CardId;
    e.patientId = PatientId();
    e.shownCardNo = ui->LbllKPBH->text();
    if (CardLoaded()) {
        // Entry is const and first() moves the cursor, so it works on a copy of the result.
        DbResult row = qryJBXX;
        row.first();
        e.diagnosisId = row.value(QStringLiteral("ZDXXID")).toString().trimmed();
    }
    e.attachedCardLink = AttachedCardLink;
    return e;
}

// Returns to the window what a check or a confirmation may have changed in the entry: the course
// and occupation texts, both ages and the age unit. Other fields of the entry are not copied back.
void ReportCardWindow::TakeBack(const ReportCardEntry& e)
{
    if (m_new) {
        CaseCourseText = e.caseCourse;
        OccupationText = e.occupation;
    }
    if (ui->EdtNL->text() != e.age) {
        // The age is written quietly, so its handler does not take it for the user's typing.
        const QSignalBlocker quiet(ui->EdtNL);
        ui->EdtNL->setText(e.age);
    }
    if (ui->Edt_SZNL->text() != e.actualAge)
        ui->Edt_SZNL->setText(e.actualAge);
    // Touches a box only where it differs from the entry, so unchanged units raise no signal.
    for (int box : CardGroupBoxes(CardBoxFrame::AgeUnit))
        if (m_boxes[size_t(box)]->isChecked() != e.boxes[size_t(box)])
            m_boxes[size_t(box)]->setChecked(e.boxes[size_t(box)]);
}

bool ReportCardWindow::HasDiseaseChosen() const
{
    // The leading :: reaches the free function; without it the name would find this method.
    return ::HasDiseaseChosen(Entry());
}

bool ReportCardWindow::CheckOccupation()
{
    // Indexed by box number, hence the extra slot: index 0 stays unused. Numbers outside the
    // occupation range stay false, and so does a number without a box.
    std::vector<bool> ticked(kLastBox + 1, false);
    for (int n = kFirstOccupationBox; n <= kLastOccupationBox; ++n)
        ticked[size_t(n)] = m_boxes[size_t(n)] && m_boxes[size_t(n)]->isChecked();
    return CheckOccupationBoxes(ticked, ui->EdtQTZY ? ui->EdtQTZY->text() : QString(), OccupationText);
}

// ======================================================================================
// Entry rules

QString ReportCardWindow::PlaceCode(TExpandComboBox* box, bool blankIsNone) const
{
    // "-1" stands for no place throughout: an empty list, a blank text when blankIsNone is set, a
    // text not in the list, or an item without a code.
    if (box->count() == 0)
        return QStringLiteral("-1");
    if (blankIsNone && box->currentText().trimmed().isEmpty())
        return QStringLiteral("-1");
    // Searches by text, not by the current index, because the box is editable and the text may
    // have been typed or set apart from the index. A text equal to item 2 gives the code at index
    // 2 of Values.
    const int i = box->findText(box->currentText(), Qt::MatchExactly);
    if (i < 0)
        return QStringLiteral("-1");
    // Values runs parallel to the items; an index beyond its end gives an empty text, which the
    // next line turns into "-1".
    const QString code = box->Values.value(i);
    return code.isEmpty() ? QStringLiteral("-1") : code;
}
