/*
 * Restricts, reformats and redirects keyboard input in Qt edits. A mask decides which typed
 * characters reach the line edit, and a date mask adds a hidden picker whose closing calendar
 * writes its date back through a queued call. Focus movement works from outside the controls: a
 * filter on the application object sees a key press first, moves the focus, then lets the key
 * continue or sends a replacement. The advanced edit rewrites its text when focus enters and
 * leaves, using two const functions that compute the text without touching the widget.
 */
#include "widgets/InputControls.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <stdexcept>

// ---------------------------------------------------------------- TUserMaskEdit

TUserMaskEdit::TUserMaskEdit(QWidget* parent) : QLineEdit(parent), m_picker(new QDateEdit(this))
{
    m_picker->setObjectName(QStringLiteral("DatePicker"));
    // Must precede calendarWidget() below, which returns null while the calendar popup is off.
    m_picker->setCalendarPopup(true);
    m_picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_picker->hide();
    // However the calendar closes (a date picked, Esc, a click outside), the edit takes the
    // picker's date once the picker has settled it.
    m_calendarPopup = m_picker->calendarWidget()->window();
    m_calendarPopup->installEventFilter(this);
}

bool TUserMaskEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_calendarPopup && event->type() == QEvent::Hide)
        QMetaObject::invokeMethod(
            this, [this] { takePickedDate(m_picker->date()); }, Qt::QueuedConnection);
    return QLineEdit::eventFilter(watched, event);
}

// Only kinds missing from the old mask push others out, in enum order, so the last new one
// prevails: a number drops the date, a date drops everything, a letter kind keeps just the
// numbers. From an empty mask, {uvInt, uvDate, uvLetter} becomes {uvInt, uvLetter}, then {uvDate},
// then {uvLetter}. The result never holds a date beside another kind, nor two letter kinds.
void TUserMaskEdit::setUserMaskType(const UserMaskSet& wanted)
{
    UserMaskSet s = wanted;
    const UserMaskSet old = m_mask;
    // Reads the numbers from s, not from wanted, so a kind dropped earlier in the loop stays
    // dropped.
    auto keepNumbersAnd = [&](TUserMaskValue v) {
        UserMaskSet k;
        for (auto n : {uvInt, uvMinusInt, uvFloat, uvMinusFloat})
            if (s.contains(n))
                k.insert(n);
        k.insert(v);
        s = k;
    };
    for (int i = uvInt; i <= uvUperLetter; ++i) {
        const auto v = TUserMaskValue(i);
        if (!wanted.contains(v) || old.contains(v))
            continue;
        switch (v) {
        case uvInt:
        case uvMinusInt:
        case uvFloat:
        case uvMinusFloat:
            s.remove(uvDate);
            break;
        case uvDate:
            s = UserMaskSet{uvDate};
            break;
        case uvLetter:
        case uvLowerLetter:
        case uvUperLetter:
            keepNumbersAnd(v);
            break;
        }
    }
    m_mask = s;
    // A "yyyy-mm-dd" date with its dashes kept in the text and "_" for blanks.
    setInputMask(m_mask.contains(uvDate) ? QStringLiteral("0000-00-00;_") : QString());
}

void TUserMaskEdit::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    // Arrow keys and control characters go straight to the base class. A carriage return does not:
    // it matches no kind below and is swallowed while a mask is set.
    if (m_mask.isEmpty() || t.isEmpty() || (!t.at(0).isPrint() && t.at(0) != u'\r' && t.at(0) != u'\b')) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar c = t.at(0);
    const bool backspace = c == u'\b' || e->key() == Qt::Key_Backspace;
    // 32767 is QLineEdit's default maximum, so a smaller value means a limit was set. A date is
    // exempt because under an input mask a digit overwrites the one at the cursor, even when the
    // text is full; a selection is exempt because the key replaces it.
    if (!m_mask.contains(uvDate) && maxLength() < 32767 && text().size() >= maxLength() && !backspace &&
        !hasSelectedText()) {
        e->accept();
        return;
    }
    const bool digit = c >= u'0' && c <= u'9';
    const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    bool ok = backspace;
    if (digit && (m_mask.contains(uvInt) || m_mask.contains(uvMinusInt) || m_mask.contains(uvFloat) ||
                  m_mask.contains(uvMinusFloat) || m_mask.contains(uvDate)))
        ok = true;
    // A date takes no typed dash, since its input mask supplies them.
    if (c == u'-' && (m_mask.contains(uvMinusInt) || m_mask.contains(uvMinusFloat)))
        ok = true;
    if (c == u'.' && (m_mask.contains(uvFloat) || m_mask.contains(uvMinusFloat)))
        ok = true;
    if (letter && (m_mask.contains(uvLetter) || m_mask.contains(uvLowerLetter) || m_mask.contains(uvUperLetter)))
        ok = true;
    if (!ok) {
        e->accept();
        return;
    }
    QChar out = c;
    if (letter && m_mask.contains(uvLowerLetter) && !m_mask.contains(uvUperLetter))
        out = c.toLower();
    else if (letter && m_mask.contains(uvUperLetter) && !m_mask.contains(uvLowerLetter))
        out = c.toUpper();
    if (out == c) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // The changed letter needs an event of its own; its accepted state is copied back so that the
    // caller propagates the original correctly.
    QKeyEvent changed(e->type(), e->key(), e->modifiers(), QString(out), e->isAutoRepeat(), ushort(e->count()));
    QLineEdit::keyPressEvent(&changed);
    e->setAccepted(changed.isAccepted());
}

void TUserMaskEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLineEdit::mouseDoubleClickEvent(e);
    if (!m_mask.contains(uvDate))
        return;
    const QDate d = QDate::fromString(text(), QStringLiteral("yyyy-MM-dd"));
    // With an incomplete or invalid date the picker keeps the date it had.
    if (d.isValid())
        m_picker->setDate(d);
    m_picker->setGeometry(rect());
    setFrame(false);
    m_picker->show();
    m_picker->raise();
    // A press 10 pixels from the right edge, at half height, lands on the drop-down arrow and
    // opens the calendar. The event queue owns the posted event.
    const QPointF at(m_picker->width() - 10, m_picker->height() / 2.0);
    QCoreApplication::postEvent(m_picker, new QMouseEvent(QEvent::MouseButtonPress, at, m_picker->mapToGlobal(at),
                                                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
}

void TUserMaskEdit::takePickedDate(const QDate& d)
{
    // The call is queued, so the picker may already be hidden when it runs; the text is then left
    // alone.
    if (!m_picker->isVisible())
        return;
    setText(d.toString(QStringLiteral("yyyy-MM-dd")));
    setFrame(true);
    m_picker->hide();
    setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- TFormKey

namespace {

bool isEdit(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
}

// The next (or previous) widget of the form in tab order that takes the focus.
QWidget* nextFocus(QWidget* form, QWidget* from, bool forward)
{
    QWidget* w = from;
    // The focus chain is a ring, so coming back to the start means there is no candidate; the
    // count bounds the walk in any case.
    for (int guard = 0; guard < 1000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return nullptr;
        // The chain spans the whole window, hence the check that the widget lies inside the form.
        if (form->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(form) &&
            !w->focusProxy())
            return w;
    }
    return nullptr;
}

}  // namespace

TFormKey::TFormKey(QWidget* form) : QObject(form), m_form(form)
{
    // The base constructor has already made this object a child of the form, so the search finds
    // it too. The form must not be null.
    const auto others = form->findChildren<TFormKey*>(QString(), Qt::FindDirectChildrenOnly);
    for (TFormKey* k : others)
        if (k != this) {
            // The destructor does not run after a throw here, and the application filter is not
            // yet installed.
            setParent(nullptr);
            throw std::logic_error("TFormKey can have only one instance per form");
        }
    // Key preview: the form's keys reach this first, whatever control has the focus.
    qApp->installEventFilter(this);
}

TFormKey::~TFormKey()
{
    // qApp is null once the application object is gone.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TFormKey::eventFilter(QObject* watched, QEvent* event)
{
    if (m_resending || !Active || !m_form || event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // An ignored key is offered to the parents in turn and passes this filter each time; handling
    // it only at the focus widget moves the focus once per press.
    auto* w = static_cast<QWidget*>(watched);
    // A child window of the main window's area is no window of its own, so the form is
    // found among the control's parents; a form nested inside with its own key preview
    // handles its controls itself.
    if (w != QApplication::focusWidget() || !m_form->isAncestorOf(w))
        return false;
    // Even an inactive TFormKey on a nested form keeps this one out.
    for (QWidget* p = w->parentWidget(); p && p != m_form; p = p->parentWidget())
        if (p->findChild<TFormKey*>(QString(), Qt::FindDirectChildrenOnly))
            return false;
    auto* e = static_cast<QKeyEvent*>(event);
    // The keypad modifier is not listed, so the keypad's Enter works too.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return false;
    const int k = e->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    bool forward;
    if (enter && (Options & moEnter))
        forward = true;
    else if (k == Qt::Key_Down && (Options & moUpDn))
        forward = true;
    else if (k == Qt::Key_Up && (Options & moUpDn))
        forward = false;
    else
        return false;
    // The focus moves first, so the control handles its focus-out before it receives the key.
    if (QWidget* next = nextFocus(m_form, w, forward))
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // The key goes on to the control and the form's own handlers. Only an edit's Enter
    // loses its character (the old edit beeped at it); the key itself still arrives.
    if (!(enter && isEdit(w) && EditNoBeep))
        return false;
    // Sending passes through the application filter again, so m_resending lets this copy by. It
    // goes to w, although the focus may have moved, and returning true stops the original.
    QKeyEvent withoutCharacter(QEvent::KeyPress, k, e->modifiers(), QString(), e->isAutoRepeat(), ushort(e->count()));
    m_resending = true;
    QCoreApplication::sendEvent(w, &withoutCharacter);
    m_resending = false;
    return true;
}

// ---------------------------------------------------------------- TCCAdvEdit

namespace {

// With width 3, "7" becomes "007" and "1234" stays as it is; text that is no integer, empty
// included, comes back unchanged.
QString padded(const QString& text, int width)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return text;
    return QStringLiteral("%1").arg(v, width, 10, QChar(u'0'));
}

// The limit counts the dot as well as the zeros. With limit 3, "2.00" loses two zeros and the dot
// and gives "2", while "2.0000" loses three zeros and gives "2.0". Text without a dot is
// untouched, so "100" keeps its zeros.
QString dropDecimalZeros(QString t, int limit)
{
    if (!t.contains(u'.'))
        return t;
    int dropped = 0;
    while (t.endsWith(u'0') && dropped < limit) {
        t.chop(1);
        ++dropped;
    }
    if (t.endsWith(u'.') && dropped < limit)
        t.chop(1);
    return t;
}

}  // namespace

QString TCCAdvEdit::enteringText(const QString& text) const
{
    QString t = text;
    if (EditType == etNumeric && FixLength >= 1)
        t = padded(t, FixLength);
    if ((EditType == etFloat || EditType == etMoney) && ClearXsZero && Precision > 0)
        t = dropDecimalZeros(t, INT_MAX);
    // Replaces whatever the steps above produced.
    if (AutoBmMc)
        t = Bm;
    return t;
}

QString TCCAdvEdit::leavingText(const QString& text) const
{
    QString t = text;
    if (EditType == etNumeric && FixLength >= 1)
        t = padded(t, FixLength);
    if ((EditType == etFloat || EditType == etMoney) && ClearXsZero && Precision > 0) {
        bool ok = false;
        const double v = t.trimmed().toDouble(&ok);
        // "0.00" becomes empty here, or "0" through the next step when ZeroToEmpty is off.
        // Precision is 0 by default, which skips this whole block.
        if (ok && v == 0 && ZeroToEmpty)
            t.clear();
        t = dropDecimalZeros(t, Precision + 1);
    }
    if (AutoBmMc)
        t = Mc;
    return t;
}

void TCCAdvEdit::focusInEvent(QFocusEvent* e)
{
    // Set before the base class runs, because setText would undo the select-all it does on a Tab
    // focus.
    setText(enteringText(text()));
    QLineEdit::focusInEvent(e);
}

void TCCAdvEdit::focusOutEvent(QFocusEvent* e)
{
    // Set before the base class can emit editingFinished, so its handlers read the final text.
    setText(leavingText(text()));
    QLineEdit::focusOutEvent(e);
}

void TCCAdvEdit::keyReleaseEvent(QKeyEvent* e)
{
    QLineEdit::keyReleaseEvent(e);
    // Acting on the release leaves the Enter press to be handled first; the Tab press then moves
    // the focus as a typed one would.
    if (EnterToTab && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &tab);
    }
}

// ---------------------------------------------------------------- TCCAdvDatePicker

TCCAdvDatePicker::TCCAdvDatePicker(QWidget* parent) : QDateEdit(parent)
{
    // Needed before calendarWidget(), as in TUserMaskEdit.
    setCalendarPopup(true);
    QCalendarWidget* c = calendarWidget();
    c->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    c->setFirstDayOfWeek(Qt::Monday);
    c->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
}

// Monday first, matching the calendar's first day: index 0 is 一 and index 6 is 日. The calendar
// itself takes its names from the locale, not from this list.
QStringList TCCAdvDatePicker::WeekdayNames()
{
    return {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
            QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日")};
}
