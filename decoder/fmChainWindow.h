// Base of the decoder chain's settings windows: a tool window that centres itself on the main
// window whenever it is shown and refreshes the main window's chain summary when it is closed.
#pragma once

#include "widgets/Form.h"
#include "widgets/SlotGuard.h"

#include <functional>
#include <initializer_list>

class QButtonGroup;
class QGroupBox;
class QListWidget;
class QPushButton;

// Main thread only.
class TChainWindow : public TForm {
  public:
    TChainWindow(const QString& Name, const QString& Caption);

  protected:
    // Fills the window from its settings record; runs on every show, after the centring.
    virtual void ShowSettings() = 0;

    void FormShow() override;
    // The main window's UpdateDecoder.
    void FormClose() override;

    // A slot that runs fn with the signal's arguments through the general error handler.
    template <class F> static auto GuardedSlot(F fn) {
        return [fn](auto&&... args) { RunGuarded([&] { fn(args...); }); };
    }

    // A kind list that behaves like radio buttons: row Row ticked and selected, every other row
    // unticked, without running the list's handlers. A row outside the list ticks nothing and
    // selects row 0.
    static void TickOnly(QListWidget* List, int Row);

    // A radio group (objectName and accessible name given) of one button per text, ids 0, 1, ...
    // in order, at the top of a vertical layout.
    static QGroupBox* RadioGroup(const char* Name, const char* AccessibleName,
                                 std::initializer_list<const char*> Texts, QButtonGroup*& Buttons);

    // A notebook page (objectName Page) holding only such a radio group.
    static QWidget* RadioGroupPage(const char* Page, const char* Name, const char* AccessibleName,
                                   std::initializer_list<const char*> Texts, QGroupBox*& Group,
                                   QButtonGroup*& Buttons);

    // The window's frame: List on the left (aligned by ListAlignment), the group "Настройки"
    // (objectName GroupName, returned) holding Notebook on the right, and below them on the right
    // the button "Применить" (objectName bApply, set into Apply) that runs ApplyClick guarded.
    QGroupBox* LayOutChain(QListWidget* List, Qt::Alignment ListAlignment, const char* GroupName,
                           QWidget* Notebook, QPushButton*& Apply, std::function<void()> ApplyClick);
};
