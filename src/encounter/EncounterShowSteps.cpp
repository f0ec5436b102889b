/*
 * Prepares the encounter window for its show through a table of numbered steps, and splits a
 * health server address into host and port. Each step is a lambda without captures that gets the
 * window and its Ui; it reads WsParams, the login or the database and writes window state, page
 * settings or controls. Later steps build on what earlier ones stored, so the table's order
 * matters: step 9 reads the flag of step 5, steps 32 and 34 read the pharmacies of step 4, and
 * steps 52 and 62 revise sheets decided in step 47. The page settings are only filled here; no
 * step hands them to the pages.
 */
#include "encounter/EncounterShowSteps.h"
#include "login/ProgramSettings.h"
#include "common/EncounterState.h"
#include "common/StartupRoutines.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "login/LoginIni.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core_ui/WindowRegistry.h"
#include "encounter/DeskChecks.h"
#include "encounter/EncounterLookups.h"
#include "encounter/StatusTimer.h"
#include "encounter/TfrmYS_CFLR.h"
#include "encounter/TfrmYS_CFLRUi.h"
#include "outside/CardReading.h"
#include "outside/MagneticCard.h"
#include "outside/OutsideLibraries.h"
#include "prescription/HerbalNarcoticRules.h"
#include "widgets/CardInputControls.h"
#include "widgets/InputControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPointer>
#include <QTabWidget>

namespace {

using C = EncounterCommand;

void ShowButton(TfrmYS_CFLR& w, C c, bool visible)
{
    // A command without a button in this window is passed over, so steps may name it regardless.
    if (QAbstractButton* b = w.Button(c))
        b->setVisible(visible);
}

// The switches of step 23 that make the address panel's frame taller.
bool HistorySpecialDiseases()
{
    // Only the first character counts: "Y" and "Y;1" both switch it on, a lower case "y" does not.
    return WsParams.YS_SFXSLSTSBZ.left(1) == QStringLiteral("Y");
}
bool PublicHealthRegistration()
{
    return WsParams.PublicHealthRegistration;
}
bool AnyUnderAddress()
{
    return HistorySpecialDiseases() || PublicHealthRegistration();
}

// Step 24 and 25 end alike: the address panel one line high and shown.
void AddressPanelOneLine(TfrmYS_CFLR::Ui& ui)
{
    ui.PanelDZXX->setFixedHeight(30);
    ui.PanelDZXX->setVisible(true);
    for (QWidget* c : std::initializer_list<QWidget*>{ui.LblZDFF, ui.ChLBZDFF, ui.LblZLFA, ui.ChLBZLFA})
        c->hide();
    // Panel8 holds more than the address line when one of the switches of step 23 is on, hence 91
    // instead of 64. This replaces the 85 that step 23 set, so it has to run after that step.
    ui.Panel8->setFixedHeight(AnyUnderAddress() ? 91 : 64);
}

// Step 56: the default entry of a level of the place dictionary, queued (its answer comes
// when it is first looked at).
DbResult QueryAddressDefault(TfrmYS_CFLR& w, int level)
{
    // Should a level have several default entries, the order by XXZDID decides, because
    // AddressDefault reads only the first row.
    return w.Session().exec({QStringLiteral("select MC0000, XXZDID from BM_BRXXZD where ZDLB00=? and SFMRZ0='0'"
                                            " order by XXZDID"),
                             {level}});
}

// Step 56: that entry into its edit.
void AddressDefault(DbResult q, int level, QLineEdit* edit, QString* id)
{
    // A found entry fills both the text and, where the caller keeps one, the id. Level 4 passes a
    // null id because the window stores none for it.
    if (q.next()) {
        edit->setText(q.value(0).toString());
        if (id)
            *id = q.value(1).toString();
        return;
    }
    // Without a default entry only level 1 gets a fixed text, and not in the hospital tested here;
    // the other levels are emptied. The id becomes "0" in each of these cases, so an id from an
    // earlier show does not stay behind.
    if (level == 1)
        edit->setText(Login().HospitalID == QStringLiteral("619281") ? QString() : QStringLiteral("Tarnholm省"));
    else
        edit->clear();
    if (id)
        *id = QStringLiteral("0");
}

}  // namespace

