#include "InputTimer.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

int64_t ThreadCpuNs()
{
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return int64_t{Now.tv_sec} * 1'000'000'000 + Now.tv_nsec;
}

struct TSlowest
{
    int64_t Inputs = 0;
    int64_t Ns = -1;
    std::vector<uint8_t> Input;
};

TSlowest& Slowest()
{
    static TSlowest Record;
    return Record;
}

// At exit: the slowest input after warm-up, on standard error and, when CLOSED_CURVE_FUZZ_SLOWEST names
// a file, into it.
void ReportSlowest()
{
    const TSlowest& Record = Slowest();
    if (Record.Ns < 0)
        return;
    std::fprintf(stderr, "slowest input: %.3f ms of processor time, %zu bytes, of %lld inputs\n",
                 double(Record.Ns) / 1e6, Record.Input.size(), static_cast<long long>(Record.Inputs));
    if (const char* Path = std::getenv("CLOSED_CURVE_FUZZ_SLOWEST")) {
        if (std::FILE* File = std::fopen(Path, "wb")) {
            std::fwrite(Record.Input.data(), 1, Record.Input.size(), File);
            std::fclose(File);
        }
    }
}

} // namespace

TInputTimer::TInputTimer(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size), FStartNs(ThreadCpuNs())
{
}

TInputTimer::~TInputTimer()
{
    const int64_t Ns = ThreadCpuNs() - FStartNs;
    TSlowest& Record = Slowest();
    if (++Record.Inputs <= WarmUpInputs)
        return;
    if (Record.Ns < 0)
        std::atexit(ReportSlowest);
    if (Ns > Record.Ns) {
        Record.Ns = Ns;
        Record.Input.assign(FData, FData + FSize);
    }
    if (double(Ns) / 1e6 > BudgetMs) {
        std::fprintf(stderr, "==ERROR: input took %.1f ms of processor time, over its budget of %.0f ms\n",
                     double(Ns) / 1e6, BudgetMs);
        // libFuzzer keeps the input as a crash artifact.
        std::abort();
    }
}
