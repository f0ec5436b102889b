/*
 * Builds the small input parts of the report card and its attached cards. CardDatePicker wraps a
 * date or time editor with an optional tick box and passes the user's edits on as one Changed
 * signal, while its setters stay silent so that loading a card does not look like typing.
 * NewAttachedCardTools makes a button row and fills the caller's struct, leaving the connections
 * to the caller.
 */
#include "public_health/ReportCardControls.h"
#include "db/SqlRoutines.h"
#include "core/DateFormats.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

CardDatePicker::CardDatePicker(Kind kind, bool showCheckbox, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    if (showCheckbox) {
        m_tick = new QCheckBox(this);
        m_tick->setObjectName(QStringLiteral("CheckBox"));
        row->addWidget(m_tick);
        // Uses clicked, not toggled: setChecked in code does not emit clicked.
        connect(m_tick, &QCheckBox::clicked, this, &CardDatePicker::Changed);
    }
    m_edit = new QDateTimeEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit"));
    if (kind == DateKind) {
        m_edit->setDisplayFormat(ShortDateFormat);
        m_edit->setCalendarPopup(true);
        // The editor keeps its value within its range, so an earlier date handed to SetDate would
        // show as 1800-01-01.
        m_edit->setMinimumDate(QDate(1800, 1, 1));
        // Starts at the server's date, not the workstation's. The signal is connected further
        // down, so these initial values emit no Changed.
        m_edit->setDate(ServerNow().date());
    } else {
        m_edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        m_edit->setTime(QTime(0, 0));
    }
    row->addWidget(m_edit, 1);
    setFocusProxy(m_edit);
    // Values set in code go in with the signals blocked, so this is the user's change.
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, &CardDatePicker::Changed);
}

bool CardDatePicker::Checked() const
{
    // A picker without a tick box counts as ticked, so callers can treat its value as known.
    return m_tick ? m_tick->isChecked() : true;
}

void CardDatePicker::SetChecked(bool checked)
{
    if (!m_tick)
        return;
    const QSignalBlocker quiet(m_tick);
    m_tick->setChecked(checked);
}

QDate CardDatePicker::Date() const
{
    return m_edit->date();
}

void CardDatePicker::SetDate(const QDate& date)
{
    const QSignalBlocker quiet(m_edit);
    // QDateTimeEdit ignores an invalid date, so the former date stays.
    m_edit->setDate(date);
}

QTime CardDatePicker::Time() const
{
    return m_edit->time();
}

void CardDatePicker::SetTime(const QTime& time)
{
    const QSignalBlocker quiet(m_edit);
    // The editor would ignore an invalid time and keep the old one; midnight replaces it instead.
    m_edit->setTime(time.isValid() ? time : QTime(0, 0));
}

QHBoxLayout* NewAttachedCardTools(QWidget* owner, AttachedCardTools& tools)
{
    // The layout has no parent yet, so the caller must add it to one. The buttons belong to owner
    // from the start.
    auto* row = new QHBoxLayout;
    const auto tool = [owner, row](QToolButton*& b, const char* name, const char* caption) {
        b = new QToolButton(owner);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        row->addWidget(b);
    };
    tool(tools.BtnAdd, "BtnAdd", "新增");
    tool(tools.BtnEdit, "BtnEdit", "修改(&E)");
    tool(tools.BtnSave, "BtnSave", "保存(&S)");
    tool(tools.Btnprint, "Btnprint", "打印(&P)");
    tool(tools.BtnCancel, "BtnCancel", "取消(&C)");
    tool(tools.BtnRefresh, "BtnRefresh", "刷新(&R)");
    tool(tools.BtnExit, "BtnExit", "关闭(&X)");
    row->addStretch(1);
    return row;
}
