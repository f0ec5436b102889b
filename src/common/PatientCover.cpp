/*
 * Answers the coverage questions from codes trimmed once in the constructor, so the comparisons
 * need no trimming of their own. Of() joins a patient's record with the self-pay category of the
 * loaded settings; the cover keeps a copy, and a later change of WsParams does not reach it.
 */
#include "common/PatientCover.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"

PatientCover::PatientCover(const QString& feeClass, const QString& centre, const QString& patientClass,
                           const QString& rural, const std::optional<InsuranceKey>& selfPayCategory)
    : m_feeClass(feeClass.trimmed()), m_centre(centre.trimmed()), m_patientClass(patientClass.trimmed()),
      m_rural(rural.trimmed())
{
    if (selfPayCategory)
        m_selfPay = InsuranceKey{selfPayCategory->centre.trimmed(), selfPayCategory->patientClass.trimmed(),
                                 selfPayCategory->feeClass.trimmed()};
}

PatientCover PatientCover::Of(const t_Brxx& patient)
{
    return PatientCover(patient.FBBH00, patient.ybzxlb, patient.YBBRLB, patient.SFXNH0, LoadedSelfPayCategory());
}

std::optional<InsuranceKey> PatientCover::LoadedSelfPayCategory()
{
    if (!WsParams.SelfPayCategoryFound)
        return std::nullopt;
    return InsuranceKey{WsParams.SelfPayYbzxlb, WsParams.SelfPayYbbrlb, WsParams.SelfPayFbbh00};
}

bool IsInsuranceFeeClass(const QString& FBBH00)
{
    return FBBH00.trimmed() == QLatin1String("3");
}

bool PatientCover::IsInsured() const
{
    return IsInsuranceFeeClass(m_feeClass);
}

bool PatientCover::InScheme() const
{
    return !m_centre.isEmpty() && m_centre != QLatin1String("0");
}

bool PatientCover::IsRural() const
{
    return m_rural == QLatin1String("1");
}

bool PatientCover::IsSelfPay() const
{
    return m_centre == QLatin1String("0") && m_selfPay.has_value();
}

bool PatientCover::InsuredDayLimited() const
{
    // Only "@" is exempt, so an insured patient with an empty centre class is day limited too.
    return IsInsured() && m_centre != QLatin1String("@");
}

bool PatientCover::TakesInsuredLists() const
{
    return InScheme() || m_selfPay.has_value();
}

InsuranceKey PatientCover::ListKey() const
{
    // The scheme goes first, so a named self-pay category never replaces an insured centre's key.
    // Centre "0" gets the category's key or, when none is named, an empty key instead of one with
    // centre "0".
    if (InScheme())
        return Key();
    if (m_selfPay)
        return *m_selfPay;
    return {};
}
