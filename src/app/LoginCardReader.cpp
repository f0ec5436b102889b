// The login's staff-card reader on the card library.
#include "app/Login.h"
#include "login/ProgramSettings.h"
#include "outside/CardReading.h"
#include "login/LoginIni.h"

namespace {

inline constexpr const char* OldUsbReader = "BRIM-750";

// The older USB reader model reads the insurance chip card type only, so its list
// begins with that type and ends after it.
void LimitOldReaderTypes(int reader)
{
    if (CardReaderState().CardReaders[reader] != QLatin1String(OldUsbReader))
        return;
    QStringList& list = CardReaderState().CardTypeLists[reader];
    const QString first = list.isEmpty() ? QString() : list.first();
    const QString kept =
        first == QLatin1String("YB-FZYB") || first == QLatin1String("YB-CPUK") ? first : QStringLiteral("YB-CPUK");
    list = QStringList{kept, QString::fromLatin1(CardTypeListEnd)};
}

class DeviceStaffCardReader final : public StaffCardReader {
public:
    void BuildSettings() override
    {
        BuildCardSettings();
        // With two readers an older USB reader in front gives way to the contact reader.
        if (CardReaderState().CardReaderCount > 1 && CardReaderState().CardReaders[0] == QLatin1String(OldUsbReader)) {
            CardReaderState().CardReaders[0] = QStringLiteral("MW-CPU");
            CardReaderState().CurCardReader = CardReaderState().CardReaders[0];
            Program().IckSettings.ICKJ = QStringLiteral("MW-CPU;") + CardReaderState().CardReaders[1] + u';';
        }
        LimitOldReaderTypes(0);
        LimitOldReaderTypes(1);
        CardReaderState().CardTypeQueue = CardReaderState().CardTypeLists[0];
    }

    bool ReadStaffCard(int& empNo) override
    {
        QString cardNo, brid, face;
        int no = 0;
        if (!ReadICCard(QStringLiteral("0"), cardNo, no, brid, face))
            return false;
        empNo = no;
        return true;
    }
};

}  // namespace

std::unique_ptr<StaffCardReader> NewDeviceStaffCardReader()
{
    return std::make_unique<DeviceStaffCardReader>();
}
