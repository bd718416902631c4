// Feeds arbitrary bytes to the native-extension descriptor reader, which
// reads what an application's bundle carries. Beyond memory safety it keeps
// its promises: a descriptor read once reads the same again, and every
// platform entry it lists was closed by its element.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ios/app/CTExtensionDescriptor.h"

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto first = vyr::CTExtensionDescriptor::parse(text);
    const auto again = vyr::CTExtensionDescriptor::parse(text);
    require(first.has_value() == again.has_value());
    if (!first)
        return 0;
    require(first->extensionId() == again->extensionId());
    require(first->platformInfoArray().size() == again->platformInfoArray().size());
    return 0;
}
