#pragma once
#include <QString>
#include <QtGlobal>
#include <utility>

// The registration and patient a window test's visit is on. A field left empty is not
// set, as on a visit loaded without it.
struct WindowVisit {
    WindowVisit(qint64 ghid, QString ghh, qint64 patient, QString name)
        : ghid(ghid), ghh(std::move(ghh)), patient(patient), name(std::move(name))
    {
    }

    qint64 ghid = 0;
    QString ghh;
    qint64 patient = 0;
    QString name;      // BRXM00
    QString sex;       // BRXB00
    QString birth;     // BRCSRQ, "YYYYMMDD"
    QString idNumber;  // BRZJBH
    QString deptName;  // GHKSMC
};
