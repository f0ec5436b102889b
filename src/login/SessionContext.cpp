/*
 * Creates the login object on the first call; later calls share it.
 */
#include "login/SessionContext.h"

SessionContext& Login()
{
    static SessionContext login;
    return login;
}
