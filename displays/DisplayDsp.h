// Signal-processing routines of the display windows.
#pragma once

#include "CaptureRate.h"
#include "FftAverage.h"
#include "FftForward.h"
#include "FftSpectrum.h"
#include "FftSteps.h"
#include "SpectrumPeaks.h"
#include "SpectrumValues.h"
