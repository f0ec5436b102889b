/*
 * Asks the database whether the visit needs the card and shows it if so; a DbError from the card
 * itself is reported here too.
 */
#include "common/CardioRegistration.h"

#include "common/Checks.h"
#include "common/DbErrorText.h"
#include "db/DbError.h"

void OfferCardioRegistration(ICardioRegistration* cardio, DbSession& db, DbId visitId, QWidget* parent)
{
    if (!cardio || visitId.isNone())
        return;
    try {
        if (NeedCardioReport(db, visitId.toString()))
            cardio->ShowNewCard(visitId, parent);
    } catch (const DbError& e) {
        ShowDBError(QStringLiteral("心血管疾病登记"), e);
    }
}
