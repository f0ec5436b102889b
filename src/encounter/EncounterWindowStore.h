#pragma once
#include "common/EncounterState.h"
#include "db/DbId.h"

#include <QString>
#include <QStringList>
#include <optional>

class DbSession;
struct t_Brxx;

// The reads of the encounter window that are not a controller's: the doctor's settings
// loaded at creation, the diagnosis remark codes, the patient's corrected age and sex and
// the card number the health-information page is opened with. It works on the session
// the window was handed; every value is bound; each read throws DbError.
class EncounterWindowStore {
public:
    explicit EncounterWindowStore(DbSession& db) : m_db(db) {}

    // The codes of the diagnosis remarks (BM_ZDMS00.ZDMSH0) in code order.
    QStringList ReadDiagnosisRemarkCodes();

    // The doctor's class (BM_YGBM00.YSLB00) with its name and grade (BM_YSLB00); a class
    // without its row is named "未设置" of grade "A", and so is a doctor without a row.
    struct DoctorClass {
        QString code;
        QString name = QStringLiteral("未设置");
        QString grade = QStringLiteral("A");
    };
    DoctorClass ReadDoctorClass(int empNo);

    // The first decoction way whose name starts with "煎": its id and name.
    struct Decoction {
        QString id;
        QString name;
    };
    std::optional<Decoction> ReadDefaultDecoction();

    // The doctor's prescribing levels (BM_YGBM00); all empty without a row.
    PrescriberLevels ReadPrescriberLevels(const QString& doctorId);
    // Whether any narcotic drug (VW_YS_DMYPSR) lies within those levels.
    bool MayPrescribeNarcotics(const PrescriberLevels& levels);
    // The doctor's own department (BM_YGBM00.BMBH00); empty without a row.
    QString ReadHomeDepartment(const QString& doctorId);
    // The department's interface number (BM_BMBM00.JKBH01); empty without a row.
    QString ReadDepartmentInterfaceNo(const QString& deptId);

    // What the window reads of the doctor when it is created, in one round trip: the
    // class, the default decoction, the prescribing levels, the home department, the
    // interface number of the login department and the diagnosis remark codes.
    struct DoctorSettings {
        DoctorClass doctorClass;
        std::optional<Decoction> decoction;
        PrescriberLevels levels;
        QString homeDepartment;
        QString departmentInterfaceNo;
        QStringList remarkCodes;
    };
    DoctorSettings ReadDoctorSettings(int empNo, const QString& doctorId, const QString& deptId);

    // The patient's age and sex as the patient view gives them, trimmed; none without a row.
    struct AgeAndSex {
        QString age;
        QString sex;
    };
    std::optional<AgeAndSex> ReadPatientAgeAndSex(DbId BRID00);

    // The card number the residents' health-information page is opened with: for a
    // patient of fee class other than "3" the chip card number after its prefix (the
    // length after ";" of JK_JMJKKHQZ, 4 without one); for class "3" the insurance card
    // number of the patient row, none without the row or when it is "0".
    std::optional<QString> HealthCardId(const t_Brxx& patient, const QString& prefixSetting);

private:
    DbSession& m_db;
};
