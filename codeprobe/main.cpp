// codeprobe FILE_IN type FILE_OUT SIZE: names the FEC code of a recording of
// demodulated soft symbols in a short report.
#include "CodeprobeMain.h"

int main(int argc, char** argv) {
    // The exit code is 0 in every case, also should the standard library throw.
    try {
        return CodeprobeMain(argc, argv);
    } catch (...) {
        return 0;
    }
}
