// codeprobe FILE_IN type FILE_OUT SIZE: names the FEC code of a recording of
// demodulated soft symbols in a short report.
#include "CodeprobeMain.h"

int main(int argc, char** argv) {
    return CodeprobeMain(argc, argv);
}
