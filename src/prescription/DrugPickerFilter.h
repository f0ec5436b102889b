#pragma once
#include "common/EncounterState.h"
#include "common/PatientCover.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// TfrmYS_CFLR.SetDrugPickerFilter and the narcotic sheet's drug search: the view a drug
// picker searches and its condition for the page, its pharmacy, the doctor and the
// patient. Every value is bound ("?" in order), never written into the condition.
struct DrugPickerInputs {
    PageTag tag = PageTag::Western;  // western/patent, herbal, narcotic
    QStringList classes;             // the drug classes of the page (LBBH00), types 1 and 2
    QString pharmacy;                // YFBMBH of the page's pharmacy combo
    QChar scope = u'0';              // common-dictionary scope: "0" all, "1" department, "2" own
    QString deptId;                  // FDeptId
    QString doctorId;                // FDoctorId
    PrescriberLevels levels;
    QString allowedKinds = QStringLiteral("012");  // FAllowedCfKinds (narcotic kinds)
    PatientCover cover;                            // the patient's
    QString specialDisease;                        // the code chosen in the page's shown combo
};

struct DrugPickerSource {
    QString table;
    QString filter;
    QVariantList values;
    bool insured = false;  // an insured view (the note column BZ0000 shows)
};

DrugPickerSource DrugPickerFilter(const DrugPickerInputs& in);

// The hint columns of a drug picker's field list for the patient: 医保 and 新农合 as
// PickerInsuranceColumns decides (system parameter YS_KJCFSLRXXSFXSNBMLXX), and the
// drug's note BZ0000 with the insured views.
void ApplyDrugPickerColumns(QStringList& fieldList, const PatientCover& cover, bool insured);
