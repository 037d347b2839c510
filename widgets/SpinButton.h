// A spin button: two small arrow buttons, up above down, that repeat while held. It takes the
// focus with Tab; Up and Down (and their automatic repeats) then step as a click on the arrows.
#pragma once

#include <QWidget>
#include <functional>

class QToolButton;

class TSpinButton : public QWidget {
  public:
    // name: the system name (objectName); the arrows are named name + "Up" and name + "Down".
    explicit TSpinButton(const QString& name, QWidget* parent = nullptr);

    // Main thread, on every press and every repeat of a held arrow; run through the general
    // error handler.
    std::function<void()> OnUpClick;
    std::function<void()> OnDownClick;

    QToolButton* UpButton() const { return FUp; }
    QToolButton* DownButton() const { return FDown; }

    // Accessible names of the arrows: caption + " больше" / caption + " меньше"; the widget's own
    // accessible name becomes caption + " больше/меньше" (apart from the field it steps, which
    // bears the caption), its hint `hint`.
    void SetCaption(const QString& caption, const QString& hint = {});

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QToolButton* FUp;
    QToolButton* FDown;
};
