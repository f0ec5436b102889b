#pragma once
#include <QString>
#include <QUuid>

// A single-instance guard name of its own for one test: other test runs on the machine
// hold guards at the same time.
inline QString uniqueGuardName()
{
    return QStringLiteral("mzys-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}
