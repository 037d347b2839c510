/*
 * Defines the shared board and bit-field pointers, both null at start, and the '.' decimal
 * separator.
 */
#include "MainGlobals.h"

TVirelHWClass* BoardObj = nullptr;
TBitClass* BitClassObj = nullptr;
char32_t DecSeparator = U'.';
