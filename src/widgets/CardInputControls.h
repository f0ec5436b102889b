#pragma once
#include <QColor>

class QAbstractButton;
class QLineEdit;

// How a magnetic card number is entered (the card-type setting of the hospital).
enum MagCardMode {
    MagCardNone = 0,       // no magnetic card type: the number only comes from a card reader
    MagCardEncrypted = 1,  // encrypted magnetic card
    MagCardTyped = 2,      // magnetic card, typing allowed
    MagCardSwipeOnly = 3,  // magnetic card, typing barred
};

// Sets up the read-card button and the card-number edit of a window that takes a
// patient by card. The button shows only when patient chip-card types are configured;
// the edit is read-only in ReadOnlyColour (and skipped by Tab) when no magnetic card
// can be swiped, shows "*" for a number that must stay hidden and is in clear when
// typing is allowed. Either widget may be null.
void SetCardInputControls(QAbstractButton* cardButton, QLineEdit* cardEdit, const QColor& readOnlyColour,
                          bool hasPatientICCardTypes, int magCardMode);
