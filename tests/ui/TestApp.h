// The QApplication of a GUI test program (offscreen), created on first use.
#pragma once

class QApplication;

QApplication& TestApp();
