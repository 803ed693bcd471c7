#pragma once
// The entry points of a fuzz target that runs inside the program's own platform, on Qt's offscreen
// platform: the platform starts once, and each input goes to one fuzzer object within its time budget.

#include "FuzzInput.h"
#include "InputTimer.h"
#include "platform/forms/Application.h"

#include <cstdint>
#include <cstdlib>

// The platform takes its own arguments: libFuzzer's are not Qt's.
#define CLOSED_CURVE_QT_FUZZ_MAIN(FuzzerClass, TargetName)                                                   \
    namespace {                                                                                              \
    FuzzerClass* Fuzzer = nullptr;                                                                           \
    }                                                                                                        \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                                       \
    {                                                                                                        \
        static int Argc = 1;                                                                                 \
        static char Name[] = TargetName;                                                                     \
        static char* Argv[] = {Name, nullptr};                                                               \
        setenv("QT_QPA_PLATFORM", "offscreen", 1);                                                           \
        static TPlatform* const Platform = new TPlatform(Argc, Argv);                                        \
        (void)Platform;                                                                                      \
        Fuzzer = new FuzzerClass;                                                                            \
        return 0;                                                                                            \
    }                                                                                                        \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)                                  \
    {                                                                                                        \
        InputBudget::Run(Data, Size, [=] {                                                                   \
            TFuzzInput Input(Data, Size);                                                                    \
            Fuzzer->Run(Input);                                                                              \
        });                                                                                                  \
        return 0;                                                                                            \
    }
