#pragma once
// The programs and servers the benchmarks start, what they cost, and the clock the benchmarks keep.

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// Seconds on the monotonic clock: the clock sway stamps its frames with, and clock_nanosleep paces by.
double MonotonicNow();
void SleepSeconds(double Seconds);

// A second of reading nothing but the clock: how often the thread lost its processor for more than a
// millisecond, and the longest it lost it for, in seconds. On a busy machine no lag measured can be better.
struct TStalls
{
    int Count = 0;
    double Longest = 0;
};
TStalls ClockStalls();

// An environment, name to value.
using TEnvironment = std::map<std::string, std::string>;

// The benchmark's own environment.
TEnvironment CurrentEnvironment();

// A process of the benchmark's, stopped with it at the latest: it goes when the benchmark goes, however
// the benchmark ends, since a stray server or program would only weigh on the next run.
class TProcess
{
public:
    TProcess() = default;
    // Arguments[0] is looked up on PATH. Log, when given, takes the standard output and error; HandedOn,
    // when not -1, becomes the process's descriptor 3. It holds none of the benchmark's other descriptors.
    TProcess(const std::vector<std::string>& Arguments, const TEnvironment& Environment,
             const std::string& Log = {}, int HandedOn = -1);
    ~TProcess() { Stop(); }
    TProcess(TProcess&& Other) noexcept;
    TProcess& operator=(TProcess&& Other) noexcept;

    // -1 when no process could be made, and once stopped.
    pid_t Pid() const { return FPid; }
    bool Running();
    // SIGTERM, then SIGKILL if it has not gone within a few seconds.
    void Stop();
    // The processor time the process has used so far, its threads' together, in seconds.
    double ProcessorSeconds() const;
    // Resident memory from /proc, in kilobytes; 0 when not known.
    long ResidentKilobytes() const;

private:
    pid_t FPid = -1;
};

// The processor time a process has used so far, its threads' together, in seconds; NaN when unknown.
double ProcessorSecondsOf(pid_t Pid);
