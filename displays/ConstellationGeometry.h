// Pixel geometry of the constellation's square drawing area. No Qt.
#pragma once

#include <cmath>

#include "ConstellationRegions.h"

struct TConstellationGeometry {
    int W = 0;        // side of the square, pixels
    int Center = 0;   // W div 2: column and row of the origin
    double Scale = 0; // pixels per sample unit: W / 74000
    int CirclX0 = 0;  // bounding square of the reference circle (radius 32767 units),
    int CirclX1 = 0;  // the same on both axes
    int Grid2 = 0;    // 16QAM grid: 2 and 4 grid units in pixels
    int Grid4 = 0;
    int CrossArm = 0; // half length of the 16QAM cross: 35200 units in pixels

    static TConstellationGeometry Of(int Side) noexcept {
        TConstellationGeometry g;
        g.W = Side > 0 ? Side : 0;
        g.Scale = g.W / 74000.0;
        g.Center = g.W / 2;
        g.CirclX0 = Round(g.Center - 32767.0 * g.Scale);
        g.CirclX1 = Round(g.Center + 32767.0 * g.Scale);
        g.Grid2 = Round(constellation::GridUnit * g.Scale * 2);
        g.Grid4 = Round(constellation::GridUnit * g.Scale * 4);
        g.CrossArm = Round(35200.0 * g.Scale);
        return g;
    }

    // Pixel of a symbol: I to the right, Q upwards from the centre.
    int PixelX(int I) const noexcept { return Center + Round(I * Scale); }
    int PixelY(int Q) const noexcept { return Center - Round(Q * Scale); }

    // The system's Round: to nearest, halves to even.
    static int Round(double v) noexcept { return static_cast<int>(std::nearbyint(v)); }
};
