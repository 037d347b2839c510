// A plain drawing surface owned by a window; its paint event calls OnPaint.
#pragma once

#include <QWidget>
#include <functional>

class QPainter;

class TPaintBox : public QWidget {
  public:
    explicit TPaintBox(const QString& name, QWidget* parent = nullptr);

    // Called on the main thread from every paint event, with a painter on the box.
    std::function<void(QPainter&)> OnPaint;

    // Number of paint events handled so far (each synchronous repaint counts one).
    int PaintCount() const noexcept { return FPaintCount; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int FPaintCount = 0;
};
