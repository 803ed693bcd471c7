#include "Program.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

TProgram::TProgram(const std::string& Path)
{
    const char* Temp = std::getenv("TMPDIR");
    std::string Pattern = std::string(Temp && *Temp ? Temp : "/tmp") + "/closed-curve-soak-XXXXXX";
    const int Fd = mkstemp(Pattern.data());
    if (Fd < 0)
        throw std::runtime_error("cannot make a file for the program's standard error");
    FErrorFile = Pattern;
    close(Fd);
    FPath = Path;
    Spawn();
}

void TProgram::Spawn()
{
    const int Fd = open(FErrorFile.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (Fd < 0)
        throw std::runtime_error("cannot open " + FErrorFile);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Fd, STDERR_FILENO);
    posix_spawn_file_actions_addclose(&Actions, Fd);
    char* Argv[] = {const_cast<char*>(FPath.c_str()), nullptr};
    const int Error = posix_spawn(&FPid, FPath.c_str(), &Actions, nullptr, Argv, environ);
    posix_spawn_file_actions_destroy(&Actions);
    close(Fd);
    if (Error != 0)
        throw std::runtime_error("cannot start " + FPath + ": " + std::strerror(Error));
    FEnded = false;
    FStatus = 0;
}

void TProgram::Restart()
{
    Kill();
    Spawn();
}

long TProgram::ResidentKilobytes() const
{
    std::ifstream Status("/proc/" + std::to_string(FPid) + "/status");
    for (std::string Line; std::getline(Status, Line);)
        if (Line.rfind("VmRSS:", 0) == 0)
            return std::strtol(Line.c_str() + 6, nullptr, 10);
    return -1;
}

int TProgram::OpenDescriptors() const
{
    std::error_code Error;
    int Count = 0;
    for (std::filesystem::directory_iterator It("/proc/" + std::to_string(FPid) + "/fd", Error), End;
         !Error && It != End; It.increment(Error))
        ++Count;
    return Error ? -1 : Count;
}

TProgram::~TProgram()
{
    Kill();
    if (!FKeep)
        unlink(FErrorFile.c_str());
}

bool TProgram::Running()
{
    if (FEnded)
        return false;
    const pid_t Result = waitpid(FPid, &FStatus, WNOHANG);
    if (Result == FPid || (Result < 0 && errno == ECHILD))
        FEnded = true;
    return !FEnded;
}

std::string TProgram::Ending() const
{
    if (!FEnded)
        return "still running";
    if (WIFEXITED(FStatus))
        return "exited with status " + std::to_string(WEXITSTATUS(FStatus));
    if (WIFSIGNALED(FStatus))
        return std::string("ended by signal ") + std::to_string(WTERMSIG(FStatus)) + " (" +
               strsignal(WTERMSIG(FStatus)) + ")";
    return "ended";
}

int TProgram::WaitForExit(int TimeoutMs)
{
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (Running() && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return FEnded && WIFEXITED(FStatus) ? WEXITSTATUS(FStatus) : -1;
}

void TProgram::Kill()
{
    if (!Running())
        return;
    ::kill(FPid, SIGKILL);
    waitpid(FPid, &FStatus, 0);
    FEnded = true;
}

std::string TProgram::ErrorOutput() const
{
    std::ifstream File(FErrorFile);
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

std::vector<std::string> TProgram::SanitizerReports() const
{
    std::vector<std::string> Reports;
    std::istringstream Text(ErrorOutput());
    for (std::string Line; std::getline(Text, Line);)
        if (Line.find("Sanitizer") != std::string::npos || Line.find("runtime error:") != std::string::npos)
            Reports.push_back(Line);
    return Reports;
}
