#pragma once
#include <QString>
#include <optional>

struct t_Brxx;

// The key an insurance classes a drug or an item by, as the insured views and the
// insurance tables store it: centre class (YBZXLB), insurance patient class (YBBRLB) and
// fee class (FBBH00). Empty centre: no key.
struct InsuranceKey {
    QString centre;
    QString patientClass;
    QString feeClass;
    bool isEmpty() const { return centre.isEmpty(); }
};

// How the patient of a visit is covered: the one place that knows what the stored codes of
// the patient's record mean for the rules (who is charged through the insurance, which
// scheme, which drug list). Rules ask the cover; they never compare the codes themselves.
// The stored texts stay available (Scheme(), PatientClass(), FeeClass()) for the
// statements that bind them.
//
// Two facts are told apart because the hospital's rules use both:
// - IsInsured(): the fee class is the insurance's ("3"): the visit is charged through the
//   insurance (registration refused at the doctor's desk, charging at the save, money
//   checks, day limits, the insurance notices);
// - InScheme(): the patient belongs to an insurance centre (centre class neither empty nor
//   "0"): the insured drug and item rows, the special diseases, the insurance class of a
//   line.
// A patient of no scheme may still take the insured drug lists when the hospital names a
// self-pay category (setting YS_ZFBRZFBLYBLB): his lines are classed by that category.
class PatientCover {
public:
    PatientCover() = default;
    // From the codes of the patient's record: fee class FBBH00, centre class ybzxlb,
    // insurance patient class YBBRLB, rural flag SFXNH0; and the self-pay category the
    // hospital names (none: the hospital names none). Texts are trimmed.
    PatientCover(const QString& feeClass, const QString& centre, const QString& patientClass, const QString& rural = {},
                 const std::optional<InsuranceKey>& selfPayCategory = {});
    // The cover of a patient's record, with the self-pay category of the loaded settings.
    static PatientCover Of(const t_Brxx& patient);
    // The self-pay category of the loaded settings; none when the hospital names none.
    static std::optional<InsuranceKey> LoadedSelfPayCategory();

    // Charged through the insurance: fee class "3".
    bool IsInsured() const;
    // In an insurance scheme: centre class neither empty nor "0".
    bool InScheme() const;
    // A rural-cooperative patient: rural flag "1".
    bool IsRural() const;
    // Self-pay: centre class "0" (known to be in no scheme) while the hospital names a
    // self-pay category. A patient whose centre class is unknown (empty) is not.
    bool IsSelfPay() const;
    // The insured patient's own day limits: insured, and of a centre other than "@" (the
    // centre class the hospital keeps free of them).
    bool InsuredDayLimited() const;

    // The drug and item lines are classed through the insured views: in a scheme, or any
    // patient while the hospital names a self-pay category.
    bool TakesInsuredLists() const;
    // The key those lines are classed by: the patient's own in a scheme, else the self-pay
    // category's when named, else empty.
    InsuranceKey ListKey() const;
    // The patient's own key (texts as stored, trimmed), whether in a scheme or not.
    InsuranceKey Key() const { return {m_centre, m_patientClass, m_feeClass}; }

    QString Scheme() const { return m_centre; }              // ybzxlb
    QString PatientClass() const { return m_patientClass; }  // YBBRLB
    QString FeeClass() const { return m_feeClass; }          // FBBH00

private:
    QString m_feeClass;
    QString m_centre;
    QString m_patientClass;
    QString m_rural;
    std::optional<InsuranceKey> m_selfPay;
};

// The fee class code of the insurance ("3"), for the rows that are not a patient record
// (a history row, a report row) but carry the fee class: the one place the code is named.
bool IsInsuranceFeeClass(const QString& FBBH00);
