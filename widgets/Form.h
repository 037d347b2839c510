// Base of the program's windows: created once at start-up, afterwards only shown and hidden.
#pragma once

#include <QWidget>
#include <atomic>

class TForm : public QWidget {
  public:
    // name: the window's system name (objectName); caption: its title bar text.
    TForm(const QString& name, const QString& caption);

    // Whether the window is shown. Safe from any thread (the readers ask it).
    bool Visible() const noexcept { return FVisible.load(std::memory_order_acquire); }

    // How many windows were created before this one (the program creates them in a fixed order).
    int CreationOrder() const noexcept { return FCreationOrder; }

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    // Shows the window non-modal (a hidden one runs its show event) and brings it to the front
    // with the keyboard focus, on its last focused control or else its first: keys such as Esc
    // and Alt+F4 then act on it. Every window the operator opens is opened so. Main thread.
    void ShowInFront();

    // The program window that holds Object (a widget); nullptr for other windows (dialogs, message
    // boxes, popups). Qt hands no key to a window that a modal window blocks. Main thread.
    static TForm* FormOf(const QObject* Object);

  protected:
    // Show event: runs when the window is shown (not when restored from the task bar). Afterwards
    // the window is kept wholly inside the screen's available area.
    virtual void FormShow() {}
    // Close query: false refuses the close.
    virtual bool FormCloseQuery() { return true; }
    // Close event: runs after an allowed close, before the window hides.
    virtual void FormClose() {}

    // Centres the window on the window that owns it (its parent), if any.
    void CentreOnOwner();

    // Esc anywhere in the window closes it (a shortcut of the window, "EscClose").
    void CloseOnEscape();

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    std::atomic<bool> FVisible{false};
    int FCreationOrder;
};
