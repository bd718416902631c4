/*
 * Turns script property codes into the native control's values by indexing one small table per
 * property, each through the same bounds-checked lookup.
 */
#include "platform/ios/stagetext/StageTextCodes.h"

#include <iterator>

namespace vyr {

namespace {

template <size_t N>
int32_t valueOf(const int32_t (&values)[N], int32_t code)
{
    // Testing for a negative code first keeps it from indexing the table. With the six textAlign
    // values, 5 gives 2, while 6 and -1 give 0.
    return code >= 0 && code < int32_t(N) ? values[code] : 0;
}

} // namespace

int32_t StageTextCodes::returnKeyType(int32_t returnKeyLabel)
{
    constexpr int32_t kValues[] = {0, 9, 1, 4, 6};
    return valueOf(kValues, returnKeyLabel);
}

int32_t StageTextCodes::textAlignment(int32_t textAlign)
{
    constexpr int32_t kValues[] = {0, 2, 1, 0, 0, 2};
    return valueOf(kValues, textAlign);
}

int32_t StageTextCodes::keyboardType(int32_t softKeyboardType)
{
    constexpr int32_t kValues[] = {0, 2, 3, 4, 6, 7};
    return valueOf(kValues, softKeyboardType);
}

int32_t StageTextCodes::autocapitalizationType(int32_t autoCapitalize)
{
    constexpr int32_t kValues[] = {0, 1, 2, 3};
    return valueOf(kValues, autoCapitalize);
}

} // namespace vyr
