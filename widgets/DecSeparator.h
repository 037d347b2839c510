// The decimal separator of the windows' numbers. Main thread only.
#pragma once

// First character of the locale's decimal separator, read when the main window is created;
// the only non-digit character that the windows' numeric boxes admit.
inline char32_t DecSeparator = U'.';
