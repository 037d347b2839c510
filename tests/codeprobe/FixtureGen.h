// Test recordings for the analyser, built from the codes' textbook definitions:
// random data, convolutional and systematic encoders, puncturing layouts, and
// BPSK, QPSK and OQPSK soft symbols with a fixed-seed noise, laid out as the
// analyser reads them (byte 2k = B sample, byte 2k+1 = A sample of symbol k).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fixture {

using TBits = std::vector<uint8_t>; // one bit (0 or 1) per byte

// Two bit streams: the outputs of a rate-1/2 encoder, or the bits of the A and
// B arms of a modulator, one per symbol.
struct TBitPair {
    TBits First;
    TBits Second;
};

// n independent equiprobable bits from a fixed seed.
TBits RandomBits(std::size_t n, uint32_t seed);

// Feed-forward rate-1/2 convolutional encoder of constraint length K. Each
// generator is given in octal as K bits, the most significant applied to the
// newest input bit (delay 0); the register starts at zero.
// First[t] = sum over d of g1[d] u[t-d] (mod 2), Second likewise with g2.
TBitPair ConvolutionalEncode(std::span<const uint8_t> u, unsigned K, unsigned g1Octal, unsigned g2Octal);

// Parity of a systematic code: p[t] = XOR of u[t-d] over the delays (u before 0 is 0).
TBits SystematicParity(std::span<const uint8_t> u, std::span<const unsigned> delays);

// Parity delays of the three systematic codes (memory 35, 62 and 88).
extern const std::vector<unsigned> kDelaysSys36;
extern const std::vector<unsigned> kDelaysSys63;
extern const std::vector<unsigned> kDelaysSys89;

// Placements of the systematic codes punctured to rate 3/4 and 7/8 on the A and
// B arms. A group of 2 (3/4) or 4 (7/8) symbols j.. carries 3 or 7 information
// bits u in order and the parity of the group's last information bit:
//   Ssc34:  A[j] B[j] B[j+1] info, parity A[j+1]
//   Ssc34A: A[j] B[j] A[j+1] info, parity B[j+1]
//   Ssc78:  A[j] B[j] A[j+1] B[j+1] A[j+2] B[j+2] B[j+3] info, parity A[j+3]
//   Ssc78A: A[j] B[j] A[j+1] B[j+1] A[j+2] B[j+2] A[j+3] info, parity B[j+3]
enum class TPuncture { Ssc34, Ssc34A, Ssc78, Ssc78A };

// Arms A (First) and B (Second) of u encoded with the code of the layout
// (memory 62 for 3/4, 88 for 7/8), whole groups only.
TBitPair PuncturedSystematic(std::span<const uint8_t> u, TPuncture layout);

// The channel between the modulator and the recording, and the OQPSK modulator's offset arm.
struct TChannel {
    int QuarterTurns = 0;   // carrier phase rotation, counter-clockwise, in steps of 90 degrees
    bool SwapIQ = false;    // the receiver's I and Q arms exchanged (after the rotation)
    double Amplitude = 64;  // sample value of a noiseless bit
    double NoiseSigma = 0;  // standard deviation of the Gaussian noise added to every sample
    uint32_t NoiseSeed = 1; // seed of that noise
    bool DelayI = false;    // OQPSK: the modulator delays its I arm by half a symbol, not its Q arm
};

// QPSK: symbol k puts arm bit A[k] on I and B[k] on Q, each as +Amplitude for 1
// and -Amplitude for 0; the recording holds I as the A sample and Q as the B
// sample. OQPSK: the Q arm runs half a symbol behind the I arm (the I arm
// behind the Q arm with DelayI); the receiver samples its I arm in the middle
// of a symbol and its Q arm half a symbol later, whichever transmitted arm each
// receives. symbols records are written; the arms must hold symbols + 1 bits.
std::vector<uint8_t> ModulateQpsk(const TBitPair& arms, bool offset, const TChannel& channel,
                                  std::size_t symbols);

// BPSK: bit k on I (+Amplitude for 1), nothing on Q; QuarterTurns 0 or 2 only,
// no SwapIQ. Stream A carries the bits, stream B only noise.
std::vector<uint8_t> ModulateBpsk(std::span<const uint8_t> bits, const TChannel& channel,
                                  std::size_t symbols);

// A rate-1/2 code sent serially: First[0] Second[0] First[1] ..., or Second
// before First when secondFirst.
TBits Serialise(const TBitPair& code, bool secondFirst);

// Drops the first `symbols` bits of both arms (the recording starts later).
TBitPair Skip(const TBitPair& arms, std::size_t symbols);

// Writes bytes to a file (replacing it).
void WriteFile(const std::string& path, std::span<const uint8_t> bytes);
// The bytes of a file; empty when it cannot be read.
std::vector<uint8_t> ReadFile(const std::string& path);

} // namespace fixture
