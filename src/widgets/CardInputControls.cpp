#include "widgets/CardInputControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPalette>

namespace {

void setBase(QLineEdit* edit, const QColor& colour)
{
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, colour);
    edit->setPalette(pal);
}

void setEditable(QLineEdit* edit, bool tabStop, QLineEdit::EchoMode echo)
{
    edit->setReadOnly(false);
    edit->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    // An edit made read-only earlier (another card mode before a settings change) gets
    // its normal background back.
    setBase(edit, QApplication::palette(edit).color(QPalette::Base));
    edit->setEchoMode(echo);
}

}  // namespace

void SetCardInputControls(QAbstractButton* cardButton, QLineEdit* cardEdit, const QColor& readOnlyColour,
                          bool hasPatientICCardTypes, int magCardMode)
{
    if (cardButton)
        cardButton->setVisible(hasPatientICCardTypes);
    if (!cardEdit)
        return;
    switch (magCardMode) {
    case MagCardNone:
        cardEdit->setReadOnly(true);
        cardEdit->setFocusPolicy(Qt::ClickFocus);
        setBase(cardEdit, readOnlyColour);
        // The number comes only from the reader then; it stays hidden where a reader is used.
        cardEdit->setEchoMode(hasPatientICCardTypes ? QLineEdit::Password : QLineEdit::Normal);
        break;
    case MagCardEncrypted:
    case MagCardSwipeOnly:
        setEditable(cardEdit, true, QLineEdit::Password);
        break;
    case MagCardTyped:
        setEditable(cardEdit, true, QLineEdit::Normal);
        break;
    default:
        setEditable(cardEdit, false, QLineEdit::Normal);
        break;
    }
}
