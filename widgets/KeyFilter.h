// Character filter of a text box, in the manner of an edit's key-press handler: only the
// characters the box admits reach it; Enter takes the box's text.
#pragma once

#include <QObject>
#include <functional>
#include <string>

class QLineEdit;

// Whether a key (Qt::Key) edits or moves within a text box without typing a character: Delete,
// the arrows, Home, End, the paging keys, Insert, Tab.
bool TypesNoCharacter(int key);

class TKeyFilter : public QObject {
  public:
    // Admits(c) tells whether character c (a code point; 8 = Backspace, 13 = Enter) is admitted.
    // A refused character is dropped and Refused is shown in an information box (no box when
    // Refused is empty). Keys that type no character pass untouched, whatever text the platform
    // reports with them: the keys of TypesNoCharacter (also with Shift or Ctrl) and every key
    // without text (function keys). On an admitted Enter, OnEnter runs (through the general
    // error handler); Enter itself never reaches the box.
    TKeyFilter(QLineEdit* box, std::function<bool(char32_t)> Admits, std::string Refused);

    std::function<void()> OnEnter;

    // The main window's numeric boxes: digits, the decimal separator, Backspace and Enter.
    static std::function<bool(char32_t)> Numeric(char32_t separator);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<bool(char32_t)> FAdmits;
    std::string FRefused;
};

// The main window's numeric-box filter: Numeric(*separator) with the text
// "В данном поле должны вводится только числовые значения!". *separator is read at every key,
// so boxes built before the locale's separator is known follow it; it must outlive the box
// (the window global DecSeparator). Main thread.
TKeyFilter* NumericKeyFilter(QLineEdit* box, const char32_t* separator);

class QComboBox;

// A drop-down list that takes no typed characters: a key that types one does nothing (no
// keyboard search), the arrow and paging keys, F4 and Alt+Down choose as usual, Tab and Esc go
// on. With SwallowWheel the wheel on the closed box does nothing either. Main thread.
class TComboKeysSwallowed : public QObject {
  public:
    explicit TComboKeysSwallowed(QComboBox* box, bool SwallowWheel = true);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool FSwallowWheel;
};
