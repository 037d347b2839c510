// A square status lamp drawn on a paint box of a window.
#pragma once

#include <cstdint>

class QPainter;
class TPaintBox;

// Colour value of the platform: red in the lowest byte, then green, then blue.
using TColor = std::uint32_t;
inline constexpr TColor clLime = 0x0000FF00;
inline constexpr TColor clRed = 0x000000FF;

class TMyLedRect {
  public:
    // obj: the window's paint-box field; the lamp reads the box through it on every use.
    // Sets both colours and the state and repaints. Main thread only.
    TMyLedRect(TPaintBox** obj, TColor ActCol, TColor InActCol, bool isactive);

    TColor ActiveColor() const noexcept { return CActiveColor; }
    void SetActiveColor(TColor value);
    TColor InactiveColor() const noexcept { return CInactiveColor; }
    void SetInactiveColor(TColor value);
    bool Active() const noexcept { return CActive; }
    // Stores the state and repaints at once, also when the state did not change. The box's
    // accessible description tells the state: "включён" when active, "выключен" when not.
    void SetActive(bool value);

    // Paints the lamp on a W x H box; called from the paint event of the lamp's box.
    void Draw(QPainter& canvas, int W, int H) const;

  private:
    void Repaint();

    TColor CActiveColor = 0;
    TColor CInactiveColor = 0;
    bool CActive = false;
    TPaintBox** LedObject;
};
