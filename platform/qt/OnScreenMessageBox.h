// A message box that appears over the centre of its owner window and wholly inside the screen.
#pragma once

#include <QMessageBox>

#include "platform/qt/ScreenPlacement.h"

namespace platform {

class OnScreenMessageBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // the box takes its size here
        CentreOn(this, parentWidget());
        KeepOnScreen(this);
    }
};

} // namespace platform
