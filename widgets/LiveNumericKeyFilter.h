// The main window's numeric-box filter for boxes built before the window's create step has read
// the locale's separator: the separator is read at every key, not when the filter is made.
#pragma once

#include "widgets/KeyFilter.h"

// Like NumericKeyFilter(box, *separator), with *separator read at each key press. `separator`
// must outlive the box (the window global DecSeparator). Main thread.
inline TKeyFilter* NumericKeyFilter(QLineEdit* box, const char32_t* separator) {
    return new TKeyFilter(
        box, [separator](char32_t c) { return TKeyFilter::Numeric(*separator)(c); },
        "В данном поле должны вводится только числовые значения!");
}
