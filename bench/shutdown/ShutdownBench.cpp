// Shutdown benchmark: starts the program on the simulated board (offscreen) several times, each
// closed through its normal close, and sets the time from the close request to the process's end
// against the time from the launch to the main window's first show (start-up over).
//
// bench_shutdown [--runs N] [--program PATH]; PATH defaults to ../bin/VIRELMM beside this
// program. The program folder is copied to a temporary folder, so every run starts from the
// default settings and the build's Config.ini stays as it is. Run i (0..N-1) is closed
// 1000 + 1000 i / N ms after its start-up began (VIRELM_TEST_CLOSE_MS), so the close requests
// spread over one wait time-out of the demodulator readers.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct TRun {
    double Startup = 0; // launch to the end of the first show, s
    double Close = 0;   // close request to the process's end, s
};

// The value after "key: " on a line of the program's output.
std::optional<double> Stamp(const std::string& out, const std::string& key) {
    const std::string tag = "\n" + key + ": ";
    const std::size_t at = ("\n" + out).find(tag);
    if (at == std::string::npos)
        return std::nullopt;
    return std::strtod(out.c_str() + at + tag.size() - 1, nullptr);
}

std::optional<TRun> RunOnce(const fs::path& program, int closeMs, std::string& error) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "VIRELM_", 7) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.emplace_back(*e);
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    env.emplace_back("VIRELM_TEST_MESSAGES=stderr");
    env.emplace_back("VIRELM_TEST_TIMES=1");
    env.emplace_back("VIRELM_TEST_CLOSE_MS=" + std::to_string(closeMs));
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};

    pid_t pid = 0;
    const double launched = Now();
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        error = std::string("cannot start ") + path + ": " + std::strerror(rc);
        return std::nullopt;
    }
    std::string out;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(pipeFds[0], buf, sizeof buf);
        if (n > 0)
            out.append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const double ended = Now();

    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "the program did not end with code 0";
        return std::nullopt;
    }
    if (out.find("Dev.") == std::string::npos) {
        error = "the program did not start on the simulated board: " + out;
        return std::nullopt;
    }
    const std::optional<double> shown = Stamp(out, "shown");
    const std::optional<double> closing = Stamp(out, "close");
    if (!shown || !closing) {
        error = "no time stamps in the program's output: " + out;
        return std::nullopt;
    }
    return TRun{*shown - launched, ended - *closing};
}

} // namespace

int main(int argc, char** argv) {
    int runs = 9;
    fs::path program = fs::path(argv[0]).parent_path() / ".." / "bin" / "VIRELMM";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--program" && i + 1 < argc)
            program = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--program PATH]\n", argv[0]);
            return 2;
        }
    }
    std::error_code ec;
    const fs::path source = fs::canonical(program, ec).parent_path();
    if (ec) {
        std::fprintf(stderr, "no program at %s\n", program.c_str());
        return 1;
    }
    char scratch[] = "/tmp/virelm-shutdown-XXXXXX";
    if (!mkdtemp(scratch)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = fs::path(scratch) / "bin";
    fs::copy(source, folder, fs::copy_options::recursive, ec);
    if (ec) {
        std::fprintf(stderr, "cannot copy %s: %s\n", source.c_str(), ec.message().c_str());
        fs::remove_all(scratch, ec);
        return 1;
    }

    std::vector<double> startup, closing;
    std::printf("%4s %9s %11s %10s %6s\n", "run", "close at", "start-up s", "close s", "ratio");
    int code = 0;
    for (int i = 0; i < runs; ++i) {
        fs::remove(folder / "Config.ini", ec); // every run from the default settings
        const int closeMs = 1000 + 1000 * i / runs;
        std::string error;
        const std::optional<TRun> run = RunOnce(folder / "VIRELMM", closeMs, error);
        if (!run) {
            std::fprintf(stderr, "run %d: %s\n", i + 1, error.c_str());
            code = 1;
            break;
        }
        startup.push_back(run->Startup);
        closing.push_back(run->Close);
        std::printf("%4d %7d ms %11.3f %10.3f %6.2f\n", i + 1, closeMs, run->Startup, run->Close,
                    run->Close / run->Startup);
        std::fflush(stdout);
    }
    if (code == 0) {
        const double s = Median(startup), c = Median(closing);
        std::printf("median: start-up %.3f s, close %.3f s\n", s, c);
        std::printf("close / start-up: %.2f\n", c / s);
    }
    fs::remove_all(scratch, ec);
    return code;
}
