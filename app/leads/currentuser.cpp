/*
 * Keeps one Rep for the whole process, built on the first call and shared by reference.
 */
#include "currentuser.h"

#include "rep.h"

Rep &CurrentUser()
{
    static Rep user;
    return user;
}
