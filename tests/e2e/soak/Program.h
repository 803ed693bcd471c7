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

    std::string ErrorOutput() const;
    // Lines of its standard error that a sanitizer wrote.
    std::vector<std::string> SanitizerReports() const;
    const std::string& ErrorFile() const { return FErrorFile; }
    // Keeps the file of its standard error after the soak, for a look at what went wrong.
    void KeepErrorFile() { FKeep = true; }

private:
    pid_t FPid = -1;
    int FStatus = 0;
    bool FEnded = false;
    bool FKeep = false;
    std::string FErrorFile;
};
