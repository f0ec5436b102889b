/*
 * Builds and drives the boxes that show a patient and take the number, category, card and dates to
 * search by. BuildMedTechPatientPanel creates the widgets and returns a small object of pointers
 * to them; the widgets belong to the panel widget and through it to the parent, so copies of the
 * object work on the same boxes. The other methods use those pointers unchecked except for the bed
 * box, so the object has to come from the builder first. Start sets the first state, and Fill and
 * Clear then change the patient shown.
 */
#include "medtech/MedTechPatientPanel.h"
#include "db/DbError.h"
#include "db/SqlRoutines.h"
#include "outside/CardReading.h"
#include "outside/MagneticCard.h"
#include "widgets/CardInputControls.h"

#include <QApplication>
#include <QPalette>

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

// The returned function passes on only the patient id; the card number, the employee and the face
// number that the read also fills are dropped.
TMedTechCardReader MedTechCardReader()
{
    return [](QString& patientId) {
        QString cardNo, faceNo;
        int emp = 0;
        return ReadICCard(QStringLiteral("1"), cardNo, emp, patientId, faceNo);
    };
}

// Read-only stops typing but not setText, which is how Fill writes these boxes.
QLineEdit* MedTechReadOnlyEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

QDateEdit* MedTechDateEdit(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    d->setCalendarPopup(true);
    return d;
}

MedTechPatientPanel BuildMedTechPatientPanel(QWidget* parent, bool withBed)
{
    MedTechPatientPanel p;
    auto* header = new QWidget(parent);
    p.Panel = header;
    auto* grid = new QGridLayout(header);
    p.UMEdtZYHGHH = new QLineEdit(header);
    p.UMEdtZYHGHH->setObjectName(QStringLiteral("UMEdtZYHGHH"));
    p.CmbBoxBrlb = new QComboBox(header);
    p.CmbBoxBrlb->setObjectName(QStringLiteral("CmbBoxBrlb"));
    // The order is relied on elsewhere: index 0 is read as outpatient and 1 as inpatient.
    p.CmbBoxBrlb->addItems({QStringLiteral("门诊"), QStringLiteral("住院")});
    p.EdtKH = new QLineEdit(header);
    p.EdtKH->setObjectName(QStringLiteral("EdtKH"));
    p.DTPFrom = MedTechDateEdit(header, "DTPFrom");
    p.DTPEnd = MedTechDateEdit(header, "DTPEnd");
    p.Edtxm = MedTechReadOnlyEdit(header, "Edtxm");
    p.Edtxb = MedTechReadOnlyEdit(header, "Edtxb");
    p.UMEdtCsrq = MedTechReadOnlyEdit(header, "UMEdtCsrq");
    // Without the bed EdtCh stays null, which is why Clear and Fill test it.
    if (withBed)
        p.EdtCh = MedTechReadOnlyEdit(header, "EdtCh");
    p.EdtKb = MedTechReadOnlyEdit(header, "EdtKb");
    p.EdtFb = MedTechReadOnlyEdit(header, "EdtFb");
    p.ECmbBoxZhye = new QComboBox(header);
    p.ECmbBoxZhye->setObjectName(QStringLiteral("ECmbBoxZhye"));
    int col = 0;
    // Each call uses two grid columns, one for the label and one for the box, and moves the shared
    // col on. The five pairs of the first row fill columns 0 to 9.
    auto put = [&](const QString& label, QWidget* w, int row) {
        grid->addWidget(new QLabel(label, header), row, col++);
        grid->addWidget(w, row, col++);
    };
    put(QStringLiteral("门诊/住院号"), p.UMEdtZYHGHH, 0);
    put(QStringLiteral("类别"), p.CmbBoxBrlb, 0);
    put(QStringLiteral("卡号"), p.EdtKH, 0);
    put(QStringLiteral("开单日期"), p.DTPFrom, 0);
    put(QStringLiteral("至"), p.DTPEnd, 0);
    // Back to the left edge; otherwise the second row would start at column 10.
    col = 0;
    put(QStringLiteral("姓名"), p.Edtxm, 1);
    put(QStringLiteral("性别"), p.Edtxb, 1);
    put(QStringLiteral("年龄"), p.UMEdtCsrq, 1);
    if (withBed)
        put(QStringLiteral("床号"), p.EdtCh, 1);
    put(QStringLiteral("科别"), p.EdtKb, 1);
    put(QStringLiteral("费别"), p.EdtFb, 1);
    put(QStringLiteral("账户"), p.ECmbBoxZhye, 1);
    return p;
}

