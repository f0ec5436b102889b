#include "public_health/ReportCardControls.h"
#include "core/DateFormats.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QSignalBlocker>

TCardDatePicker::TCardDatePicker(Kind kind, bool showCheckbox, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    if (showCheckbox) {
        CheckBox = new QCheckBox(this);
        CheckBox->setObjectName(QStringLiteral("CheckBox"));
        row->addWidget(CheckBox);
        connect(CheckBox, &QCheckBox::clicked, this, &TCardDatePicker::Changed);
    }
    Edit = new QDateTimeEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    if (kind == DateKind) {
        Edit->setDisplayFormat(ShortDateFormat.isEmpty() ? QStringLiteral("yyyy.MM.dd") : ShortDateFormat);
        Edit->setCalendarPopup(true);
        Edit->setMinimumDate(QDate(1800, 1, 1));
        Edit->setDate(QDate::currentDate());
    } else {
        Edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        Edit->setTime(QTime(0, 0));
    }
    row->addWidget(Edit, 1);
    setFocusProxy(Edit);
    // Values set in code go in with the signals blocked, so this is the user's change.
    connect(Edit, &QDateTimeEdit::dateTimeChanged, this, &TCardDatePicker::Changed);
}

bool TCardDatePicker::Checked() const
{
    return CheckBox ? CheckBox->isChecked() : true;
}

void TCardDatePicker::SetChecked(bool checked)
{
    if (!CheckBox)
        return;
    const QSignalBlocker quiet(CheckBox);
    CheckBox->setChecked(checked);
}

QDate TCardDatePicker::Date() const
{
    return Edit->date();
}

void TCardDatePicker::SetDate(const QDate& date)
{
    const QSignalBlocker quiet(Edit);
    Edit->setDate(date);
}

QTime TCardDatePicker::Time() const
{
    return Edit->time();
}

void TCardDatePicker::SetTime(const QTime& time)
{
    const QSignalBlocker quiet(Edit);
    Edit->setTime(time.isValid() ? time : QTime(0, 0));
}
