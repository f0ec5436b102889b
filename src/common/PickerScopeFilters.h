#pragma once
#include "common/ItemPickerFilters.h"
#include "common/PatientCover.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// The filters the encounter window sets on its diagnosis, lab-item and exam-item pickers
// for the patient, the department and the doctor's scope choice ("0" all items, "1" the
// department's common items, "2" the doctor's own): TfrmYS_CFLR.SetDiagnosisPickerFilter,
// SetLabItemPickerFilter and SetExamItemPickerFilter. Plain rules: every value of the
// patient, the login or a page is bound ("?" in order), never written into the filter.

// ---- the hint lists' insurance columns ---------------------------------------------------
// 医保 (YBLBMC, ZFBL00) and 新农合 (NBLBMC, NBZFBL): a rural-cooperative patient (fee class
// "3", SFXNH0 "1") sees no 医保 columns; the 新农合 columns show, for every patient but an
// insured one of the city scheme (fee class "3", SFXNH0 not "1"), when the system
// parameter YS_KJCFSLRXXSFXSNBMLXX is not "N".
struct PickerColumns {
    bool insurance = true;
    bool rural = false;
};
PickerColumns PickerInsuranceColumns(const PatientCover& cover, const QString& ruralSetting);
// Rewrites the visibility line ("是"/"否") of those columns in a lookup's FieldList (four
// lines per column); other columns stay as they are.
void ApplyPickerColumns(QStringList& fieldList, const PickerColumns& columns);

// ---- the western diagnosis picker (InpEdtXyzd) -----------------------------------------------
// The doctor's (2), the department's (1) or the whole hospital's diagnoses (anything
// else), always those the doctor or the department made or that are everyone's.
struct DiagnosisPickerSource {
    QString table;
    QString filter;
    QVariantList values;
};
DiagnosisPickerSource DiagnosisPickerFilter(QChar scope, qint64 doctorId, qint64 deptId);

// ---- the lab and exam pickers --------------------------------------------------------------
struct ScopedPickerInputs {
    QChar scope = u'0';
    qint64 empNo = 0;   // CurEmpNo
    qint64 deptNo = 0;  // CurDeptNo
    // The patient (CurBrxx): insurance centre class ("0" none, empty unknown), patient
    // class and fee class.
    QString ybzxlb;
    QString YBBRLB;
    QString FBBH00;
    QString deptHospitalId;            // DeptHospitalID
    bool colourSite = false;           // this installation colours insured items (COLOUR9)
    bool diseaseNarrowsItems = false;  // WsParams.YS_TSBZXZCFXM "Y"

    // Lab pages: the chosen specialty of ECmbJyzyzb (empty at its first entry), the
    // special disease chosen on the lab page (ExpandComboBox1) and on the newer lab page
    // (EcbJytsbzLN), each only while its page is active and the combo shown; the newer
    // lab picker IptEdtJyZxxm_LN (shown or not) with the filter it holds; the lab entry
    // settings WsParams.YS_JYXMLRFS, YS_JYXMLRFS_HB.
    QString labSpecialty;
    QString labDisease;
    QString labLNDisease;
    bool labLNVisible = false;
    ItemPickerFilter labLN;
    bool labEntryLN = false;
    LabPanel labPanel = LabPanel::Separate;

    // Exam and other-items pages: the other-items page in front with a node of its
    // category tree chosen (first- and second-level codes, either may be empty); the
    // radio buttons rbJC/rbZLSSD shown and which is chosen; the item ids left out
    // (FExcludedItemIds, a comma list) and the item classes the lists leave out
    // (WsParams.YS_JCYPCZLXMLB); the special disease chosen on the other-items page
    // (EcmbQtTsbz, while it is in front) or on the exam page (EcombJCTSBZ).
    bool otherPageActive = false;
    bool categoryChosen = false;
    QString categoryFirst;
    QString categorySecond;
    bool examRadiosVisible = false;
    bool examOnly = false;        // rbJC
    bool treatmentsOnly = false;  // rbZLSSD
    QString excludedItemIds = QStringLiteral("-1");
    QStringList excludedItemKinds{QStringLiteral("4")};
    QString otherDisease;
    QString examDisease;
};

struct LabPickerFilters {
    ItemPickerFilter jyxm;      // IptEdtJyxm
    ItemPickerFilter jyZxxmLN;  // IptEdtJyZxxm_LN
};
// SetLabItemPickerFilter: both lab pickers for the scope.
LabPickerFilters LabItemPickerFilters(const ScopedPickerInputs& in);
// SetExamItemPickerFilter: the other-items picker IptEdtZLXMMC; the exam picker IptEdtJcxm
// takes the same.
ItemPickerFilter ExamItemPickerFilter(const ScopedPickerInputs& in);
