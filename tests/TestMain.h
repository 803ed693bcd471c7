/*
 * Generates the main function of a test executable, which runs one suite and returns its result as
 * the exit code.
 */
#pragma once
// Every suite runs inside the program's own platform, started as the program starts it.

#include "platform/forms/Application.h"

#include <QTest>

// Use once per executable, at file scope. Platform is declared before Test so that it already
// exists when the suite is constructed and is destroyed after it.
#define CLOSED_CURVE_TEST_MAIN(TestClass)                                                                    \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        TPlatform Platform(argc, argv);                                                                      \
        TestClass Test;                                                                                      \
        return QTest::qExec(&Test, argc, argv);                                                              \
    }
