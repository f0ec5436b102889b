#pragma once
#include "core/CardSource.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

class QObject;

// Magnetic card reading. A magnetic reader types the stripe into the focused
// card-number edit like a keyboard, ended by Enter; the edit hands every key to
// ReadMagneticCard, which tells a swipe (the whole entry under 250 ms) from hand typing,
// decodes the text with CK_DKH of the reader library and looks the card up (the decoded
// number bound). The read returns the card's holder row.

// The time of the first character in a card-number edit, in milliseconds of the card
// clock, is CardReaderState().LastCardKeyTime (CardReading.h).

// The clock of the swipe timing, in milliseconds; tests install their own.
using CardClock = std::function<qint64()>;
// Installs a clock (an empty one restores the monotonic clock) and returns the one before.
CardClock SetCardClock(CardClock clock);
qint64 CardClockNow();

// An entry that took less than this is a swipe (exactly this long is too slow).
inline constexpr qint64 MagneticSwipeLimitMs = 250;

// The key of OnKeyPress that ends an entry.
inline constexpr char16_t CardEnterKey = u'\r';

// What a magnetic card gives: its row of IC_YHXX00.
struct TMagneticCard {
    QString number;                            // ICKH00 (its inner number is the same)
    QString patientId;                         // BRID00
    QString faceNo;                            // KMH000
    QString recordNo;                          // BM_BRXXB0.BRBLH0 of the patient, read for ReturnKind "2"
    CardSource source = CardSource::Magnetic;  // how it was read: through the magnetic card edit
};

// Called with the key just typed into Edit (a QLineEdit; any other object gives nothing).
// State "1" a valid card ("0" a blank one); ReturnKind "0" puts the face number into the
// edit, "1" the card number, anything else the patient's record number. The card when one
// was accepted. Key is left as it came.
std::optional<TMagneticCard> ReadMagneticCard(const QString& state, const QString& returnKind, QObject* edit,
                                              QChar& key);

// 1 when the first magnetic type is "JMCK"; for "CK" 2 when XT_SGLRKH is not "N", 3 when
// it is "N" (or missing); 0 without a magnetic type (values of MagCardMode,
// core/CardInputControls.h).
int GetMagCardMode();
