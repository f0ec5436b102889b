#pragma once
#include "common/PageTag.h"
#include "common/PatientCover.h"

#include <QString>

// Which drugs a patient may take on a prescription page: the one place that decides the
// drug list of a page for a cover. The drug picker searches it, template use and quoting
// read stock, price and the insurance class from it, and the sheets reprice their lines
// from it; the list's own rows (db/schema/ys_ypsr.sql) say which drugs it holds.
//
// A cover that takes the insured lists (a patient in a scheme, or any patient while the
// hospital names a self-pay category) reads the insured views, whose rows carry the
// insurance key; the others read the full views.

// The whole dictionary of the page, or the common drugs of the department or the doctor
// (the picker's scope choice while the hospital keeps common dictionaries).
enum class DrugListScope { All, Common };

struct DrugList {
    QString view;          // the view searched and read
    bool insured = false;  // an insured view: one row per insurance key, with the note BZ0000
    InsuranceKey key;      // the rows of that key only; empty: the view's rows as they are
};

// The list for page tag (narcotic, or any other prescription page) and the cover. The
// narcotic page has no common list.
DrugList DrugListFor(PageTag tag, const PatientCover& cover, DrugListScope scope = DrugListScope::All);
