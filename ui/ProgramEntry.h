// The program entry of VIRELMM.
#pragma once

class QApplication;

// Main thread, after QApplication has taken its own options from the command line. Installs the
// Qt platform services, reads the device number from the first argument, creates the windows,
// shows the main window and runs the message loop; returns the exit code (0 after a close and
// after a command-line error).
int RunProgram(QApplication& app);
