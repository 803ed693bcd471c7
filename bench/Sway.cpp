#include "Sway.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr uid_t NobodyUid = 65534;
constexpr gid_t NogroupGid = 65534;

bool Root()
{
    return getuid() == 0;
}

bool WriteFile(const std::string& Path, const std::string& Bytes)
{
    std::ofstream File(Path, std::ios::binary | std::ios::trunc);
    File.write(Bytes.data(), std::streamsize(Bytes.size()));
    return bool(File);
}

// A cursor theme whose arrow is one black pixel at its hotspot, as good as transparent (alpha 1 of 255),
// so that what the frames show under the pointer is what the program painted: an Xcursor file of one
// 1 x 1 image, under each usual name. Not wholly transparent: Xwayland takes a wholly transparent cursor
// over a window with a pointer grab for a hidden one, locks the pointer and follows relative motion only,
// which absolute moves do not give.
bool WriteInvisibleCursorTheme(const std::string& Folder)
{
    std::string Bytes;
    const auto Put = [&Bytes](uint32_t Value) {
        for (int I = 0; I < 4; ++I)
            Bytes += char((Value >> (8 * I)) & 0xFF);
    };
    constexpr uint32_t Image = 0xfffd0002, NominalSize = 24, FileHeader = 16, TableEntry = 12;
    Put(0x72756358), Put(FileHeader), Put(0x10000), Put(1);     // magic, header size, version, entries
    Put(Image), Put(NominalSize), Put(FileHeader + TableEntry); // the one entry
    Put(36), Put(Image), Put(NominalSize), Put(1);              // the image's chunk header
    Put(1), Put(1), Put(0), Put(0), Put(0);                     // 1 x 1, hotspot, delay
    Put(0x01000000);                                            // the pixel, premultiplied ARGB
    mkdir(Folder.c_str(), 0755);
    mkdir((Folder + "/cursors").c_str(), 0755);
    bool Ok = true;
    for (const char* Name : {"left_ptr", "default", "xterm", "text", "ibeam", "arrow", "top_left_arrow"})
        Ok = WriteFile(Folder + "/cursors/" + Name, Bytes) && Ok;
    return Ok;
}

std::string FirstEntry(const std::string& Folder, const std::string& Prefix)
{
    std::string Found;
    if (DIR* Dir = opendir(Folder.c_str())) {
        while (dirent* Entry = readdir(Dir))
            if (std::strncmp(Entry->d_name, Prefix.c_str(), Prefix.size()) == 0 &&
                std::strstr(Entry->d_name, ".lock") == nullptr)
                Found = Folder + "/" + Entry->d_name;
        closedir(Dir);
    }
    return Found;
}

bool ReadAll(int Fd, void* Data, size_t Size)
{
    auto* Bytes = static_cast<char*>(Data);
    while (Size > 0) {
        const ssize_t Got = read(Fd, Bytes, Size);
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0)
            return false;
        Bytes += Got;
        Size -= size_t(Got);
    }
    return true;
}

bool WriteAll(int Fd, const void* Data, size_t Size)
{
    const auto* Bytes = static_cast<const char*>(Data);
    while (Size > 0) {
        const ssize_t Put = write(Fd, Bytes, Size);
        if (Put < 0 && errno == EINTR)
            continue;
        if (Put <= 0)
            return false;
        Bytes += Put;
        Size -= size_t(Put);
    }
    return true;
}

} // namespace

std::vector<std::string> AsCompositorUser(std::vector<std::string> Arguments)
{
    if (!Root())
        return Arguments;
    // A change of user clears the parent-death signal: setpriv sets it again, so that the process still
    // goes when the benchmark goes.
    std::vector<std::string> Result{"setpriv",        "--reuid=nobody", "--regid=nogroup",
                                    "--clear-groups", "--pdeathsig",    "KILL"};
    Result.insert(Result.end(), Arguments.begin(), Arguments.end());
    return Result;
}

TSway::TSway(const TSwayOptions& Options)
{
    if (!Start(Options)) {
        FWaylandDisplay.clear();
        FSway.Stop();
    }
}

TSway::~TSway()
{
    if (FIpc >= 0)
        close(FIpc);
    FSway.Stop();
    if (!FWork.empty())
        std::system(("rm -rf '" + FWork + "'").c_str());
}

