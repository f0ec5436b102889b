/*
 * Runs two small modal dialogs over a patient's master row: one for birth date, age and sex, one
 * for body weight. Each is given the patient id first, fills its fields from the database when it
 * shows, and closes with accept only after the write has gone through. In the age dialog the birth
 * date is the value that is stored; years and months are a second view of it, and m_reacting keeps
 * the two from rewriting each other. Key filters on the input fields make Enter walk through them
 * to the confirm button.
 */
#include "registration/PatientInfoDialogs.h"
#include "registration/PatientMasterRows.h"

#include "common/IdentityNumber.h"
#include "common/PatientAge.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// A patient id that is no number finds no row (it is never put into the statement).
QVariant pidKey(const QString& patientId)
{
    // " 123 " gives 123, while "" and "12a" give a null QVariant. The weight window uses the
    // result only as a gate; the reads and writes are handed the id text and convert it
    // themselves.
    bool ok = false;
    const qlonglong id = patientId.trimmed().toLongLong(&ok);
    return ok ? QVariant(id) : QVariant();
}

// An age field that is empty or no number counts as 0, so clearing the months while years holds
// "5" is worked out as 5 years and 0 months.
int pidNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QPushButton* pidButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so Enter in a field could click one. Here Enter
    // has to stay free for moving the focus.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// ---- 病人年龄修改 ------------------------------------------------------------------------------

TfrmYs_BRNLXG::TfrmYs_BRNLXG(DbSession& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYs_BRNLXG"));
    setWindowTitle(QStringLiteral("病人年龄修改"));
    setModal(true);
    edBRCSRQ = new QDateEdit(this);
    edBRCSRQ->setObjectName(QStringLiteral("edBRCSRQ"));
    edBRCSRQ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edBRCSRQ->setCalendarPopup(true);
    edBRCSRQ->setMinimumDate(QDate(1800, 1, 1));
    edBRLL00_2 = new QLineEdit(QStringLiteral("0"), this);
    edBRLL00_2->setObjectName(QStringLiteral("edBRLL00_2"));
    edBRYY00_2 = new QLineEdit(QStringLiteral("0"), this);
    edBRYY00_2->setObjectName(QStringLiteral("edBRYY00_2"));
    cbbBRXB00 = new QComboBox(this);
    cbbBRXB00->setObjectName(QStringLiteral("cbbBRXB00"));
    cbbBRXB00->addItems({QStringLiteral("男"), QStringLiteral("女")});
    BtnConfirm = pidButton("BtnConfirm", QStringLiteral("确定(&Q)"), this);
    BtnExit = pidButton("BtnExit", QStringLiteral("退出(&X)"), this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("出生日期:"), this), 0, 0);
    grid->addWidget(edBRCSRQ, 0, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("年龄:"), this), 1, 0);
    grid->addWidget(edBRLL00_2, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("岁"), this), 1, 2);
    grid->addWidget(edBRYY00_2, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("月"), this), 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("性别:"), this), 2, 0);
    grid->addWidget(cbbBRXB00, 2, 1, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnExit);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);

    // The date picker is left out, so its keys keep their normal handling; the filter below serves
    // these three fields only.
    for (QWidget* w :
         {static_cast<QWidget*>(edBRLL00_2), static_cast<QWidget*>(edBRYY00_2), static_cast<QWidget*>(cbbBRXB00)})
        w->installEventFilter(this);
    // While the code itself sets the date, m_reacting is true and the age fields are left alone.
    connect(edBRCSRQ, &QDateEdit::dateChanged, this, [this] {
        if (!m_reacting)
            birthChanged();
    });
    // Only what the doctor types moves the birth date (textEdited), never the edits' own
    // filling from a birth date.
    connect(edBRLL00_2, &QLineEdit::textEdited, this, [this] { ageTyped(); });
    connect(edBRYY00_2, &QLineEdit::textEdited, this, [this] { ageTyped(); });
    connect(BtnConfirm, &QPushButton::clicked, this, &TfrmYs_BRNLXG::BtnConfirmClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmYs_BRNLXG::SetPatientId(const QString& patientId)
{
    m_patientId = patientId.trimmed();
}

void TfrmYs_BRNLXG::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for example when the window is restored.
    // Reading again then would throw away what was typed but not yet confirmed.
    if (!e->spontaneous())
        FormShow();
}

