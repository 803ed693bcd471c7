#pragma once
// The program under soak, started as its own process with its standard error kept in a file.

#include <string>
#include <sys/types.h>
#include <vector>

class TProgram
{
public:
    explicit TProgram(const std::string& Path);
    ~TProgram();
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    bool Running();
    // How it ended, in words, once it has.
    std::string Ending() const;
    // Waits up to TimeoutMs for it to end by itself: its exit status, or -1 when it did not exit.
    int WaitForExit(int TimeoutMs);
    void Kill();
    // Once it has ended: starts it again, its standard error going on in the same file.
    void Restart();

    // Its resident memory in kilobytes and its open file descriptors, while it runs; -1 when unknown.
    long ResidentKilobytes() const;
    int OpenDescriptors() const;

    std::string ErrorOutput() const;
    // Lines of its standard error that a sanitizer wrote.
    std::vector<std::string> SanitizerReports() const;
    const std::string& ErrorFile() const { return FErrorFile; }
    // Keeps the file of its standard error after the soak, for a look at what went wrong.
    void KeepErrorFile() { FKeep = true; }

private:
    void Spawn();

    std::string FPath;
    pid_t FPid = -1;
    int FStatus = 0;
    bool FEnded = false;
    bool FKeep = false;
    std::string FErrorFile;
};
