// 8PSK and 16QAM recordings: points at the centres of the decision cells, laid out as the analyser reads
// them (byte 2k = B sample, byte 2k+1 = A sample of symbol k; A carries I, B carries Q).
#pragma once

#include "FixtureGen.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fixture {

struct TPskChannel {
    int EighthTurns = 0;   // carrier phase rotation, counter-clockwise, in steps of 45 degrees
    bool SwapIQ = false;   // the receiver's I and Q arms exchanged (after the rotation)
    double Radius = 100;   // sample amplitude of a noiseless point
    double NoiseSigma = 0; // standard deviation of the Gaussian noise added to every sample
    uint32_t NoiseSeed = 1;
};

// 8PSK: symbol k at the centre of sector sectors[k], i.e. at (sectors[k] + 0.5) * 45 degrees
// counter-clockwise from the I axis; symbols records are written.
std::vector<uint8_t> ModulatePsk8(std::span<const uint8_t> sectors, const TPskChannel& channel,
                                  std::size_t symbols);

// Pragmatic rate-2/3 trellis-coded 8PSK: the 171/133 code of u gives the coded label X + 2Y (X the 171
// output), which picks one of the four antipodal sector pairs, labelled 3, 2, 0, 1 counter-clockwise from
// sector 0; the uncoded bit v[k] picks the half of the circle.
std::vector<uint8_t> TrellisSectors(std::span<const uint8_t> u, std::span<const uint8_t> v);

// Sectors that carry the bits three at a time (the first bit the most significant) in a labelling given
// as the labels of sectors 0..7.
std::vector<uint8_t> LabelSectors(std::span<const uint8_t> bits, const uint8_t (&labels)[8]);

// 8PSK sector labellings: Gray and conventional Gray.
inline constexpr uint8_t kGray8psk[8] = {3, 2, 6, 7, 5, 4, 0, 1};
inline constexpr uint8_t kConventionalGray8psk[8] = {6, 2, 3, 7, 5, 1, 0, 4};

enum class TQam16Mapping {
    En300744, // y0 y1 y2 y3: I < 0, Q < 0, |I| = 1, |Q| = 1
    Aha,      // Q then I, each axis Gray coded: -3 00, -1 01, +1 11, +3 10
};

// 16QAM: the bits four at a time (the first bit y0) on the levels -3, -1, +1, +3 of I and Q, sent as
// 32 times the level, turned by channel.QuarterTurns * 90 degrees counter-clockwise and exchanged with
// channel.SwapIQ; channel.Amplitude is not used.
std::vector<uint8_t> ModulateQam16(std::span<const uint8_t> bits, TQam16Mapping mapping,
                                   const TChannel& channel, std::size_t symbols);

} // namespace fixture
