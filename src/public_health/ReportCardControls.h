#pragma once
#include <QDate>
#include <QTime>
#include <QWidget>

class QCheckBox;
class QDateTimeEdit;
class QHBoxLayout;
class QToolButton;

// A date or time picker of the report card, with a tick box in front when it shows one
// (the birth date: ticked means known). Setting a value or the tick in code says nothing;
// Changed tells of what the user did, as the card's change handlers expect.
class CardDatePicker : public QWidget {
    Q_OBJECT
public:
    enum Kind { DateKind, TimeKind };
    CardDatePicker(Kind kind, bool showCheckbox, QWidget* parent = nullptr);

    // The editor of the value (named "Edit"; the tick box, when shown, is "CheckBox"): the
    // card's focus order and key handling point at it.
    QDateTimeEdit* Editor() const { return m_edit; }

    bool Checked() const;
    void SetChecked(bool checked);
    QDate Date() const;
    void SetDate(const QDate& date);
    QTime Time() const;
    void SetTime(const QTime& time);

signals:
    void Changed();

private:
    QCheckBox* m_tick = nullptr;  // null without a tick box
    QDateTimeEdit* m_edit = nullptr;
};

// The tool row of an attached card (新增 修改 保存 打印 取消 刷新 关闭), its buttons named as
// the card windows' handlers and tests know them.
struct AttachedCardTools {
    QToolButton* BtnAdd = nullptr;
    QToolButton* BtnEdit = nullptr;
    QToolButton* BtnSave = nullptr;
    QToolButton* Btnprint = nullptr;
    QToolButton* BtnCancel = nullptr;
    QToolButton* BtnRefresh = nullptr;
    QToolButton* BtnExit = nullptr;
};
QHBoxLayout* NewAttachedCardTools(QWidget* owner, AttachedCardTools& tools);
