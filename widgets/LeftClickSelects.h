// Lists whose rows only a left click selects, as the channel lists of the main window: presses
// and double clicks of the other mouse buttons never reach the view, so they neither move the
// current row nor run its click action; their releases still do (a right release opens a list's
// context menu). Main thread only.
#pragma once

class QAbstractItemView;

// Installs the filter on the view's viewport; it lives as long as the view.
void LeftClickSelectsOnly(QAbstractItemView* view);
