/*
 * Turns what the doctor picks or types in the report card window into the values of the dependent
 * controls. A change of place refills the lists below it and ends in a rebuilt address; a change
 * of birth date sets the age fields, and in the older layout a typed age moves the birth date
 * back. Ticked boxes pull their heads, sub-types and single-choice neighbours along. The event
 * filter catches keys and focus changes of single edits and hands over to these handlers, while
 * the form's key handler moves the focus on Enter. Programmatic changes run with signals blocked
 * wherever they could start the same chain again.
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

// The report card window's answers to the doctor's choices: the places, the dates and ages,
// the disease boxes, and the keys.

void ReportCardWindow::FillPlaceList(TExpandComboBox* box, int level, const QString& parentCode, bool addBlank)
{
    // The top level has no parent, so its condition gets no bind value; the other levels bind the
    // parent's code.
    const QVariantList values = level == 1 ? QVariantList{} : QVariantList{NumberOrNull(parentCode)};
    FillExpandComboBox(box, "VM_BM_BRXXZD", PlaceListCondition(level), "MC0000", "XXZDID", 0, addBlank, values, &Db());
    // An empty list must show no choice, so the index is set to none explicitly.
    if (box->count() == 0)
        box->setCurrentIndex(-1);
}

// First step of a cascade: each step refills the next list from the code chosen above it, then
// calls the next handler itself. The refill is silent and the explicit call follows once, so the
// lower lists are not queried for half-filled states.
void ReportCardWindow::EcbShengChange()
{
    {
        const QSignalBlocker quiet(ui->EcbShi);
        FillPlaceList(ui->EcbShi, 2, PlaceCode(ui->EcbSheng, false), false);
    }
    EcbShiChange();
}

void ReportCardWindow::EcbShiChange()
{
    {
        const QSignalBlocker quiet(ui->EcbXian);
        // This list gets a blank first row, unlike the one above it. The flag given to PlaceCode
        // follows that: a box filled with a blank is read with blankIsNone true, as in
        // EcbXianChange, so change both together.
        FillPlaceList(ui->EcbXian, 3, PlaceCode(ui->EcbShi, false), true);
    }
    EcbXianChange();
}

void ReportCardWindow::EcbXianChange()
{
    {
        const QSignalBlocker quiet(ui->EcbXiang);
        FillPlaceList(ui->EcbXiang, 4, PlaceCode(ui->EcbXian, true), true);
    }
    EcbSZCChange();
}

void ReportCardWindow::EcbXiangChange()
{
    // No list hangs below this level, so only the address is rebuilt.
    EcbSZCChange();
}

void ReportCardWindow::EcbSZCChange()
{
    // The address is composed anew from all six parts on every call, so text typed directly into
    // EdtLXDZ is overwritten by the next change of place.
    ui->EdtLXDZ->setText(CardFullAddress(ui->EcbSheng->currentText(), ui->EcbShi->currentText(),
                                         ui->EcbXian->currentText(), ui->EcbXiang->currentText(), ui->EcbSZC->text(),
                                         ui->EcbMP->text()));
}

void ReportCardWindow::dtpCSRQChange()
{
    const bool known = ui->dtpCSRQ->Checked();
    if (!m_new)
        ui->Panel_SZNL->setVisible(!known);
    // Birth date and Edt_SZNL exclude each other: a ticked date empties that field and its three
    // unit boxes, while an unticked one clears the age in years and preselects unit box 73.
    if (known) {
        ui->Edt_SZNL->clear();
        for (int box : CardGroupBoxes(CardBoxFrame::AgeUnit))
            m_boxes[size_t(box)]->setChecked(false);
    } else {
        ui->EdtNL->clear();
        m_boxes[73]->setChecked(true);
        m_boxes[74]->setChecked(false);
        m_boxes[75]->setChecked(false);
    }
    if (NameIsFirstItem() && (m_new || known)) {
        // Blocked so that a calculated age is not reported as a typed one, which EdtNLChange would
        // turn back into a birth date.
        const QSignalBlocker quiet(ui->EdtNL);
        ui->EdtNL->setText(QString::number(CardAgeYears(ui->dtpCSRQ->Date(), ServerNow().date())));
    }
}

void ReportCardWindow::EdtNLChange()
{
    // Only an age being typed may move the birth date. The focus test keeps out text set by code,
    // such as the age dtpCSRQChange or a loaded card writes.
    if (m_new || !ui->EdtNL->hasFocus() || !NameIsFirstItem() || !ui->dtpCSRQ->Checked())
        return;
    bool ok = false;
    // Empty or unreadable text counts as age 0, so clearing the field moves the birth date as a
    // typed 0 would.
    int years = ui->EdtNL->text().trimmed().toInt(&ok);
    if (!ok)
        years = 0;
    ui->dtpCSRQ->SetDate(BirthDateOfTypedAge(ui->dtpCSRQ->Date(), ServerNow().date(), years));
}

void ReportCardWindow::EcbHZXMChange()
{
    if (!CardLoaded())
        return;
    qryJBXX.first();
    // A registered card keeps the values stored with it; only for other rows are the patient's
    // details copied from the loaded row.
    if (CardRowTrimmed(qryJBXX, "SFDJ00") == QStringLiteral("已登记"))
        return;
    try {
        ui->EdtHEJZ->clear();
        ui->EdtSFZH->setText(CardRowText(qryJBXX, "BRZJBH"));
        {
            const QSignalBlocker quiet(ui->EcbXB);
            // Without an exact match findText gives -1, which leaves the box with no choice rather
            // than the previous patient's.
            ui->EcbXB->setCurrentIndex(ui->EcbXB->findText(CardRowTrimmed(qryJBXX, "BRXB00"), Qt::MatchExactly));
        }
        ui->dtpCSRQ->SetDate(OracleStrToDate(CardRowTrimmed(qryJBXX, "BRCSRQ")).date());
        // Must follow SetDate, because the age and unit fields are worked out from the date the
        // picker holds now.
        dtpCSRQChange();
        ui->EdtGZDW->setText(CardRowText(qryJBXX, "TYDWMC"));
    } catch (const DbError& e) {
        ShowError(e.text());
    }
}

void ReportCardWindow::ChbSWRQClick()
{
    const bool dead = ui->ChbSWRQ->isChecked();
    ui->DtpSWRQ->setVisible(dead);
    // The picker and its inner editor have separate focus policies, so both are switched together.
    ui->DtpSWRQ->setFocusPolicy(dead ? Qt::StrongFocus : Qt::NoFocus);
    ui->DtpSWRQ->Editor()->setFocusPolicy(dead ? Qt::StrongFocus : Qt::NoFocus);
}

void ReportCardWindow::BoxToggled(int box, bool checked)
{
    // Sub-types tick their head; a head unticked takes its sub-types with it.
    // Read two ways: "Y" separates syphilis; only "N" lets box 39 take its sub-types along.
    const Yn syphilis = WsParams.YS_CRBDJSFQFLBMD;
    // For example, with Yes, unticking box 64 clears its sub-types and unticking 39 does not; with
    // No it is the other way round. Any other value clears neither.
    const bool separateSyphilis = syphilis == Yn::Yes;
    if (box == 7) {
        CheckBox7Click();
    } else if (const int head = SubTypeHead(box, separateSyphilis)) {
        // Works upwards only on ticking: unticking a sub-type leaves its head ticked.
        if (checked && !m_boxes[size_t(head)]->isChecked())
            m_boxes[size_t(head)]->setChecked(true);
    }
    if (!checked) {
        const bool headRule = (box == 64) ? separateSyphilis : (box == 39) ? syphilis == Yn::No : true;
        if (headRule)
            for (int sub : SubTypesOfHead(box))
                m_boxes[size_t(sub)]->setChecked(false);
    }
    // The age units choose one.
    if (checked && box >= 73 && box <= 75)
        for (int other : {73, 74, 75})
            if (other != box)
                m_boxes[size_t(other)]->setChecked(false);
    // The older layout ends here, as do the disease and age boxes of both layouts.
    if (!m_new || box < kFirstKindBox)
        return;
    // The newer layout's single-choice groups and the texts they keep.
    const auto untickOthers = [this](int first, int last, int keep) {
        for (int b = first; b <= last; ++b)
            if (b != keep)
                m_boxes[size_t(b)]->setChecked(false);
    };
    // The first two groups are told apart by upper bound alone, so the origin boxes must be
    // numbered after the kind boxes. Unticking a kind box leaves CardKindText as it was.
    if (box <= kLastKindBox) {
        if (checked) {
            CardKindText = NewChoiceValue(box);
            untickOthers(kFirstKindBox, kLastKindBox, box);
        }
    } else if (box <= kLastOriginBox) {
        if (checked) {
            // The others are unticked before the text is stored. Unticking a box of this group
            // clears OriginText, so in the reverse order that clearing could wipe the new choice.
            // The two groups below keep the same order.
            untickOthers(kFirstOriginBox, kLastOriginBox, box);
            OriginText = NewChoiceValue(box);
        } else {
            OriginText.clear();
        }
    } else if (box >= kFirstCaseClassBox && box <= kLastCaseClassBox) {
        if (checked) {
            untickOthers(kFirstCaseClassBox, kLastCaseClassBox, box);
            CaseClassText = NewChoiceValue(box);
        } else {
            CaseClassText.clear();
        }
    } else if (box == kAcuteBox || box == kChronicBox) {
        if (checked) {
            // Unticks the whole number range between the two constants, so no unrelated box may be
            // numbered between them.
            untickOthers(kAcuteBox, kChronicBox, box);
            CaseCourseText = NewChoiceValue(box);
        } else {
            CaseCourseText.clear();
        }
    }
}

void ReportCardWindow::CheckBox7Click()
{
    // 乙型 ticks the hepatitis head like the other sub-types.
    if (m_boxes[7]->isChecked() && !m_boxes[5]->isChecked())
        m_boxes[5]->setChecked(true);
}

void ReportCardWindow::MapTextsToBoxes()
{
    // A text that matches no box is dropped, so OriginText does not name a choice the window
    // cannot show.
    if (const int box = OriginBoxOfText(OriginText))
        m_boxes[size_t(box)]->setChecked(true);
    else
        OriginText.clear();
    QString other;
    // Box 0 means no match and leaves OccupationText untouched. The remainder returned in other is
    // used only for the free-text occupation box.
    if (const int box = OccupationBoxOfText(OccupationText, other)) {
        if (box == kOtherOccupationBox)
            ui->EdtQTZY->setText(other);
        m_boxes[size_t(box)]->setChecked(true);
    }
}

void ReportCardWindow::ShowOtherDiseaseLookup()
{
    // The lookup is laid exactly over EdtQTCRB0. Geometry is relative to the parent, so both edits
    // need the same parent widget.
    ui->edtJBMC_QTCRB->setGeometry(ui->EdtQTCRB0->geometry());
    ui->edtJBMC_QTCRB->clear();
    // A pick left from an earlier use would otherwise be appended when the lookup is left.
    ui->edtJBMC_QTCRB->SelectedValues.clear();
    ui->edtJBMC_QTCRB->show();
    ui->edtJBMC_QTCRB->raise();
    ui->edtJBMC_QTCRB->setFocus(Qt::OtherFocusReason);
    ui->edtJBMC_QTCRB->setCursorPosition(int(ui->edtJBMC_QTCRB->text().size()));
}

void ReportCardWindow::edtJBMC_QTCRBExit()
{
    // Hiding the lookup or moving the focus can report its leaving again; once it is hidden there
    // is nothing more to hand over.
    if (!ui->edtJBMC_QTCRB->isVisible())
        return;
    try {
        // The notice does not decide anything here: the pick is appended afterwards even if the
        // query fails.
        ShowDuplicateCardNotice(Db(), PatientId(), ui->edtJBMC_QTCRB->text(), ui->dtpZDRQ->Date());
    } catch (const DbError& e) {
        ShowError(e.text());
    }
    // Only a picked row is taken over; text typed without a pick is discarded. With "A" in the
    // field, the space key makes it "A " and picking "B" gives "A B".
    if (!ui->edtJBMC_QTCRB->SelectedValues.isEmpty())
        ui->EdtQTCRB0->setText(ui->EdtQTCRB0->text() + ui->edtJBMC_QTCRB->SelectedValues.first());
    ui->edtJBMC_QTCRB->clear();
    ui->edtJBMC_QTCRB->SelectedValues.clear();
    ui->edtJBMC_QTCRB->hide();
    ui->EdtQTCRB0->setFocus(Qt::OtherFocusReason);
    ui->EdtQTCRB0->setCursorPosition(int(ui->EdtQTCRB0->text().size()));
}

void ReportCardWindow::EdtJBMCExit()
{
    if (m_new)
        return;
    try {
        ShowDuplicateCardNotice(Db(), PatientId(), ui->EdtJBMC->text(), ui->dtpZDRQ->Date());
    } catch (const DbError& e) {
        ShowError(e.text());
    }
}

// ======================================================================================
// Keys

namespace {

// A key press that types one character (a digit, a letter, a point, Escape); the keys that
// only move or edit in the field give none.
bool typedCharacter(const QKeyEvent& k)
{
    const QString t = k.text();
    // Shortcuts such as Ctrl+C can carry a one-character text too, so they are ruled out by their
    // modifiers.
    if (t.size() != 1 || (k.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // Backspace and Tab also carry a character, but not a printable one. Escape is not printable
    // either and has to be named.
    return t.at(0).isPrint() || k.key() == Qt::Key_Escape;
}

}  // namespace

bool ReportCardWindow::FormKeyDown(QKeyEvent* e)
{
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    QWidget* focus = QApplication::focusWidget();
    // These controls answer Enter themselves.
    for (QWidget* own : std::initializer_list<QWidget*>{ui->InputEdit_KPBH, ui->edtJBMC_QTCRB, ui->EdtSFZH, ui->EdtNL,
                                                        ui->Edt_SZNL, ui->dtpCSRQ->Editor()})
        if (focus == own)
            return false;
    // Check boxes are QAbstractButtons as well, so Enter does not move on from them.
    if (!focus || qobject_cast<QAbstractButton*>(focus))
        return false;
    focusNextChild();
    return true;
}

bool ReportCardWindow::eventFilter(QObject* watched, QEvent* e)
{
    // The type is tested first because the cast is valid only for key events.
    const bool enter = e->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return ||
                                                         static_cast<QKeyEvent*>(e)->key() == Qt::Key_Enter);
    if (watched == ui->InputEdit_KPBH) {
        // A plain edit until a space asks for the visit's cards.
        if (e->type() == QEvent::FocusIn)
            ui->InputEdit_KPBH->ActAsEdit = true;
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (enter) {
                // value(3) yields an empty text when nothing, or too short a row, was picked, and
                // then no card is loaded.
                const QString id = ui->InputEdit_KPBH->SelectedValues.value(3).trimmed();
                if (!id.isEmpty())
                    LoadCardById(id);
                ui->InputEdit_KPBH->ActAsEdit = true;
                return true;
            }
            if (k->key() == Qt::Key_Space) {
                // Leaving edit mode before the space is passed on lets the control treat it as a
                // request for its list.
                ui->InputEdit_KPBH->ActAsEdit = false;
                return false;
            }
            // All other keys are swallowed, so the card number cannot be changed by typing.
            return true;
        }
    } else if (watched == ui->EdtNL && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (enter) {
            bool ok = false;
            const int age = ui->EdtNL->text().trimmed().toInt(&ok);
            // 150 still passes and 151 is refused. Empty or non-numeric text is not stopped and
            // the focus moves on.
            if (ok && age > 150) {
                ShowWarning(QStringLiteral("患者年龄有误,请重新输入！"));
                ui->EdtNL->setFocus(Qt::OtherFocusReason);
            } else {
                focusNextChild();
            }
            return true;
        }
        // Only typed characters are filtered; the keys that move or edit (arrows, Home,
        // End, Delete, Backspace, Tab, Shift+Tab) are no characters and reach the edit.
        if (!typedCharacter(*k))
            return false;
        // Returning true swallows the key, so only digits arrive. Escape counts as typed here and
        // is swallowed, whereas Edt_SZNL lets it through.
        return !k->text().at(0).isDigit();
    } else if (watched == ui->Edt_SZNL && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // dtpCSRQChange keeps this field empty while the date is ticked, so in the newer layout
        // any key here only warns and moves on.
        if (m_new && ui->dtpCSRQ->Checked()) {
            ShowWarning(QStringLiteral("已填写出生日期，无需填写实足年龄！"));
            ui->EdtGZDW->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (enter) {
            ui->EdtGZDW->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (!typedCharacter(*k) || k->key() == Qt::Key_Escape)
            return false;
        const QChar c = k->text().at(0);
        return !(c.isDigit() || c == u'.');
    } else if (watched == ui->dtpCSRQ->Editor() && enter) {
        const bool known = ui->dtpCSRQ->Checked();
        if (!m_new) {
            // Edt_SZNL can be filled only when the date is unknown and its panel is showing;
            // otherwise Enter goes to the age in years.
            if (known || !ui->Panel_SZNL->isVisible())
                ui->EdtNL->setFocus(Qt::OtherFocusReason);
            else
                ui->Edt_SZNL->setFocus(Qt::OtherFocusReason);
        } else if (!known && ui->Panel_SZNL->isVisible()) {
            ui->Edt_SZNL->setFocus(Qt::OtherFocusReason);
        }
        return true;
    } else if (watched == ui->EdtSFZH && enter) {
        if (!IdentityNumberLengthValid(ui->EdtSFZH->text())) {
            ShowWarning(QStringLiteral("身份证不合法"));
            ui->EdtSFZH->setFocus(Qt::OtherFocusReason);
        } else {
            focusNextChild();
        }
        return true;
    } else if (watched == ui->EdtQTCRB0 && e->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
        if (!ui->EdtQTCRB0->text().trimmed().isEmpty())
            ui->EdtQTCRB0->setText(ui->EdtQTCRB0->text() + u' ');
        ShowOtherDiseaseLookup();
        return true;
    } else if (watched == ui->edtJBMC_QTCRB) {
        // While the hint window is open, Enter belongs to it for choosing a row. Once it is
        // closed, moving the focus raises the FocusOut that runs edtJBMC_QTCRBExit.
        if (enter && !ui->edtJBMC_QTCRB->hintWindow()->isVisible()) {
            ui->EdtQTCRB0->setFocus(Qt::OtherFocusReason);
            return true;
        }
        // A popup taking the focus is not a departure; treating it as one would close the lookup
        // while its list opens.
        if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            edtJBMC_QTCRBExit();
    } else if (watched == ui->EdtJBMC && e->type() == QEvent::FocusOut &&
               static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
        EdtJBMCExit();
    }
    // Focus events handled above also arrive here, so the edits still do their own focus
    // processing.
    return TfrmRootModel::eventFilter(watched, e);
}
