/*
 * Runs a private headless desktop for end-to-end tests: an Xvfb display, a session D-Bus daemon on
 * a socket in a scratch directory, and the accessibility bus started through that daemon. Start
 * launches them in that order, because each step needs the address the previous one reported, and
 * gathers those addresses into env_. Every later Spawn overlays env_ on this process's
 * environment. Logs go to files in the scratch directory. Stop finds every descendant through
 * /proc, terminates it and reaps it; it can also reach orphans because Start made this process a
 * child subreaper. The destructor calls Stop, then deletes the directory.
 */
#include "DesktopSession.h"
#include "ChildProcess.h"
#include "ScratchDir.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The executable `name` on PATH, or empty.
std::string OnPath(const std::string& name) {
    // When PATH is unset, only /usr/bin and /bin are searched.
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((fs::path(dir) / name).c_str(), X_OK) == 0)
            return (fs::path(dir) / name).string();
    return {};
}

// The first executable of `candidates`, or empty.
std::string FirstExecutable(std::initializer_list<const char*> candidates) {
    for (const char* c : candidates)
        if (access(c, X_OK) == 0)
            return c;
    return {};
}

// A string of nothing but blanks and line breaks gives an empty result.
std::string Trim(std::string text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

} // namespace

// Takes one snapshot of /proc as a parent-to-child map, then walks it depth first from this
// process. A process that starts or ends during the scan may be missed.
std::vector<pid_t> Descendants() {
    std::multimap<pid_t, pid_t> children; // parent -> child
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // /proc/<pid>/stat: pid (comm) state ppid ...; comm may hold blanks and parentheses.
        const std::string stat = ReadAll(entry.path() / "stat");
        // The last ')' is searched for because the command name itself may contain ')'.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        // The state field comes after the name and the parent pid after that; an entry that cannot
        // be parsed, such as a process that vanished mid-scan, is left out.
        if (rest >> state >> parent)
            children.emplace(parent, static_cast<pid_t>(std::stol(name)));
    }
    std::vector<pid_t> found;
    std::vector<pid_t> open = {getpid()};
    while (!open.empty()) {
        const pid_t parent = open.back();
        open.pop_back();
        const auto [first, last] = children.equal_range(parent);
        for (auto it = first; it != last; ++it) {
            found.push_back(it->second);
            open.push_back(it->second);
        }
    }
    return found;
}

// The test tag and the pid keep directories of concurrent tests apart; mkdtemp replaces the six
// X's.
TDesktopSession::TDesktopSession() {
    std::string pattern = (fs::temp_directory_path() / ("virelmm-desktop-" + testsupport::TestFileTag() +
                                                        "-" + std::to_string(::getpid()) + "-XXXXXX"))
                              .string();
    if (mkdtemp(pattern.data()) == nullptr) // mode 0700, as XDG_RUNTIME_DIR must be
        throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
}

// Children are stopped before the directory is removed, so none can write into it during removal.
TDesktopSession::~TDesktopSession() {
    Stop();
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

pid_t TDesktopSession::Spawn(const std::vector<std::string>& argv, const std::string& log, int passFd) {
    std::map<std::string, std::string> vars = CurrentEnvironment();
    for (const auto& [key, value] : env_)
        vars[key] = value;
    // The same file is given for standard output and standard error, so one log holds both.
    return SpawnProcess(argv, vars, dir_ / log, dir_ / log, passFd);
}

std::string TDesktopSession::StartReporting(const std::vector<std::string>& argv, const std::string& log) {
    int fds[2];
    // O_CLOEXEC keeps stray copies of the pipe out of other children; the dup2 in SpawnProcess
    // gives the child a descriptor 3 without that flag.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    Spawn(argv, log, fds[1]);
    // Closing this copy of the write end lets ReadLine see end of file if the child exits without
    // writing.
    close(fds[1]);
    // The child has 30 seconds to report; on a time-out, an early exit or a pipe failure, the
    // result is empty.
    const std::string line = Trim(ReadLine(fds[0], 30000));
    close(fds[0]);
    return line;
}

// Reads one byte at a time, so nothing after the newline is taken from the pipe. The deadline is
// fixed once, so retries after EINTR do not extend it. A time-out, an error or end of file returns
// an empty string, and any partial line is dropped.
std::string TDesktopSession::ReadLine(int fd, int timeoutMs) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {};
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};
        char c = 0;
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {}; // the writer ended without a line
        if (c == '\n')
            return line;
        line += c;
    }
}