// A failed read ends here with the fields untouched. A patient without a row is not an error: the
// name stays empty, the empty sex matches no item (index -1), and the date falls back to Today().
void TfrmYs_BRNLXG::FormShow()
{
    PatientBirthAndSex p;
    try {
        p = ReadPatientBirthAndSex(m_db, m_patientId);
    } catch (const DbError& e) {
        ShowWarning(e.text());
        return;
    }
    setWindowTitle(QStringLiteral("病人年龄修改(") + p.name + u')');
    // Holds back the dateChanged handler, so the age is worked out once, by the call below.
    m_reacting = true;
    cbbBRXB00->setCurrentIndex(cbbBRXB00->findText(p.sex));
    edBRCSRQ->setDate(p.birth.isValid() ? p.birth : Today());
    m_reacting = false;
    // Called directly because setDate emits no signal when the date is the one already shown; the
    // age fields would then keep their old text.
    birthChanged();
}

// setText does not emit textEdited, so filling the two fields does not come back through ageTyped.
void TfrmYs_BRNLXG::birthChanged()
{
    const PatientAge age = AgeFromBirthDate(edBRCSRQ->date(), Today());
    edBRLL00_2->setText(QString::number(age.years));
    edBRYY00_2->setText(QString::number(age.months));
}

// Takes the date now shown together with both age fields and works out a new birth date. When none
// comes out, the date stays as it is and the typing goes on.
void TfrmYs_BRNLXG::ageTyped()
{
    const QDate birth =
        BirthDateFromAge(edBRCSRQ->date(), pidNumber(edBRLL00_2->text()), pidNumber(edBRYY00_2->text()), Today());
    if (!birth.isValid())
        return;
    // Without the flag, birthChanged would rewrite the very field the doctor is typing in.
    m_reacting = true;
    edBRCSRQ->setDate(birth);
    m_reacting = false;
}

// Returning true swallows the key, returning false lets the field handle it. Enter goes from years
// to months to sex to the confirm button.
bool TfrmYs_BRNLXG::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == cbbBRXB00) {
        if (enter) {
            BtnConfirm->setFocus();
            return true;
        }
        // The list drops at any key; no character is typed into the sex.
        if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
            cbbBRXB00->showPopup();
            return true;
        }
        return false;
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return QDialog::eventFilter(watched, e);
    if (enter) {
        if (edit == edBRLL00_2)
            edBRYY00_2->setFocus();
        else
            cbbBRXB00->setFocus();
        return true;
    }
    // The key's text, not its code, is tested, so digits from the main row and from the number pad
    // are treated alike.
    const QString t = key->text();
    if (t.isEmpty() || !t.at(0).isPrint())
        return false;  // Backspace, Escape, the arrows
    if (!t.at(0).isDigit())
        return true;
    // A digit typed over a selection replaces text, so a check that adds it to the present text
    // would judge the wrong number.
    if (!edit->hasSelectedText()) {
        const QString refusal = AgeDigitRefusal(edit->text(), t.at(0), edit == edBRYY00_2);
        if (!refusal.isEmpty()) {
            ShowMsgBox(refusal, IMessageBoxes::Information);
            return true;
        }
    }
    return false;
}

