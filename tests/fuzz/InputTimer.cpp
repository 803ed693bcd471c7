/*
 * Times inputs in processor time and, after a warm-up, aborts the process when one exceeds the
 * budget on two runs in succession. Run keeps its counts and the slowest input in one static
 * record, which Report reads at exit. Nothing is locked, so calls to Run must not overlap.
 */
#include "InputTimer.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

int64_t ThreadCpuNs()
{
    timespec Now{};
    // Counts the calling thread only, so time spent waiting or in other threads is left out.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return int64_t{Now.tv_sec} * 1'000'000'000 + Now.tv_nsec;
}

int64_t TimedNs(const std::function<void()>& Input)
{
    const int64_t Start = ThreadCpuNs();
    Input();
    return ThreadCpuNs() - Start;
}

struct TRecord
{
    int64_t Inputs = 0;
    int64_t RunTwice = 0;
    // Negative until an input is measured, so even a time of 0 replaces it.
    int64_t SlowestNs = -1;
    std::vector<uint8_t> Slowest;
};

TRecord& Record()
{
    static TRecord Instance;
    return Instance;
}

// At exit: the slowest input after warm-up, on standard error and, when CLOSED_CURVE_FUZZ_SLOWEST names
// a file, into it.
void Report()
{
    const TRecord& R = Record();
    if (R.SlowestNs < 0)
        return;
    std::fprintf(
        stderr,
        "slowest input: %.3f ms of processor time, %zu bytes, of %lld inputs; %lld over budget once, "
        "within it when run again\n",
        double(R.SlowestNs) / 1e6, R.Slowest.size(), static_cast<long long>(R.Inputs),
        static_cast<long long>(R.RunTwice));
    if (const char* Path = std::getenv("CLOSED_CURVE_FUZZ_SLOWEST")) {
        if (std::FILE* File = std::fopen(Path, "wb")) {
            std::fwrite(R.Slowest.data(), 1, R.Slowest.size(), File);
            std::fclose(File);
        }
    }
}

bool OverBudget(int64_t Ns)
{
    return double(Ns) / 1e6 > InputBudget::BudgetMs;
}

} // namespace

void InputBudget::Run(const uint8_t* Data, size_t Size, const std::function<void()>& Input)
{
    int64_t Ns = TimedNs(Input);
    TRecord& R = Record();
    if (++R.Inputs <= WarmUpInputs)
        return;
    // Record() has already built its static by now, so exit runs Report before destroying it.
    if (R.SlowestNs < 0)
        std::atexit(Report);
    if (OverBudget(Ns)) {
        const int64_t FirstNs = Ns;
        // The second time replaces the first, so a passing delay does not become the slowest.
        Ns = TimedNs(Input);
        if (OverBudget(Ns)) {
            std::fprintf(
                stderr,
                "==ERROR: input took %.1f ms and %.1f ms of processor time, over its budget of %.0f ms\n",
                double(FirstNs) / 1e6, double(Ns) / 1e6, BudgetMs);
            // Skips exit handlers, so Report prints nothing.
            std::abort();
        }
        ++R.RunTwice;
    }
    if (Ns > R.SlowestNs) {
        R.SlowestNs = Ns;
        R.Slowest.assign(Data, Data + Size);
    }
}