QString MedTechPatientPanel::Number() const
{
    return UMEdtZYHGHH->text().trimmed();
}

void MedTechPatientPanel::FocusNumber()
{
    UMEdtZYHGHH->setFocus();
}

int MedTechPatientPanel::CategoryIndex() const
{
    return CmbBoxBrlb->currentIndex();
}

// Setting the index in code does not emit the combo's activated signal, so a handler of that
// signal sees only the user's choices.
void MedTechPatientPanel::SetCategoryIndex(int index)
{
    CmbBoxBrlb->setCurrentIndex(index);
}

// Eight digits with the year first sort as text in the order of the dates.
QString MedTechPatientPanel::FromDay() const
{
    return DTPFrom->date().toString(QStringLiteral("yyyyMMdd"));
}

QString MedTechPatientPanel::ToDay() const
{
    return DTPEnd->date().toString(QStringLiteral("yyyyMMdd"));
}

void MedTechPatientPanel::Start(QToolButton* readCard)
{
    StartMedTechPatientBoxes(readCard, EdtKH, DTPFrom, DTPEnd, CmbBoxBrlb);
}

// Empties what describes the patient and leaves the number, category, card and date boxes alone,
// so it can run while a number is being typed.
void MedTechPatientPanel::Clear()
{
    for (QLineEdit* e : {Edtxm, Edtxb, UMEdtCsrq, EdtCh, EdtKb, EdtFb})
        if (e)
            e->clear();
    ECmbBoxZhye->clear();
}

void MedTechPatientPanel::Fill(const MedTechPatient& p, bool bothBalances, bool selectCategory, bool ownFeeClass)
{
    // setText does not emit textEdited, so filling the number does not set off a handler meant for
    // typing.
    UMEdtZYHGHH->setText(p.Number);
    Edtxm->setText(p.Name);
    Edtxb->setText(p.Sex);
    UMEdtCsrq->setText(p.Age);
    if (EdtCh)
        EdtCh->setText(p.Bed);
    EdtKb->setText(p.Dept);
    EdtFb->setText(ownFeeClass ? p.FeeClassName : p.InsuranceClassName);
    ECmbBoxZhye->clear();
    const QString mz = QStringLiteral("门诊") + p.OutpatientBalance;
    const QString zy = QStringLiteral("住院") + p.InpatientBalance;
    // With both balances the outpatient account is entry 0 and the inpatient one entry 1. Without
    // selectCategory the outpatient entry stays current, because a combo selects the first item
    // added to an empty list. With one balance, any category other than "1" shows the outpatient
    // account.
    if (bothBalances) {
        ECmbBoxZhye->addItems({mz, zy});
        if (selectCategory)
            ECmbBoxZhye->setCurrentIndex(p.Category == QLatin1String("1") ? 1 : 0);
    } else {
        ECmbBoxZhye->addItem(p.Category == QLatin1String("1") ? zy : mz);
    }
}

void StartMedTechPatientBoxes(QToolButton* readCard, QLineEdit* cardNo, QDateEdit* from, QDateEdit* to,
                              QComboBox* category)
{
    try {
        // The card edit takes what the hospital's magnetic card kinds allow (a swipe, typing,
        // or nothing: then it is read-only and filled by the reader).
        SetCardInputControls(readCard, cardNo, QApplication::palette().color(QPalette::ToolTipBase),
                             HasPatientICCardTypes(), GetMagCardMode());
    } catch (const DbError&) {
        // Without the card types the button stays as designed.
    }
    // One reading of the clock serves both boxes, so the range cannot be torn at midnight. It
    // covers eight days with both ends: on the 14th it runs from the 7th to the 14th.
    const QDate today = ServerNow().date();
    from->setDate(today.addDays(-7));
    to->setDate(today);
    category->setCurrentIndex(0);
}
