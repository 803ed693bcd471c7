#pragma once
// What the Wayland benchmark stands on: a headless sway of its own (as nobody when the benchmark runs as
// root, since sway refuses to run as root), its IPC, and the programs started beside it.

#include "Process.h"

#include <string>
#include <sys/types.h>
#include <vector>

// The arguments that run a command as nobody when the benchmark runs as root, else as they are.
std::vector<std::string> AsCompositorUser(std::vector<std::string> Arguments);

struct TSwayOptions
{
    int Width = 3840;
    int Height = 2160;
    int RefreshHz = 60;
    bool Xwayland = true;
    // Extra lines for the configuration, after the benchmark's own.
    std::vector<std::string> Config;
};

class TSway
{
public:
    explicit TSway(const TSwayOptions& Options);
    ~TSway();
    TSway(const TSway&) = delete;
    TSway& operator=(const TSway&) = delete;

    // Empty when sway did not start; then Log() tells why.
    const std::string& WaylandDisplay() const { return FWaylandDisplay; }
    // Empty until Xwayland's display is known; the first X client starts Xwayland.
    const std::string& XDisplay() const { return FXDisplay; }
    // A folder of the benchmark's where files for the compositor's user can live, readable by all.
    const std::string& WorkDir() const { return FWork; }
    // The compositor user's home and runtime folders, for clients that run as that user.
    std::string Home() const { return FWork + "/home"; }
    const std::string& RuntimeDir() const { return FRuntime; }
    // An invisible cursor theme in it: XCURSOR_PATH and XCURSOR_THEME for clients.
    std::string CursorPath() const { return FWork + "/cursors"; }
    static constexpr const char* CursorTheme = "invisible";
    std::string Log() const;
    pid_t Pid() const { return FSway.Pid(); }

    // IPC message types of sway (i3's numbering).
    enum TMessage : unsigned
    {
        RunCommand = 0,
        GetOutputs = 3,
        GetTree = 4
    };
    // The reply's JSON, empty when the exchange failed.
    std::string Ipc(TMessage Type, const std::string& Payload = {});
    // True when every command of the line succeeded.
    bool Command(const std::string& Line);

private:
    bool Start(const TSwayOptions& Options);

    std::string FWork, FRuntime, FWaylandDisplay, FXDisplay;
    int FIpc = -1;
    TProcess FSway;
};