std::string TDesktopSession::Start() {
    const std::string xvfb = OnPath("Xvfb");
    const std::string daemon = OnPath("dbus-daemon");
    const std::string send = OnPath("dbus-send");
    const std::string launcher =
        FirstExecutable({"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher",
                         "/usr/lib/x86_64-linux-gnu/at-spi-bus-launcher"});
    // Each tool is checked before anything starts; the message names the first one missing and its
    // package.
    for (const auto& [tool, package] : {std::pair{xvfb, "Xvfb (xvfb)"},
                                        {daemon, "dbus-daemon (dbus-daemon)"},
                                        {send, "dbus-send (dbus-bin)"},
                                        {launcher, "at-spi-bus-launcher (at-spi2-core)"}})
        if (tool.empty())
            return std::string(package) + " is not installed";

    // The earlier subreaper setting is saved so Stop can restore it.
    int was = 0;
    prctl(PR_GET_CHILD_SUBREAPER, &was);
    wasSubreaper_ = was != 0;
    prctl(PR_SET_CHILD_SUBREAPER, 1); // orphans of the session come back to this process
    // Set before the first child starts, so Stop also cleans up after a start that fails part-way.
    started_ = true;

    // The X server tells its display number on descriptor 3 once it accepts clients.
    const std::string display = StartReporting(
        {xvfb, "-displayfd", "3", "-screen", "0", "1366x768x24", "-nolisten", "tcp", "-noreset"}, "xvfb.log");
    if (display.empty())
        return "Xvfb did not start:\n" + Logs();
    // The display number arrives bare, for example "99", and becomes ":99".
    env_["DISPLAY"] = ":" + display;
    env_["XDG_RUNTIME_DIR"] = dir_.string();
    env_["XDG_CONFIG_HOME"] = (dir_ / "config").string();
    env_["XDG_CACHE_HOME"] = (dir_ / "cache").string();
    env_["GSETTINGS_BACKEND"] = "memory";

    // The session bus: private socket, and as its only service the accessibility bus's launcher.
    fs::create_directories(dir_ / "services");
    // This file lets the daemon start the launcher when the name org.a11y.Bus is first asked for.
    std::ofstream(dir_ / "services" / "org.a11y.Bus.service")
        << "[D-BUS Service]\nName=org.a11y.Bus\nExec=" << launcher << " --launch-immediately --a11y=1\n";
    std::ofstream(dir_ / "session.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:dir="
        << dir_.string()
        << "</listen>\n"
           "  <servicedir>"
        << (dir_ / "services").string()
        << "</servicedir>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
    const std::string address = StartReporting(
        {daemon, "--config-file=" + (dir_ / "session.conf").string(), "--nofork", "--print-address=3"},
        "dbus.log");
    if (address.empty())
        return "dbus-daemon did not start:\n" + Logs();
    env_["DBUS_SESSION_BUS_ADDRESS"] = address;

    // Asking for the accessibility bus starts the launcher; its answer says the bus is up.
    const pid_t ask = Spawn({send, "--session", "--print-reply=literal", "--reply-timeout=30000",
                             "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"},
                            "getaddress.log");
    int status = 0;
    // Retries only when interrupted by a signal.
    while (waitpid(ask, &status, 0) < 0 && errno == EINTR) {
    }
    a11yBus_ = Trim(ReadAll(dir_ / "getaddress.log"));
    // Success needs a normal exit with status 0 and a reply that begins with "unix:".
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || a11yBus_.rfind("unix:", 0) != 0)
        return "the accessibility bus did not start:\n" + Logs();
    return {};
}

// Logs that were never written are left out.
std::string TDesktopSession::Logs() const {
    std::string text;
    for (const char* log : {"xvfb.log", "dbus.log", "getaddress.log"})
        if (fs::exists(dir_ / log))
            text += std::string("--- ") + log + "\n" + ReadAll(dir_ / log);
    return text;
}

void TDesktopSession::Stop() {
    if (!started_)
        return;
    // Cleared first, so a second call, for example from the destructor after an explicit Stop,
    // does nothing.
    started_ = false;
    for (pid_t pid : Descendants())
        kill(pid, SIGTERM);
    // What has not ended after a few seconds is killed, again as long as any is left; the loop
    // below reaps until this process has no child left (orphans come back to it).
    std::mutex mutex;
    std::condition_variable reaped;
    bool done = false;
    // Waits 5 seconds and then every second after that, sending SIGKILL to whatever descendants
    // remain, until the reaping loop sets done.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        auto wait = std::chrono::seconds(5);
        while (!reaped.wait_for(lock, wait, [&] { return done; })) {
            for (pid_t pid : Descendants())
                kill(pid, SIGKILL);
            wait = std::chrono::seconds(1);
        }
    });
    for (;;) {
        int status = 0;
        // waitpid(-1) also reaps orphans reparented to this process; the loop ends on any error
        // other than EINTR, normally ECHILD once no child is left.
        if (waitpid(-1, &status, 0) > 0 || errno == EINTR)
            continue;
        break; // ECHILD
    }
    {
        std::lock_guard lock(mutex);
        // Set under the mutex so the watchdog's wait predicate cannot miss it.
        done = true;
    }
    reaped.notify_one();
    watchdog.join();
    prctl(PR_SET_CHILD_SUBREAPER, wasSubreaper_ ? 1 : 0);
    // Cleared so a later Start builds the session addresses afresh.
    env_.clear();
}
