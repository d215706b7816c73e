#include "LabelPlacement.h"

#include <cstdlib>

namespace qm {

namespace {
bool overlaps(int a, int aLength, int b, int bLength) { return a < b + bLength && b < a + aLength; }
} // namespace

int NamingDistance(const Twips& caption, const Twips& box, bool asHeader)
{
    // A header's bottom and the box's top may be this far apart in twips.
    constexpr int kTouch = 120;
    if (asHeader && overlaps(caption.left, caption.width, box.left, box.width) &&
        caption.top + caption.height <= box.top + kTouch && caption.top + caption.height >= box.top - kTouch)
        return std::abs(caption.left - box.left);
    const int middle = caption.top + caption.height / 2;
    if (middle >= box.top && middle < box.top + box.height && caption.left + caption.width / 2 < box.left)
        return std::abs(box.left - (caption.left + caption.width));
    return -1;
}

} // namespace qm
