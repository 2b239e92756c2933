#include "ViewOptions.h"

bool* ViewOptions::slot(int n)
{
    bool* slots[] = {&showFrameInfo, &showFps,        &reversePlay,   &repeatPlay,
                     &suspendDrawing, &saveImageFiles, &saveAviFrames, &recordFrames};
    return n >= 0 && n < 8 ? slots[n] : nullptr;
}

bool ViewOptions::get(int n) const
{
    const bool* p = const_cast<ViewOptions*>(this)->slot(n);
    return p && *p;
}

void ViewOptions::set(int n, bool value)
{
    if (bool* p = slot(n))
        *p = value;
}