bool TSway::Start(const TSwayOptions& Options)
{
    char Template[] = "/tmp/closed-curve-wl-bench-XXXXXX";
    if (!mkdtemp(Template))
        return false;
    FWork = Template;
    chmod(FWork.c_str(), 0755);
    FRuntime = FWork + "/runtime";
    mkdir(FRuntime.c_str(), 0700);
    mkdir(Home().c_str(), 0700);
    if (Root()) {
        if (chown(FRuntime.c_str(), NobodyUid, NogroupGid) != 0 ||
            chown(Home().c_str(), NobodyUid, NogroupGid) != 0)
            return false;
        // Xwayland puts its socket there; made by nobody, the folder would keep others out of it.
        mkdir("/tmp/.X11-unix", 01777);
        chmod("/tmp/.X11-unix", 01777);
    }
    mkdir(CursorPath().c_str(), 0755);
    if (!WriteInvisibleCursorTheme(CursorPath() + "/" + CursorTheme))
        return false;

    // One output at scale 1; windows without a frame, so that the window's client area is all its
    // surface; both the program and its peer float, by their caption, where the benchmark puts them. The
    // seat keeps the benchmark's virtual pointer when its settings change (fallback), lets clients
    // confine the pointer, and draws no cursor of its own. Xwayland's display name goes to a file.
    std::ostringstream Config;
    Config << "output HEADLESS-1 mode " << Options.Width << "x" << Options.Height << "@" << Options.RefreshHz
           << "Hz scale 1\n"
           << "xwayland " << (Options.Xwayland ? "enable" : "disable") << "\n"
           << "focus_follows_mouse no\n"
           << "default_border none\n"
           << "default_floating_border none\n"
           << "seat seat0 fallback true\n"
           << "seat * pointer_constraint enable\n"
           << "seat * xcursor_theme " << CursorTheme << " 24\n"
           << "for_window [title=\"^AddClosedCurve\"] floating enable, border none\n";
    for (const std::string& Line : Options.Config)
        Config << Line << "\n";
    if (Options.Xwayland)
        Config << "exec echo \"$DISPLAY\" > " << FRuntime << "/x-display\n";
    const std::string ConfigPath = FWork + "/config";
    if (!WriteFile(ConfigPath, Config.str()))
        return false;
    chmod(ConfigPath.c_str(), 0644);

    TEnvironment Environment{
        {"PATH", getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"},
        {"HOME", Home()},
        {"XDG_RUNTIME_DIR", FRuntime},
        {"XCURSOR_PATH", CursorPath()},
        {"WLR_BACKENDS", "headless"},
        {"WLR_LIBINPUT_NO_DEVICES", "1"},
        {"WLR_RENDERER", "pixman"},
    };
    FSway = TProcess(AsCompositorUser({"sway", "--config", ConfigPath}), Environment, FWork + "/sway.log");

    std::string Ipc;
    for (double Until = MonotonicNow() + 10; MonotonicNow() < Until; SleepSeconds(0.02)) {
        FWaylandDisplay = FirstEntry(FRuntime, "wayland-");
        Ipc = FirstEntry(FRuntime, "sway-ipc.");
        if (!FWaylandDisplay.empty() && !Ipc.empty())
            break;
        if (!FSway.Running())
            return false;
    }
    if (FWaylandDisplay.empty() || Ipc.empty())
        return false;
    FIpc = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    std::snprintf(Address.sun_path, sizeof Address.sun_path, "%s", Ipc.c_str());
    for (double Until = MonotonicNow() + 5; MonotonicNow() < Until; SleepSeconds(0.02))
        if (connect(FIpc, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0) {
            if (!Options.Xwayland)
                return true;
            // The display name is written once the configuration's commands run.
            for (double XUntil = MonotonicNow() + 5; MonotonicNow() < XUntil; SleepSeconds(0.02)) {
                std::ifstream File(FRuntime + "/x-display");
                std::string Name;
                if (std::getline(File, Name) && !Name.empty()) {
                    FXDisplay = Name;
                    return true;
                }
            }
            return true;
        }
    return false;
}

std::string TSway::Log() const
{
    std::ifstream File(FWork + "/sway.log");
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

std::string TSway::Ipc(TMessage Type, const std::string& Payload)
{
    if (FIpc < 0)
        return {};
    // "i3-ipc", the payload's length and the message's type, native byte order, then the payload.
    std::string Message = "i3-ipc";
    const uint32_t Header[2] = {uint32_t(Payload.size()), uint32_t(Type)};
    Message.append(reinterpret_cast<const char*>(Header), sizeof Header);
    Message += Payload;
    if (!WriteAll(FIpc, Message.data(), Message.size()))
        return {};
    char Magic[6];
    uint32_t ReplyHeader[2];
    if (!ReadAll(FIpc, Magic, sizeof Magic) || !ReadAll(FIpc, ReplyHeader, sizeof ReplyHeader))
        return {};
    std::string Reply(ReplyHeader[0], '\0');
    if (!ReadAll(FIpc, Reply.data(), Reply.size()))
        return {};
    return Reply;
}

bool TSway::Command(const std::string& Line)
{
    const std::string Reply = Ipc(RunCommand, Line);
    return !Reply.empty() && Reply.find("\"success\": false") == std::string::npos &&
           Reply.find("\"success\":false") == std::string::npos;
}
