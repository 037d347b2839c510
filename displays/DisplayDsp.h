// Signal-processing routines of the display windows.
#pragma once
