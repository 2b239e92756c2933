/*
 * Reads and writes the view's switches by number through a table of member pointers, after a range
 * check.
 */
#include "viewer/ViewOptions.h"

#include <iterator>

namespace {

// The index is the switch number, so the order is fixed.
constexpr bool ViewOptions::*kSlots[] = {
    &ViewOptions::showFrameInfo,  &ViewOptions::showFps,        &ViewOptions::reversePlay,   &ViewOptions::repeatPlay,
    &ViewOptions::suspendDrawing, &ViewOptions::saveImageFiles, &ViewOptions::saveAviFrames, &ViewOptions::recordFrames,
};

bool known(int n)
{
    return n >= 0 && n < static_cast<int>(std::size(kSlots));
}

}  // namespace

bool ViewOptions::get(int n) const
{
    return known(n) && this->*kSlots[n];
}

void ViewOptions::set(int n, bool value)
{
    if (known(n))
        this->*kSlots[n] = value;
}
