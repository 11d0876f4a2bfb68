// Arrangements of document windows that QMdiArea does not offer itself.
#pragma once

class QMdiArea;

namespace platform {

// Stacks the shown, unminimised windows one above the other, each as wide as the area.
void tileHorizontally(QMdiArea *area);

// Lines the minimised windows up along the bottom of the area, left to right.
void arrangeIcons(QMdiArea *area);

} // namespace platform
