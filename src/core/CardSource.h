#pragma once

// How the patient's card was read: by the magnetic card edit (a swipe, or typing where
// the hospital allows it) or by a chip-card reader. A visit keeps the way its patient's
// card was read when the card opened it; a magnetic read counts as the card shown, so
// the later steps of that visit do not ask for the card again.
enum class CardSource { None, Magnetic, Chip };
