// Persisted fields of the panorama window (TfmPanorama); plain data the window embeds.
#pragma once

#include <cstdint>

struct TPanoramaSettings {
    double ViewBand{};        // width of the shown band, MHz, 1..72
    double CentrFreq{};       // centre of the shown band, kHz
    std::uint8_t RefSpeed{};  // refresh-speed item 0..2
    std::uint16_t UsredNew{}; // requested coarse averaging, 1..256
    float Opora{};            // coarse reference level, dB
};
