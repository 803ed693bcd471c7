/*
 * Looks options up by exact match in argv, keeping no state between calls.
 */
#include "CommandLine.h"

#include <cstring>

std::string Argument(int argc, char** argv, const char* Name, const std::string& Default)
{
    // A name found only in last place has no value, so Default is returned.
    for (int I = 1; I + 1 < argc; ++I)
        if (std::strcmp(argv[I], Name) == 0)
            return argv[I + 1];
    return Default;
}

bool Flag(int argc, char** argv, const char* Name)
{
    for (int I = 1; I < argc; ++I)
        if (std::strcmp(argv[I], Name) == 0)
            return true;
    return false;
}
