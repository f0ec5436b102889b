#pragma once
#include "db/DbId.h"

class DbSession;
class QWidget;

// The cardiovascular registration card ("心血管疾病登记") lies above the encounter window:
// the window is handed this interface when it is made and offers the card through it
// after a visit save and after a desk registration.
class ICardioRegistration {
public:
    virtual ~ICardioRegistration() = default;
    // Shows the card of the visit modally, for a visit that has none yet, and frees it.
    virtual void ShowNewCard(DbId visitId, QWidget* parent) = 0;
};

// When the visit needs its cardiovascular registration (NeedCardioReport), the card.
// Without a registration nothing is offered. A database error is shown and ends the offer
// only: what was saved before stays saved.
void OfferCardioRegistration(ICardioRegistration* cardio, DbSession& db, DbId visitId, QWidget* parent);
