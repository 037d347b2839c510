// The QApplication of a GUI test program (offscreen), created on first use.
#pragma once

#include <gtest/gtest.h>

class QApplication;

QApplication& TestApp();

// A test whose members may be widgets: the application exists before they are built.
class TQtTest : public ::testing::Test {
  protected:
    TQtTest() { TestApp(); }
};
