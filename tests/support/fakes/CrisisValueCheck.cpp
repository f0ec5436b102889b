// Fake of CrisisValueCheck.dll (laboratory critical values). Get_ZFLISXXX processes the
// pending events of the application during the call, as the real library does with window
// messages, so that a timer tick can arrive inside it.
#include "FakeLibrary.h"

#include <QCoreApplication>

extern "C" {

int Conn_LISADO(const MzysConnection* connection, MzysWindowId screen)
{
    FakeLine("Conn_LISADO").conn(connection).i(screen);
    fakeMaybeThrow("Conn_LISADO");
    return fakeReplyInt(1);
}

void Get_ZFLISXXX(const MzysConnection* connection, MzysWindowId screen, const char* empName, int empNo,
                  const char* systemCode, const char* flag, MzysWindowId application)
{
    FakeLine("Get_ZFLISXXX").conn(connection).i(screen).s(empName).i(empNo).s(systemCode).s(flag).i(application);
    QCoreApplication::processEvents();
    fakeMaybeThrow("Get_ZFLISXXX");
}

}  // extern "C"

MZYS_FAKE_CHECK(Conn_LISADO, Conn_LISADO_Fn);
MZYS_FAKE_CHECK(Get_ZFLISXXX, Get_ZFLISXXX_Fn);
