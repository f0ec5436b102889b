#pragma once
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <initializer_list>

class QDateTimeEdit;

// A combo box that keeps a code for every item: Values[i] is the code of item i.
class TExpandComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TExpandComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
    QStringList Values;
    // The code of the selected item, empty when there is none.
    QString currentValue() const { return Values.value(currentIndex()); }
    // Selects the item whose code this is (no item when there is none).
    void selectValue(const QString& code) { setCurrentIndex(int(Values.indexOf(code))); }
};

enum TUserMaskValue { uvInt, uvMinusInt, uvFloat, uvMinusFloat, uvDate, uvLetter, uvLowerLetter, uvUperLetter };

// A set of keystroke kinds.
class UserMaskSet {
public:
    UserMaskSet() = default;
    UserMaskSet(std::initializer_list<TUserMaskValue> l)
    {
        for (auto v : l)
            insert(v);
    }
    bool contains(TUserMaskValue v) const { return m_bits & bit(v); }
    void insert(TUserMaskValue v) { m_bits |= bit(v); }
    void remove(TUserMaskValue v) { m_bits &= ~bit(v); }
    bool isEmpty() const { return m_bits == 0; }
    unsigned bits() const { return m_bits; }
    bool operator==(const UserMaskSet& o) const { return m_bits == o.m_bits; }

private:
    static unsigned bit(TUserMaskValue v) { return 1u << unsigned(v); }
    unsigned m_bits = 0;
};

// An edit that accepts only the keystrokes of the chosen kinds; with uvDate it holds a
// "yyyy-mm-dd" date and a double click drops down a calendar.
class TUserMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TUserMaskEdit(QWidget* parent = nullptr);

    UserMaskSet UserMaskType() const { return m_mask; }
    void setUserMaskType(const UserMaskSet& s);
    // The picker that the double click opens over the edit.
    QDateEdit* DatePicker() const { return m_picker; }
    // Takes the picked date into the edit (when the calendar closes).
    void takePickedDate(const QDate& d);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UserMaskSet m_mask;
    QDateEdit* m_picker;
    QWidget* m_calendarPopup = nullptr;  // the picker's drop-down calendar window
};

// Moves the focus with Enter and the arrow keys on the form it is created on. It sees a
// key before anything else does, then lets the key go on to the control and the form's
// own handlers; only the Enter of an edit arrives there without its character (with
// EditNoBeep).
class TFormKey : public QObject {
    Q_OBJECT
public:
    enum TMoveOption { moEnter = 1, moUpDn = 2 };
    // Throws std::logic_error when the form already has one.
    explicit TFormKey(QWidget* form);
    ~TFormKey() override;

    bool Active = false;
    int Options = moEnter | moUpDn;
    bool EditNoBeep = true;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_form;
    bool m_resending = false;
};

// A thin variant of the advanced edit: numbers zero-padded, trailing decimal zeros
// dropped, a code/name pair shown while in/out of the edit.
class TCCAdvEdit : public QLineEdit {
    Q_OBJECT
public:
    enum TAdvEditType { etString, etNumeric, etFloat, etMoney };
    explicit TCCAdvEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

    TAdvEditType EditType = etString;
    int Precision = 0;
    QString Bm;
    QString Mc;
    bool AutoBmMc = false;
    bool AutoSaveBm = false;
    bool AutoSaveToDb = false;
    QString TableName;
    QString TableField;
    QString TableBmField;
    bool ClearXsZero = true;
    int FixLength = 3;
    bool EnterToTab = false;
    bool ZeroToEmpty = true;

    // The text shown on entering and on leaving the edit.
    QString enteringText(const QString& text) const;
    QString leavingText(const QString& text) const;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
};

// A combo box with an id per item, parallel to the items.
class TCCAdvComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TCCAdvComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
    QStringList ItemsId;
};

// A date picker whose calendar names the weekdays 一 to 日, Monday first.
class TCCAdvDatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit TCCAdvDatePicker(QWidget* parent = nullptr);
    static QStringList WeekdayNames();
};
