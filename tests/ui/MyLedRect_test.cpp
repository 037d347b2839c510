#include "MyLedRect.h"
#include "TestApp.h"
#include "widgets/PaintBox.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QRgb Rgb(int r, int g, int b) {
    return qRgb(r, g, b);
}

QImage Drawn(const TMyLedRect& lamp, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    lamp.Draw(painter, w, h);
    return image;
}

// The sunken square as described for the lamp: outer top row and left column light grey, the
// second row and column dark grey, the inner right column and bottom row pale, the outer right
// column and bottom row white, two white glint pixels, the state colour inside.
QRgb Expected(int x, int y, int W, int H, QRgb fill) {
    if (x == W - 1 || y == H - 1)
        return Rgb(255, 255, 255);
    if ((x == W - 2 && y >= 1) || (y == H - 2 && x >= 1))
        return Rgb(226, 226, 226);
    if (y == 0 || x == 0)
        return Rgb(180, 180, 180);
    if (y == 1 || x == 1)
        return Rgb(135, 135, 135);
    if (y == 3 && (x == 3 || x == 4))
        return Rgb(255, 255, 255);
    return fill;
}

TEST(MyLedRect, DrawsSunkenSquareInStateColour) {
    TestApp();
    TMyLedRect lamp(nullptr, clLime, clRed, false);
    for (bool active : {false, true}) {
        lamp.SetActive(active);
        const QImage image = Drawn(lamp, 17, 17);
        const QRgb fill = active ? Rgb(0, 255, 0) : Rgb(255, 0, 0);
        // The points named for a 17 x 17 box.
        EXPECT_EQ(image.pixel(0, 0), Rgb(180, 180, 180));
        EXPECT_EQ(image.pixel(1, 1), Rgb(135, 135, 135));
        EXPECT_EQ(image.pixel(15, 15), Rgb(226, 226, 226));
        EXPECT_EQ(image.pixel(16, 0), Rgb(255, 255, 255));
        EXPECT_EQ(image.pixel(0, 16), Rgb(255, 255, 255));
        EXPECT_EQ(image.pixel(3, 3), Rgb(255, 255, 255));
        EXPECT_EQ(image.pixel(4, 3), Rgb(255, 255, 255));
        EXPECT_EQ(image.pixel(8, 8), fill);
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 17; ++x)
                ASSERT_EQ(image.pixel(x, y), Expected(x, y, 17, 17, fill)) << x << "," << y;
    }
}

TEST(MyLedRect, OtherSizesAndColours) {
    TestApp();
    TMyLedRect lamp(nullptr, 0x00123456, 0x00ABCDEF, true);
    EXPECT_EQ(lamp.ActiveColor(), 0x00123456u);
    EXPECT_EQ(lamp.InactiveColor(), 0x00ABCDEFu);
    EXPECT_TRUE(lamp.Active());
    // Colour values hold red in the lowest byte.
    const QImage image = Drawn(lamp, 20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(image.pixel(x, y), Expected(x, y, 20, 20, Rgb(0x56, 0x34, 0x12))) << x << "," << y;
    lamp.SetActive(false);
    EXPECT_EQ(Drawn(lamp, 14, 14).pixel(7, 7), Rgb(0xEF, 0xCD, 0xAB));
}

// On a screen scaled by 1.5 each pixel of the lamp covers all device pixels under it: the white
// outer column and row hide the fill colour completely, and the bevel has no gaps.
TEST(MyLedRect, ScaledScreenCoversWholePixels) {
    TestApp();
    TMyLedRect lamp(nullptr, clLime, clRed, false);
    const double scale = 1.5;
    const int W = 17, H = 17;
    QImage image(26, 26, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        lamp.Draw(painter, W, H);
    }
    for (int Y = 0; Y < 25; ++Y) {
        for (int X = 0; X < 25; ++X) {
            // The lamp pixel whose square holds the device pixel's centre.
            const int x = static_cast<int>((X + 0.5) / scale), y = static_cast<int>((Y + 0.5) / scale);
            const bool onBorder =
                std::fmod((X + 0.5) / scale, 1.0) == 0 || std::fmod((Y + 0.5) / scale, 1.0) == 0;
            if (onBorder)
                continue;
            ASSERT_EQ(image.pixel(X, Y), Expected(x, y, W, H, Rgb(255, 0, 0))) << X << "," << Y;
        }
    }
}

TEST(MyLedRect, EveryWriteRepaintsAtOnce) {
    TestApp();
    QWidget window;
    TPaintBox* box = new TPaintBox("pbiLed", &window);
    box->setGeometry(0, 0, 17, 17);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TMyLedRect lamp(&box, clLime, clRed, false);
    box->OnPaint = [&](QPainter& canvas) { lamp.Draw(canvas, box->width(), box->height()); };
    const int before = box->PaintCount();
    lamp.SetActive(true);
    lamp.SetActive(true); // unchanged state: repainted again
    EXPECT_EQ(box->PaintCount(), before + 2);
    lamp.SetInactiveColor(clLime);
    EXPECT_EQ(box->PaintCount(), before + 3);
    // The lamp reads the box through the window's field on every use.
    box = nullptr;
    lamp.SetActive(false);
}

} // namespace