// A refusal or a failed write leaves the dialog open with the input kept. On a refusal, focusDate
// tells which field to go back to: the date when true, otherwise the sex.
void TfrmYs_BRNLXG::BtnConfirmClick()
{
    bool focusDate = false;
    const QString refusal = AgeConfirmRefusal(edBRCSRQ->date(), Today(), cbbBRXB00->currentText(), &focusDate);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        if (focusDate)
            edBRCSRQ->setFocus();
        else
            cbbBRXB00->setFocus();
        return;
    }
    // The call commits by itself, so the success message and accept come after the data is stored.
    try {
        WritePatientBirthAndSex(m_db, m_patientId, edBRCSRQ->date(), cbbBRXB00->currentText());
    } catch (const DbError& e) {
        ShowWarning(QStringLiteral("修改病人年龄失败！") + e.text());
        return;
    }
    ShowWarning(QStringLiteral("修改病人年龄成功!"));
    accept();
}

// ---- 病人体重登记 ----------------------------------------------------------------------------

TfrmYS_BRTZDJ::TfrmYS_BRTZDJ(DbSession& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYS_BRTZDJ"));
    setWindowTitle(QStringLiteral("病人体重登记"));
    setModal(true);
    edBRXM00 = new QLineEdit(this);
    edBRXM00->setObjectName(QStringLiteral("edBRXM00"));
    edBRXM00->setReadOnly(true);
    edBRTZ00 = new QLineEdit(this);
    edBRTZ00->setObjectName(QStringLiteral("edBRTZ00"));
    BtnConfirm = pidButton("BtnConfirm", QStringLiteral("确定(&Q)"), this);
    BtnCancel = pidButton("BtnCancel", QStringLiteral("取消(&X)"), this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("姓名:"), this), 0, 0);
    grid->addWidget(edBRXM00, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("体重:"), this), 1, 0);
    grid->addWidget(edBRTZ00, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("kg"), this), 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
    for (QWidget* w : {static_cast<QWidget*>(edBRXM00), static_cast<QWidget*>(edBRTZ00)})
        w->installEventFilter(this);
    connect(BtnConfirm, &QPushButton::clicked, this, &TfrmYS_BRTZDJ::BtnConfirmClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmYS_BRTZDJ::SetPatientId(const QString& patientId)
{
    m_patientId = patientId.trimmed();
}

void TfrmYS_BRTZDJ::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TfrmYS_BRTZDJ::FormShow()
{
    // Without a usable id the read is skipped and only the focus is set. A patient without a row
    // likewise leaves both fields as they are.
    const QVariant key = pidKey(m_patientId);
    if (!key.isNull()) {
        try {
            if (const auto p = ReadPatientWeight(m_db, m_patientId)) {
                edBRXM00->setText(p->name);
                edBRTZ00->setText(p->weight);
            }
        } catch (const DbError& e) {
            ShowWarning(e.text());
        }
    }
    edBRTZ00->setFocus();
}

// Enter and Down lead from name to weight to the confirm button. The key is consumed, so neither
// the field nor the dialog acts on it as well.
bool TfrmYS_BRTZDJ::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
            if (watched == edBRXM00)
                edBRTZ00->setFocus();
            else if (watched == edBRTZ00)
                BtnConfirm->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmYS_BRTZDJ::BtnConfirmClick()
{
    // Without a usable id, confirming does nothing: no message appears and the window stays open.
    const QVariant key = pidKey(m_patientId);
    if (key.isNull())
        return;
    // The weight goes into the row as a number or not at all.
    const QString weight = edBRTZ00->text().trimmed();
    // The conversion is only a test. What gets stored is the trimmed text, so "65.50" is written
    // as "65.50" and not as 65.5.
    bool ok = false;
    weight.toDouble(&ok);
    if (!ok) {
        ShowWarning(QStringLiteral("保存失败！"));
        reject();
        return;
    }
    // Unlike in the age dialog, a failed write closes this window with reject, and the message
    // leaves out the database text.
    try {
        WritePatientWeight(m_db, m_patientId, weight);
    } catch (const DbError&) {
        ShowWarning(QStringLiteral("保存失败！"));
        reject();
        return;
    }
    // Set only after the write succeeded, so a rejected dialog never hands its opener an unsaved
    // weight.
    m_weight = weight;
    accept();
}
