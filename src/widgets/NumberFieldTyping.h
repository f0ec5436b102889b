#pragma once
#include <QEvent>
#include <memory>

class QWidget;
class QObject;

// A Chinese input method in its full-width mode types "９００１４" and "　": a number field
// takes them as the ordinary digits and space (OrdinaryDigits), as if typed so, wherever
// the field is. The application object hands every key and input-method event here
// before it is delivered.
//
// A number field is a spin box or date edit, a line edit with a validator or an input
// mask, a widget marked with MarkNumberField, and a grid cell (the view, or the cell's
// editor) in a column its model marks as a number. Other fields (a complaint, a name, a
// record) keep what was typed: an ideographic space is text there.

// Marks a widget that takes a number without a validator (a registration number, a card
// number typed by hand).
void MarkNumberField(QWidget* w);
bool IsNumberField(const QWidget* w);

// The event with the ordinary characters for a number field, or nullptr when the event is
// to be delivered as it is.
std::unique_ptr<QEvent> NumberFieldEvent(QObject* receiver, QEvent* event);