// A static member of the window, so that the steps reach the parts it hands its show.
const std::vector<ShowStep> TfrmYS_CFLR::s_showSteps = {
    {1, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { LoadModule8Z01Right(w.Session()); }},
    {2, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().diagnosisClassButton = WsParams.YS_ZDFLANSFKJ; }},
    // The prescription pages clear their old-state lines when they take the settings.
    {3, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.State().FCurDrugFiled = QStringLiteral("N"); }},
    {4, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.State().FExcludedPharmacies = WsParams.PharmacyDepartments; }},
    {5, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.State().BloodRequestEnabled = WsParams.BloodRequestShown; }},
    {6,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         w.State().DefaultDecoctionMethodRaw = WsParams.DefaultDecoctionSetting;
         // The setting may carry a one-character flag behind a semicolon: "abc;Yx" gives the
         // method "abc" and the flag "Y", while "abc" alone gives the method "abc" and the flag
         // "N". Only the first semicolon splits, and with nothing behind it the flag is empty, not
         // "N".
         const int semi = w.State().DefaultDecoctionMethodRaw.indexOf(u';');
         if (semi < 0) {
             w.State().DefaultDecoctionMethod = w.State().DefaultDecoctionMethodRaw;
             w.State().DefaultDecoctionMethodFlag = QStringLiteral("N");
         } else {
             w.State().DefaultDecoctionMethod = w.State().DefaultDecoctionMethodRaw.left(semi);
             w.State().DefaultDecoctionMethodFlag = w.State().DefaultDecoctionMethodRaw.mid(semi + 1, 1);
         }
     }},
    {7,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         EncounterLookups lookups(w.Session(), w.Visit());
         const auto kinds = lookups.LoadAppointmentKinds();
         w.PageSettings().appointmentKindNames = kinds.names;
         w.PageSettings().appointmentKindCodes = kinds.codes;
         w.State().FLabSpecialtyList.clear();
     }},
    {8, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().oldStatePanels = WsParams.OldStatePanels; }},
    {9, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { ShowButton(w, C::btnXKSQD, w.State().BloodRequestEnabled); }},
    {10, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().labSpecialtyTree = WsParams.LabSpecialtyTree; }},
    {11, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().decoctionWaterPanel = WsParams.YS_SFXSJSL; }},
    {12, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().screen800 = w.ScreenWidth() == 800; }},
    {13, [](TfrmYS_CFLR&, TfrmYS_CFLR::Ui& ui) { ui.BtnMXB->setVisible(WsParams.YS_MXBDJ == ChronicRegistration::Button); }},
    {14,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         EncounterWindowState& st = w.State();
         // Resets what an earlier show may have left: neither special-disease question counts as
         // asked, the question about reusing a registration is open again, and no transferred or
         // pending registration is carried over.
         st.FLabSpecialDiseaseAsked = false;
         st.FExamSpecialDiseaseAsked = false;
         st.FAskReuseRegistration = true;
         st.FTransferGhh.clear();
         st.FPendingGhid = DbId::none();
         st.FPendingGhh.clear();
     }},
    {15, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().dailyDoseItem = WsParams.YS_ZYMRFYCSMRFS ? 1 : 0; }},
    {16,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         // The comparison is exact, so only an upper case "Y" in the ini entry turns printing
         // after save on.
         w.State().IniPrintAfterSave =
             ReadLoginIniString(QStringLiteral("other"), QStringLiteral("BCCFZJDY"), QStringLiteral("N")) == QLatin1String("Y");
     }},
    // The simple layout of the record page.
    {17,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         EncounterPageSettings& p = w.PageSettings();
         // Simple mode needs both settings on, and so do the exam and treatment radios below;
         // either one off is enough to keep the ordinary layout.
         p.simpleMode = WsParams.YS_SFXSJJMS && WsParams.YH_YS_JJMS;
         p.recordToolbar = !p.simpleMode;
         p.examTreatmentRadios = WsParams.YS_JCSSZLLRFL && WsParams.YH_YS_JCZLFL;
     }},
    {18,
     [](TfrmYS_CFLR&, TfrmYS_CFLR::Ui&) {
         if (WsParams.YS_SFSYDTPASSXT == YesNoM::Yes)
             DrugReviewDtywzx(0, 0, QString());
     }},
    {19,
     [](TfrmYS_CFLR&, TfrmYS_CFLR::Ui&) {
         // Steps 18 and 19 test the same setting for different values, so at most one of them
         // calls the library. In this mode the call with 0 goes first, followed by the one that
         // carries the card number.
         if (WsParams.YS_SFSYDTPASSXT != YesNoM::M)
             return;
         DrugReviewDtywzx(0, 0, QString());
         DrugReviewDtywzx(768, 0, Login().CurCardNo);
         DrugReviewDtywzx(3, 0, QString());
     }},
    {20, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().itemPickerHintWide = WsParams.YS_KDSFXSBZ; }},
    {21,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         QStringList& hidden = w.PageSettings().otherGridHiddenColumns;
         // Yes hides the same columns as M and MC0000 in addition. Every other value hides only
         // ZSDYMC and TSBSMC, which the first two modes leave visible. The list is assigned whole,
         // so nothing from an earlier show remains in it.
         if (WsParams.YS_QYXMZSBS == YesNoM::Yes)
             hidden = {QStringLiteral("JZBZ00"), QStringLiteral("DCBZ00"), QStringLiteral("XMZT00"),
                       QStringLiteral("YJFZH0"), QStringLiteral("MC0000")};
         else if (WsParams.YS_QYXMZSBS == YesNoM::M)
             hidden = {QStringLiteral("JZBZ00"), QStringLiteral("DCBZ00"), QStringLiteral("XMZT00"),
                       QStringLiteral("YJFZH0")};
         else
             hidden = {QStringLiteral("ZSDYMC"), QStringLiteral("TSBSMC")};
     }},
    {22, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().prescriptionColumnsResizable = WsParams.YS_CFJMSFKTD; }},
    {23,
     [](TfrmYS_CFLR&, TfrmYS_CFLR::Ui& ui) {
         // All three start hidden, so a repeated show does not keep panels of a switch that has
         // since gone off. Panel61 is shown for either switch, its two companions each for their
         // own.
         ui.PnlLSTSBZ->hide();
         ui.Panel61->hide();
         ui.PnlJWXX->hide();
         ui.Panel8->setFixedHeight(85);
         if (HistorySpecialDiseases()) {
             ui.Panel61->show();
             ui.PnlLSTSBZ->show();
         }
         if (PublicHealthRegistration()) {
             ui.Panel61->show();
             ui.PnlJWXX->show();
         }
     }},
    {24,
     [](TfrmYS_CFLR&, TfrmYS_CFLR::Ui& ui) {
         // Steps 24, 25 and 26 each act on one value of the same setting, so a single show runs at
         // most one of them past its first test.
         if (WsParams.YS_YSSFBJDZDXX != YesNoM::Yes)
             return;
         ui.CheckBOtherMessage->setChecked(false);
         AddressPanelOneLine(ui);
     }},
    {25,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui& ui) {
         if (WsParams.YS_YSSFBJDZDXX != YesNoM::M)
             return;
         ui.CheckBOtherMessage->hide();
         // In mode M the doctor types the whole address into one wide edit, which is why the
         // region, province and city controls are hidden below. The phone is moved once the edit
         // has its new width.
         ui.EdtBRDZ0->setReadOnly(false);
         ui.EdtBRDZ0->setFixedWidth(400);
         w.PlacePhoneAfterAddress();
         AddressPanelOneLine(ui);
         for (QWidget* c : std::initializer_list<QWidget*>{ui.RadioGQY, ui.Label80, ui.edBRDZSF, ui.Label83, ui.edBRDZS0})
             c->hide();
     }},
    {26,
     [](TfrmYS_CFLR&, TfrmYS_CFLR::Ui& ui) {
         if (WsParams.YS_YSSFBJDZDXX != YesNoM::No)
             return;
         ui.PanelDZXX->hide();
         // With the address panel hidden Panel8 shrinks further: 58 when a switch of step 23 needs
         // room, otherwise 34.
         ui.Panel8->setFixedHeight(AnyUnderAddress() ? 58 : 34);
     }},
    {27, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().recordFontSize = WsParams.YS_BLFONTSIZE; }},
    {28, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().readOnlyColour = WsParams.YS_READONLYCOLOR; }},
    {29, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().decoctionFields = WsParams.YS_ZYSFDJ; }},
    {30,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui& ui) {
         // Every page becomes read-only and the commands take their browse state, so the window
         // opens without an edit under way.
         w.m_rules->SetPageReadOnly(true, PageTag::All);
         w.m_rules->SetButtonState(OperMode::Browse);
         // These two go off after SetButtonState, so that they end disabled whatever the browse
         // mode gave them.
         w.SetCommandEnabled(C::TBtnPrev, false);
         w.SetCommandEnabled(C::TBtnLast, false);
         w.SetRecordImeNames();
         w.ClearPatientHeader();
         SetCardInputControls(w.Button(C::TBtnReadICK), ui.EdtKh, QApplication::palette().color(QPalette::ToolTipBase),
                              HasPatientICCardTypes(), GetMagCardMode());
     }},
    // Steps 31 to 35 fill the pages' own lists (lab specialties, pharmacies, tongue and
    // pulse) from the state the steps above set; the pages do it when they take the
    // settings. The window keeps the first pharmacy of each prescription list, the one a
    // sheet goes back to.
    {32,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         EncounterWindowState& st = w.State();
         // The excluded pharmacies were stored by step 4, which must have run before this. A
         // department id that is not a number is passed on as 0, since toLongLong then returns 0.
         st.FDefaultWesternPharmacy =
             FirstPharmacyName(w.Session(), PharmacyList::Western, st.FDeptId.toLongLong(), st.FExcludedPharmacies);
         st.FDefaultHerbalPharmacy =
             FirstPharmacyName(w.Session(), PharmacyList::Herbal, st.FDeptId.toLongLong(), st.FExcludedPharmacies);
     }},
    {34,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         EncounterWindowState& st = w.State();
         st.FDefaultNarcoticPharmacy =
             FirstPharmacyName(w.Session(), PharmacyList::Narcotic, st.FDeptId.toLongLong(), st.FExcludedPharmacies);
     }},
    {36, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().requestFormButton = WsParams.YS_YSXMSQD; }},
    {37,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         ShowButton(w, C::btnLISJYJGCK, WsParams.YS_YBBRBGH == YesNoM::Yes || WsParams.YS_YBBRBGH == YesNoM::M);
     }},
    {38,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         if (!WsParams.YS_BRJZYMSXYSGHQK)
             w.m_status->Stop();
         else
             w.m_status->Start();
     }},
    {39, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.ShowTodayCounts(); }},
    {40,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui& ui) {
         // The active tag is set directly because ShowSheet does nothing for a hidden record
         // sheet. In that case FollowSheetInView takes over below, so that the tag does not go on
         // naming a sheet nobody can see.
         w.m_pages.SetActiveTag(PageTag::Record);
         w.ShowSheet(PageTag::Record);
         if (!w.SheetVisible(PageTag::Record))
             w.FollowSheetInView();
         // Pages are reset before the focus is placed, so whatever a reset does to the focus is
         // settled by the lines below.
         w.m_pages.ResetPage(PageTag::All);
         // isVisibleTo asks whether the edit would be visible once the window is, so the test also
         // holds while the window itself is still hidden. The card edit comes second and therefore
         // wins the focus when both qualify; a read-only card edit leaves it where it is.
         if (ui.EditGHH->isVisibleTo(&w))
             ui.EditGHH->setFocus(Qt::OtherFocusReason);
         if (!ui.EdtKh->isReadOnly())
             ui.EdtKh->setFocus(Qt::OtherFocusReason);
     }},
    {41, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().recordToolbar = WsParams.MZYS_XSBLZTXX; }},
    {42,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         const YesNoM mode = WsParams.MZYS_ZLDSFXSSM_MODE;
         // Mode M turns the panel on by itself, even when the other setting is off, and is the
         // only one that asks for font size 12; otherwise the size passed is 0.
         w.PageSettings().requestNotePanel = WsParams.MZYS_ZLDSFXSSM == Yn::Yes || mode == YesNoM::M;
         w.PageSettings().requestNoteFontSize = mode == YesNoM::M ? 12 : 0;
     }},
    {43, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.SetCommandEnabled(C::TBtnHz, w.MainActionEnabled(QStringLiteral("YS_P_BRHZCL"))); }},
    // The notice of one customer hospital is its configuration; none is built in.
    {44, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.State().FInsuranceNotice.clear(); }},
    {45,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         auto q = w.Session().exec({QStringLiteral("select 1 from XT_YHCS00 where NAME00='YS_zdjz00' and VALUE0='0' and YGBH00=?"),
                            {Login().CurEmpNo}});
         // The option is on by default: only a row with the value '0' for this employee switches
         // it off, and a missing row leaves it on.
         WsParams.YS_zdjz00 = !q.next();
     }},
    {46, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.SetStatusPanel(10, WsParams.DefaultGhlbMc); }},
    {47,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         // Combined entry rules out the separate exam, other and older lab sheets. Without it '1'
         // selects Exam and '0' selects Other, and any other character selects neither. For
         // example '1' with YS_JYXMLRFS off and no combining gives Exam and Lab, but not Other or
         // LabLN.
         const bool combined = WsParams.YS_JYXMLRFS_HB == LabPanel::Combined;
         w.DecideSheet(PageTag::Exam, WsParams.MZYS_JCXMLRFS == '1' && !combined);
         w.DecideSheet(PageTag::Other, WsParams.MZYS_JCXMLRFS == '0' && !combined);
         w.DecideSheet(PageTag::Lab, !WsParams.YS_JYXMLRFS && !combined);
         w.DecideSheet(PageTag::LabLN, WsParams.YS_JYXMLRFS);
     }},
    {48,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         // Combined entry uses the LabLN sheet for more than lab work, so its caption changes with
         // it. Both captions keep the same shortcut digit.
         const bool combined = WsParams.YS_JYXMLRFS_HB == LabPanel::Combined;
         w.PageSettings().combinedEntry = combined;
         w.SetSheetCaption(PageTag::LabLN, combined ? QStringLiteral("诊 疗(&5)") : QStringLiteral("检 验(&5)"));
     }},
    {49,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         // The column goes away only when all three conditions hold: the newer lab entry,
         // YS_JYDGZXKS, and no combined panel. With the first two on, Combined therefore still
         // gives true.
         w.PageSettings().labExecDeptColumn = !(WsParams.YS_JYXMLRFS && WsParams.YS_JYDGZXKS &&
                                                WsParams.YS_JYXMLRFS_HB != LabPanel::Combined);
     }},
    {50, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().printButtonsEnabled = WsParams.YS_MZCFSFTD == PrescriptionPrinting::AtOnce; }},
    {51, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().labQuantity = WsParams.YS_JYXMSRSL; }},
    {52,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         if (!WsParams.YS_JYDGZXKS)
             return;
         EncounterLookups lookups(w.Session(), w.Visit());
         w.State().FLabDepartmentId = lookups.GetLabDepartmentId();
         // The newer lab entry needs a lab department, and -1 means none was found. The doctor is
         // warned and the older lab sheet takes the place of the newer one, reversing the decision
         // of step 47, so this step must come later.
         if (WsParams.YS_JYXMLRFS && w.State().FLabDepartmentId == -1) {
             ShowWarning(QStringLiteral("由于没有设置检验科这个科室，所以不能采用新的检验录入方式！"));
             w.DecideSheet(PageTag::Lab, true);
             w.DecideSheet(PageTag::LabLN, false);
         }
     }},
    {53, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().infectiousControls = WsParams.YS_SFQYCRBGKGN; }},
    {54,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         DeskChecks checks(w.Session(), w.Visit(), MessageBoxes());
         // This step only ever hides the button; a passed check leaves its visibility as it was.
         if (!checks.CheckScheduleForCardRead())
             ShowButton(w, C::TBtnReadICK, false);
     }},
    {55,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         // "0" is the off value of these settings, and any other text counts as a limit. The
         // narcotic total follows both western limits and has one of its own: with "0", "0" and
         // "7" the western total stays writable and the narcotic one becomes read-only.
         const bool byDays = WsParams.YS_CFXZZDTS != QStringLiteral("0");
         const bool special = WsParams.YS_TSBZBRZDTS != QStringLiteral("0");
         w.PageSettings().totalReadOnlyWestern = byDays || special;
         w.PageSettings().totalReadOnlyNarcotic = byDays || special || WsParams.YS_DMCFXZZDTS != QStringLiteral("0");
     }},
    {56,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui& ui) {
         EncounterWindowState& st = w.State();
         // The four levels' defaults go to the server in one round trip.
         DbResult levels[4];
         {
             // The block ends the pipeline before the first answer is read below, so all four
             // queries are queued before any of them is waited for.
             DbSession::Pipeline together(w.Session());
             for (int level = 1; level <= 4; ++level)
                 levels[level - 1] = QueryAddressDefault(w, level);
         }
         AddressDefault(levels[0], 1, ui.edBRDZSF, &st.FProvinceId);
         AddressDefault(levels[1], 2, ui.edBRDZS0, &st.FCityId);
         AddressDefault(levels[2], 3, ui.edBRDZZ0, &st.FCountyId);
         AddressDefault(levels[3], 4, ui.edBRDZC0, nullptr);
     }},
    {57, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().labEmergency = WsParams.YS_JYKDSFXSJZ; }},
    {58,
     [](TfrmYS_CFLR&, TfrmYS_CFLR::Ui& ui) {
         const bool on = WsParams.YS_SFQYSGXT;
         ui.BtnYGCF->setVisible(on);
         ui.BtnYGCF->setEnabled(on);
     }},
    {59,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         // Without a configured group the step leaves ViewOnlyDoctor as it is instead of clearing
         // it.
         if (!WsParams.YS_KJYGQXZB)
             return;
         // A member of the viewing-only group within the membership's dates and times.
         auto q = w.Session().exec(
             {QStringLiteral("select YGBH00 from XT_YHZB00 where ZBDM00=?"
                            " and to_char(localtimestamp,'YYYYMMDD')::bpchar>=KSRQ00"
                            " and to_char(localtimestamp,'YYYYMMDDHH24:MI:SS')>=KSRQ00||KSSJ00"
                            " and ((JSRQ00>=to_char(localtimestamp,'YYYYMMDD')::bpchar"
                            "       and JSRQ00||JSSJ00>=to_char(localtimestamp,'YYYYMMDDHH24:MI:SS')) or JSRQ00 is null)"
                            " and YGBH00=?"),
             {WsParams.YS_KJYGQXZB.text(), NumberOrNull(w.State().FDoctorId)}});
         // The dates are compared as text, which works because year, month, day and time stand in
         // falling order with fixed widths: 2024050308:00:00 sorts before 2024050317:30:00. A null
         // end date means an open-ended membership. The time is the database's, not the
         // workstation's.
         Login().ViewOnlyDoctor = q.next();
     }},
    {60, [](TfrmYS_CFLR&, TfrmYS_CFLR::Ui& ui) { ui.BitnNLXG->setVisible(WsParams.YS_BRNLXG); }},
    {61,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui& ui) {
         if (!WsParams.YS_CFLR_QTXXMRDG)
             return;
         ui.CheckBOtherMessage->setChecked(true);
         // setChecked emits no clicked signal, so the window's click routine is called by hand.
         // The box may have been unchecked in step 24, which is why this stands after it.
         w.CheckBOtherMessageClick();
     }},
    {62,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         if (!WsParams.YS_SFPBJYJM)
             return;
         // Both lab sheets go, whichever of them step 47 or step 52 had chosen, so this has to
         // follow those steps.
         w.DecideSheet(PageTag::Lab, false);
         w.DecideSheet(PageTag::LabLN, false);
     }},
    {63,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         // The ICD window lives as long as the program; it comes with the diagnosis pages.
         static QPointer<QWidget> icd;
         // A QPointer turns null when its widget is destroyed, so the window is created again
         // after that, but never twice while one is alive. An unregistered class is passed over
         // without a message.
         if (WsParams.DiagnosisNameInput != DiagnosisInput::Picker || icd || !IsWindowClassRegistered(QStringLiteral("TfrmICDBM")))
             return;
         try {
             // No parent is given, so closing the encounter window does not destroy the ICD window
             // with it.
             icd = CreateRegisteredWindow(QStringLiteral("TfrmICDBM"), nullptr);
         } catch (const std::exception&) {
             // A failed creation is reported and the show goes on with the next step; icd stays
             // null, so a later show tries again.
             ShowMsgBox(QStringLiteral("false"), IMessageBoxes::Plain);
         }
         (void)w;
     }},
    {64,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         QString caption;
         if (WsParams.HealthNetOn)
             caption = QStringLiteral("健康信息");
         else if (Program().DBHospitalID < QStringLiteral("A"))
             caption = QStringLiteral("退  出(&X)");
         else
             caption = QStringLiteral("预约登记");
         w.SetCommandCaption(C::TBtnExit, caption);
     }},
    {65, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.State().FAllowedCfKinds = AllowedPrescriptionKinds(w.Session(), QString::number(Login().CurEmpNo)); }},
    {66, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().decoctionPickerHerbalView = Program().DBHospitalID >= QStringLiteral("A"); }},
    {67,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         w.PageSettings().resultMenuCaption = WsParams.UltrasoundReportCaption
                                                  ? QStringLiteral("超声图文报告")
                                                  : QStringLiteral("检验检查报告查询");
     }},
    {68,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui& ui) {
         w.PageSettings().catalogueColumns = WsParams.RuralCatalogueColumns;
         // Cleared first, because the entries would otherwise be added again on each show. The
         // blank first entry is the one selected, meaning that no record type has been chosen yet.
         ui.EcombJWXXDJ->clear();
         ui.EcombJWXXDJ->addItems({QString(), QStringLiteral("高血压档案"), QStringLiteral("糖尿病档案"),
                                  QStringLiteral("脑血管档案"), QStringLiteral("冠心病档案"), QStringLiteral("恶性肿瘤档案"),
                                  QStringLiteral("慢阻肺病档案"), QStringLiteral("重性精神疾病档案")});
         ui.EcombJWXXDJ->setCurrentIndex(0);
     }},
    {69,
     [](TfrmYS_CFLR&, TfrmYS_CFLR::Ui& ui) {
         // The patient box's menu is the in-clinic appointment's (PopupMenuOSZJYY).
         ui.EditBRXX->setContextMenuPolicy(!WsParams.InClinicAppointmentOn ? Qt::NoContextMenu
                                                                                       : Qt::CustomContextMenu);
     }},
    {70,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         // The command is only switched on here; with both settings off it keeps the state that
         // SetButtonState gave it in step 30.
         if (WsParams.MZHS_SFQYYYGHXT == YesNoM::Yes || WsParams.HealthRecordAddress)
             w.SetCommandEnabled(C::TbtnYYGH, true);
     }},
    {71, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().otherGridSpecialHistory = WsParams.YS_JCXMSFXSTSBS; }},
    {72,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         // Starts as reachable, so with the health network off the flag stays "1" and no
         // connection is tried.
         w.State().FHealthNetReachable = QStringLiteral("1");
         if (!WsParams.HealthNetOn)
             return;
         // An unset address is taken from the first part of the other setting, so "a;b" gives "a".
         // It is written back to WsParams and is therefore already there at the next show.
         if (!WsParams.YS_JCJYJGDZ)
             WsParams.YS_JCJYJGDZ = WsParams.YS_JKXXDZ_NEW.section(u';', 0, 0);
         const HealthServerAddress server = HealthServerOf(WsParams.YS_JCJYJGDZ.text());
         if (!StatusTimer::PingHost(server.host, server.port))
             w.State().FHealthNetReachable = QStringLiteral("0");
     }},
    {73, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().otherGridUnitWidth = Login().HospitalName.contains(QStringLiteral("老年")) ? 90 : 50; }},
    {74,
     [](TfrmYS_CFLR&, TfrmYS_CFLR::Ui& ui) {
         // The button needs the setting and a department whose name contains either of the two
         // characters; one of them is enough.
         ui.BtnFYJK->setVisible(WsParams.MaternalChildOn &&
                               (Login().CurDeptName.contains(QStringLiteral("妇")) || Login().CurDeptName.contains(QStringLiteral("产"))));
     }},
    {75, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().selfPayColumn = WsParams.YS_YZLRSFDYBFSFS; }},
    {76,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         const bool newer = WsParams.YS_JCXMSFXZLR;
         w.DecideSheet(PageTag::ExamLN, newer);
         // Only the newer exam entry renames the Other sheet; otherwise its caption is left
         // untouched.
         if (newer)
             w.SetSheetCaption(PageTag::Other, QStringLiteral("手术治疗等(&6)"));
     }},
    {77,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         // With "0" the settings keep the width they already have. Other text is converted by
         // toInt, which gives 0 when it is not a number.
         if (WsParams.YS_LNJCXMLRFLKD != QStringLiteral("0"))
             w.PageSettings().examLNPanelWidth = WsParams.YS_LNJCXMLRFLKD.toInt();
     }},
    // Step 78 sets column widths of the first-visit diagnosis grid the record page holds
    // as designed.
    {79,
     [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) {
         // Only Yes among the three values makes the remark read-only; M counts like No here.
         w.PageSettings().diagnosisRemarkWritable =
             WsParams.YS_ZDBZSRSFXSBW == YesNoM::No || WsParams.YS_ZDBZSRSFXSBW == YesNoM::M;
     }},
    {80, [](TfrmYS_CFLR& w, TfrmYS_CFLR::Ui&) { w.PageSettings().diagnosisSideColumns = WsParams.YS_SFXSBWFW; }},
};

