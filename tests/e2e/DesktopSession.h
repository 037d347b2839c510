// A private desktop session for tests that look at the program as a screen reader does: an X
// server (Xvfb) on a free display, a D-Bus session bus, and the AT-SPI accessibility bus that
// the session bus starts on demand (at-spi-bus-launcher; the registry daemon follows on the
// accessibility bus). Nothing of the machine's own session is used: the buses live in a private
// temporary folder, which goes with the session.
//
// Every process started here, and whatever those start, stays below the test process (it
// becomes their subreaper) and is ended and reaped by Stop or the destructor, also when a test
// fails. Main thread of the test; one session at a time per process.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

class TDesktopSession {
  public:
    TDesktopSession();
    ~TDesktopSession();
    TDesktopSession(const TDesktopSession&) = delete;
    TDesktopSession& operator=(const TDesktopSession&) = delete;

    // Starts the X server and the session bus and brings up the accessibility bus. Returns an
    // empty text when all runs, otherwise why not (a tool missing, a server refusing). Blocks up
    // to about a minute.
    std::string Start();
    // Ends every process below the test process (SIGTERM, SIGKILL after a few seconds) and reaps
    // them; also the program a test started and left running.
    void Stop();

    // What a client of the session needs: DISPLAY, DBUS_SESSION_BUS_ADDRESS, XDG_RUNTIME_DIR
    // (and a private configuration home). Empty before Start.
    const std::map<std::string, std::string>& Env() const { return env_; }
    // The accessibility bus's address, as the launcher tells it.
    const std::string& AccessibilityBus() const { return a11yBus_; }
    // The text the session's servers wrote to their standard error (for failure messages).
    std::string Logs() const;

  private:
    // Starts `argv` in the session's environment, its output into `log` in the folder.
    pid_t Spawn(const std::vector<std::string>& argv, const std::string& log, int passFd = -1);
    // Starts a server that writes a line on descriptor 3 when it is ready; that line, or empty
    // when none came within 30 s.
    std::string StartReporting(const std::vector<std::string>& argv, const std::string& log);
    static std::string ReadLine(int fd, int timeoutMs);

    std::filesystem::path dir_;
    std::map<std::string, std::string> env_;
    std::string a11yBus_;
    bool wasSubreaper_ = false;
    bool started_ = false;
};

// Process ids of every living descendant of this process.
std::vector<pid_t> Descendants();
