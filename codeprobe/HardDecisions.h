// Hard decisions of the analyser's input: one decision per byte in the
// streams A and B from the soft samples of a recording.
#pragma once

#include <cstddef>
#include <cstdint>

// raw holds 2*N bytes: byte 2k is the B sample of symbol k, byte 2k+1 its A
// sample, each a signed 8-bit number. type 0, 1, 2 (QPSK, OQPSK, BPSK): 1 when
// the sample is zero or positive, else 0; type 3 (8PSK): the sample byte
// shifted right by 1 (0..127); type 4 (16QAM): shifted right by 6 (0..3).
void MakeHardDecisions(const uint8_t* raw, std::size_t N, int32_t type, uint8_t* A, uint8_t* B);