const std::vector<ShowStep>& EncounterShowSteps()
{
    // The table is returned by reference and filled during static initialisation, so it must not
    // be asked for from another static initialiser, which could run earlier.
    return TfrmYS_CFLR::s_showSteps;
}

// Cuts the address down from both ends: scheme first, then path, then port, and what remains is
// the host. A scheme other than these two is not recognised.
HealthServerAddress HealthServerOf(const QString& address)
{
    HealthServerAddress s;
    QString rest = address.trimmed();
    // The prefix lengths are 8 and 7 characters. Only the first scheme sets a port, 443; the
    // second and a bare host keep the port HealthServerAddress starts with.
    if (rest.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) {
        rest = rest.mid(8);
        s.port = 443;
    } else if (rest.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)) {
        rest = rest.mid(7);
    }
    // The path goes before the colon is looked for, so a colon in the path cannot be taken for a
    // port: "host:8443/a:b" becomes "host:8443".
    rest = rest.section(u'/', 0, 0);
    const int colon = rest.indexOf(u':');
    if (colon >= 0) {
        bool ok = false;
        const int port = rest.mid(colon + 1).toInt(&ok);
        // A port outside 1 to 65535, or one that is no number, is ignored and the port set before
        // stays. The text from the colon on is cut off either way, so "host:70000" still gives
        // "host".
        if (ok && port > 0 && port < 65536)
            s.port = quint16(port);
        rest = rest.left(colon);
    }
    s.host = rest;
    return s;
}
