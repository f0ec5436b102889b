/*
 * Lays a lookup over a line edit and keeps the last chosen name and code beside it. One event
 * filter watches both widgets: a space in the edit leads to show(), while leaving the lookup leads
 * to take(), which copies the choice and hides it again. Enter reaches take() through the
 * returnPressed signal. Code() compares the kept name with the edit's present text, so typing in
 * the edit needs no handling of its own.
 */
#include "requests/OverlayLookup.h"
#include "requests/RequestLookups.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

OverlayLookup::OverlayLookup(QLineEdit* target, const char* name, const QString& table,
                             std::initializer_list<LookupColumn> columns, const char* codeField, int codeColumn,
                             std::function<bool()> allowed)
    : QObject(target), m_target(target), m_allowed(std::move(allowed)), m_codeColumn(codeColumn)
{
    // The overlay and its lookup go by the same name: a reader finds either by it.
    setObjectName(QString::fromLatin1(name));
    // A sibling of the edit, so show() can use the edit's geometry unchanged. The widget belongs
    // to the edit's parent, this object to the edit.
    m_lookup = new TInputEditBDE(target->parentWidget());
    m_lookup->setObjectName(QString::fromLatin1(name));
    m_lookup->DataBaseName = QStringLiteral("His_DB");
    m_lookup->InputFieldIndex = svPYM;
    const QStringList fields = LookupFields(columns);
    TQueryOption o;
    o.TableName = table;
    o.FieldList = LookupFieldList(columns);
    o.FieldNumber = int(columns.size());
    // Without a code field, the name column is used in its place.
    o.InputFieldBM = codeField ? QString::fromLatin1(codeField) : fields.value(0);
    o.InputFieldMC = fields.value(0);
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    m_lookup->setQueryOption(o);
    m_lookup->hide();
    target->installEventFilter(this);
    m_lookup->installEventFilter(this);
    connect(m_lookup, &QLineEdit::returnPressed, this, [this] {
        // Enter on text that is not the chosen row leaves the lookup open.
        if (m_lookup->isVisible() && m_lookup->showsChosenRow()) {
            take();
            // The hint list hands the focus back to the lookup when it closes; the
            // next edit takes it after that.
            if (OnChosen)
                QTimer::singleShot(0, this, [this] {
                    // Tested again because the callback may have been emptied before the timer
                    // fires.
                    if (OnChosen)
                        OnChosen();
                });
        }
    });
}

void OverlayLookup::setSession(DbSession* db)
{
    m_lookup->setSession(db);
}

void OverlayLookup::setFilter(const QString& filter)
{
    m_lookup->QueryOption().FilterStr = filter;
}

QString OverlayLookup::Code() const
{
    // With "A" and code "12" kept, an edit showing "A " still gives "12", while "AB" gives an
    // empty text.
    return !m_name.isEmpty() && m_target->text().trimmed() == m_name.trimmed() ? m_code : QString();
}

void OverlayLookup::SetChosen(const QString& name, const QString& code)
{
    m_name = name;
    m_code = code;
}

void OverlayLookup::Clear()
{
    // The edit's own text stays. The choice is emptied before hiding, so a take() set off by the
    // loss of focus finds nothing to copy.
    m_name.clear();
    m_code.clear();
    m_lookup->SelectedValues.clear();
    m_lookup->clear();
    m_lookup->hide();
}

void OverlayLookup::show()
{
    // Otherwise leaving without a pick would take the previous choice again.
    m_lookup->SelectedValues.clear();
    m_lookup->setGeometry(m_target->geometry());
    m_lookup->setText(QStringLiteral(" "));
    m_lookup->show();
    m_lookup->raise();
    m_lookup->setFocus(Qt::OtherFocusReason);
    m_lookup->setCursorPosition(1);
}

void OverlayLookup::take()
{
    const QStringList values = m_lookup->SelectedValues;
    // Without a choice, the edit and the kept pair stay as they are. A code column of -1 keeps the
    // name with an empty code.
    if (!m_lookup->text().trimmed().isEmpty() && !values.isEmpty()) {
        m_name = values.value(0);
        m_code = m_codeColumn >= 0 ? values.value(m_codeColumn) : QString();
        m_target->setText(m_name);
    }
    m_lookup->hide();
}

bool OverlayLookup::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_target && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // When one of these conditions fails, the space is typed into the edit as usual.
        if (k->key() == Qt::Key_Space && k->modifiers() == Qt::NoModifier && m_allowed && m_allowed() &&
            m_target->isEnabled() && !m_target->isReadOnly()) {
            show();
            return true;
        }
    }
    // take() hides the lookup, which can send another FocusOut; the visibility test ignores that
    // one.
    if (watched == m_lookup && e->type() == QEvent::FocusOut && m_lookup->isVisible()) {
        // Leaving for the lookup's own hint list is no exit.
        QWidget* now = QApplication::focusWidget();
        if (!now || !m_lookup->hintWindow() || !m_lookup->hintWindow()->isAncestorOf(now))
            if (now != m_lookup->hintWindow())
                take();
    }
    return QObject::eventFilter(watched, e);
}
