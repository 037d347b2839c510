// Unique-word searches on a bit stream. A place matches directly when at most `tolerance` of its a bits
// differ from the word, inverted when at most `tolerance` of them equal it; a frame is found when the
// word repeats at the frame period `repeats` more times, always in the polarity of its first place.
#pragma once

#include "BitStream.h"
#include "UniqueWord.h"

#include <cstddef>
#include <cstdint>

// 1 for a direct match of the word's first a bits at pos, 2 for an inverted match, 0 for none.
int32_t MatchUniqueWord(const TUniqueWord& word, const TBitStream& S, std::size_t pos, int32_t a,
                        int32_t tolerance);

// Start positions 0 .. 2(a+b)-1: 1 when the word also matches at pos + b*k for k = 1..repeats, else 0.
int32_t FindUniqueWord(const TUniqueWord& word, const TBitStream& S, int32_t a, int32_t b, int32_t repeats,
                       int32_t tolerance);

// Start positions 0 .. 2(b*nmax + a)-1; at a matching start, n = 1..nmax with the period a + b*n. Returns
// the first n that passes, 0 when none does.
int32_t FindUniqueWordMultiple(const TUniqueWord& word, const TBitStream& S, int32_t a, int32_t b,
                               int32_t repeats, int32_t tolerance, int32_t nmax);

// Start positions 0 .. 2(pmax+50)-1; at a matching start, the periods pmin, pmin+step, .. up to pmax.
// Returns the first period (in bits) that passes, 0 when none does.
int32_t FindUniqueWordPeriod(const TUniqueWord& word, const TBitStream& S, int32_t a, int32_t repeats,
                             int32_t tolerance, int32_t pmin, int32_t pmax, int32_t step);

// How many bits of the stream each search may read: its last start position plus the repeats at its
// longest period plus the word.
std::size_t FindUniqueWordReach(int32_t a, int32_t b, int32_t repeats);
std::size_t FindUniqueWordMultipleReach(int32_t a, int32_t b, int32_t repeats, int32_t nmax);
std::size_t FindUniqueWordPeriodReach(int32_t a, int32_t repeats, int32_t pmax);
