// Character filter of a text box, in the manner of an edit's key-press handler: only the
// characters the box admits reach it; Enter takes the box's text.
#pragma once

#include <QObject>
#include <functional>
#include <string>

#include "platform/MessageService.h"

class QKeyEvent;
class QLineEdit;
class QMenu;

// Whether a key (Qt::Key) edits or moves within a text box without typing a character: Delete,
// the arrows, Home, End, the paging keys, Insert, Tab.
bool TypesNoCharacter(int key);

class TKeyFilter : public QObject {
  public:
    // Admits(c) tells whether character c (a code point; 8 = Backspace, 13 = Enter) is admitted.
    //
    // Typed keys: a typed character that is refused is dropped and Refused is shown in a box of
    // kind Kind (no box when Refused is empty). Keys that type no character pass untouched,
    // whatever text the platform reports with them: the keys of TypesNoCharacter (also with
    // Shift or Ctrl), every key without text (function keys), every key whose text is control
    // characters only (Esc, and Ctrl+letter as X11 reports it) and every key with Ctrl or Alt
    // (the box's own shortcuts: select all, copy, cut, undo); such a key types no character into
    // the box. On an admitted Enter, OnEnter runs (through the general error handler); Enter
    // itself never reaches the box.
    //
    // Text that arrives otherwise (a paste by Ctrl+V, Shift+Insert, the context menu or the
    // middle button, a drop, an input method's or a key's several characters at once) enters
    // whole when every character of it is admitted and not a control character, otherwise not at
    // all, without a box. An input method's single character counts as a typed one.
    TKeyFilter(QLineEdit* box, std::function<bool(char32_t)> Admits, std::string Refused,
               platform::MessageKind Kind = platform::MessageKind::Information);

    std::function<void()> OnEnter;

    // The main window's numeric boxes: digits, the decimal separator, Backspace and Enter.
    static std::function<bool(char32_t)> Numeric(char32_t separator);

    // Whether every character of Text may enter the box (an empty text may).
    bool AdmitsText(const QString& Text) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool KeyPress(QKeyEvent* key);
    void Refuse();
    // The box's standard context menu, its paste item taking only admitted text.
    QMenu* ContextMenu();

    QLineEdit* FBox;
    std::function<bool(char32_t)> FAdmits;
    std::string FRefused;
    platform::MessageKind FKind;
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
