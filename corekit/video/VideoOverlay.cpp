#include "corekit/video/VideoOverlay.h"

namespace {

template <typename T>
bool Store(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

}  // namespace

void CVideoOverlay::SetOverlayColor(EColorFormat color)
{
    if (Store(mOverlayColor, color))
        ResetFlags();
}

void CVideoOverlay::SetOverlayWidth(uint16_t width)
{
    if (Store(mOverlayWidth, width))
        ResetFlags();
}

void CVideoOverlay::SetOverlayHeight(uint16_t height)
{
    if (Store(mOverlayHeight, height))
        ResetFlags();
}

void CVideoOverlay::SetOverlayImageWidth(uint16_t width)
{
    if (Store(mOverlayImageWidth, width))
        ResetFlags();
}

void CVideoOverlay::SetOverlayImageHeight(uint16_t height)
{
    if (Store(mOverlayImageHeight, height))
        ResetFlags();
}
