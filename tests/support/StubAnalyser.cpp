// Stand-in for the analysers codeprobe and muxsift in the reader tests.
//
// Writes its arguments, one a line, into "<argv[0]>.args", its scheduling policy (a number) into
// "<argv[0]>.sched", then the report file: the third
// argument of four (codeprobe: FILE_IN type FILE_OUT SIZE) or the second of two (muxsift:
// FILE_IN FILE_OUT). The environment variable STUB_ANALYSER_MODE picks what it leaves:
//   report (default)  a CP1251 text report naming the input's size
//   empty             an empty report file
//   none              no report file
//   hang              waits up to 60 s before the report (for stop requests)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <thread>

int main(int argc, char** argv) {
    {
        std::ofstream args(std::string(argv[0]) + ".args", std::ios::binary | std::ios::trunc);
        for (int i = 1; i < argc; ++i)
            args << argv[i] << '\n';
    }
    std::ofstream(std::string(argv[0]) + ".sched") << sched_getscheduler(0) << '\n';
    if (argc != 5 && argc != 3)
        return 2;
    const char* input = argv[1];
    const char* report = argc == 5 ? argv[3] : argv[2];
    const char* modeText = std::getenv("STUB_ANALYSER_MODE");
    const std::string mode = modeText ? modeText : "report";
    if (mode == "hang")
        std::this_thread::sleep_for(std::chrono::seconds(60));
    if (mode == "none")
        return 0;
    std::ofstream out(report, std::ios::binary | std::ios::trunc);
    if (mode == "empty")
        return 0;
    struct stat st {};
    const long long size = ::stat(input, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
    // "Отчёт" in CP1251, then the input's size.
    out << "\xCE\xF2\xF7\xB8\xF2\r\ninput " << size << "\r\n";
    return 0;
}
