#pragma once
// What the X benchmarks share besides the client they watch the screen through (XClient.h, the suites'
// too): an Xvfb server of their own, the programs they start in it, and the clock.

#include <map>
#include <string>
#include <sys/types.h>

// Seconds on the monotonic clock.
double Now();
void SleepFor(double Seconds);

class TXvfb
{
public:
    TXvfb(int Width, int Height);
    ~TXvfb();
    TXvfb(const TXvfb&) = delete;
    TXvfb& operator=(const TXvfb&) = delete;

    // Empty when the server did not start.
    const std::string& Display() const { return FDisplay; }

private:
    pid_t FPid = -1;
    std::string FDisplay;
};

// A program started by the benchmark, stopped with it at the latest.
class TChild
{
public:
    TChild(const std::string& Path, const std::map<std::string, std::string>& Environment);
    ~TChild() { Stop(); }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    pid_t Pid() const { return FPid; }
    bool Running();
    void Stop();
    // Resident memory from /proc, in kilobytes; 0 when not known.
    long ResidentKilobytes() const;

private:
    pid_t FPid = -1;
};

// The environment a Qt program on this display gets: the benchmark's own, with these in front.
std::map<std::string, std::string> QtOnDisplay(const std::string& Display, const std::string& RuntimeDir);
