#include "platform/ios/app/CTLaunchImageView.h"

namespace vyr {

namespace {

// Rotation codes as quarter turns, and back.
constexpr int32_t kQuarters[] = {0, 2, 1, 3};
constexpr int32_t kCodes[] = {0, 2, 1, 3};

} // namespace

void CTLaunchImageView::rotate(int32_t code)
{
    if (!m_image || code < 0 || code > 3)
        return;
    const int32_t current = m_image->rotation >= 0 && m_image->rotation <= 3 ? m_image->rotation : 0;
    m_image->rotation = kCodes[(kQuarters[current] + kQuarters[code]) % 4];
}

} // namespace vyr
