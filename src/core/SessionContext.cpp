/*
 * Hands out one shared SessionContext, built at the first Login() call.
 */
#include "core/SessionContext.h"

SessionContext& Login()
{
    static SessionContext login;
    return login;
}
