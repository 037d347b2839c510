// VIRELMM: the operator program of the VIREL-M receiver board.
// Command line: VIRELMM [device], device 0..10 among the matching boards, -1 without a board.
#include "ProgramEntry.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return RunProgram(app);
}
