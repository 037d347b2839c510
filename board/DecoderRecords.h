// Settings records of the decoder-chain windows.
#pragma once

#include "DEC.h"
#include "DMX.h"
#include "MDECDscrmbl.h"
#include "MRSDscrmbl.h"
#include "RS.h"
