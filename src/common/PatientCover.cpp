#include "common/PatientCover.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"

TPatientCover::TPatientCover(const QString& feeClass, const QString& centre, const QString& patientClass,
                             const QString& rural, const std::optional<TInsuranceKey>& selfPayCategory)
    : m_feeClass(feeClass.trimmed()), m_centre(centre.trimmed()), m_patientClass(patientClass.trimmed()),
      m_rural(rural.trimmed())
{
    if (selfPayCategory)
        m_selfPay = TInsuranceKey{selfPayCategory->centre.trimmed(), selfPayCategory->patientClass.trimmed(),
                                  selfPayCategory->feeClass.trimmed()};
}

TPatientCover TPatientCover::Of(const t_Brxx& patient)
{
    return TPatientCover(patient.FBBH00, patient.ybzxlb, patient.YBBRLB, patient.SFXNH0, LoadedSelfPayCategory());
}

std::optional<TInsuranceKey> TPatientCover::LoadedSelfPayCategory()
{
    if (!WsParams.SelfPayCategoryFound)
        return std::nullopt;
    return TInsuranceKey{WsParams.SelfPayYbzxlb, WsParams.SelfPayYbbrlb, WsParams.SelfPayFbbh00};
}

bool IsInsuranceFeeClass(const QString& FBBH00)
{
    return FBBH00.trimmed() == QLatin1String("3");
}

bool TPatientCover::IsInsured() const
{
    return IsInsuranceFeeClass(m_feeClass);
}

bool TPatientCover::InScheme() const
{
    return !m_centre.isEmpty() && m_centre != QLatin1String("0");
}

bool TPatientCover::IsRural() const
{
    return m_rural == QLatin1String("1");
}

bool TPatientCover::IsSelfPay() const
{
    return m_centre == QLatin1String("0") && m_selfPay.has_value();
}

bool TPatientCover::InsuredDayLimited() const
{
    return IsInsured() && m_centre != QLatin1String("@");
}

bool TPatientCover::TakesInsuredLists() const
{
    return InScheme() || m_selfPay.has_value();
}

TInsuranceKey TPatientCover::ListKey() const
{
    if (InScheme())
        return Key();
    if (m_selfPay)
        return *m_selfPay;
    return {};
}
