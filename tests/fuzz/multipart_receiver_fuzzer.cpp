// The tests' multipart receiver over arbitrary bodies: the first line is the
// Content-Type value, the rest the body. Every part it answers lies inside
// the body.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "MultipartReceiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = input.find('\n');
    const std::string_view contentType = input.substr(0, lineEnd);
    const std::string_view body = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
    const auto parts = vyr::MultipartReceiver::parse(contentType, body);
    if (!parts)
        return 0;
    size_t total = 0;
    for (const vyr::ReceivedPart& part : *parts)
        total += part.data.size();
    if (total > body.size())
        std::abort();
    return 0;
}
