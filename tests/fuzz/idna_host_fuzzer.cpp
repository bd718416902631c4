// Feeds arbitrary UTF-16 code units, as a web page's URL brings them, to
// the host-name encoder. Beyond memory safety it keeps its promises: an
// answer of success is ASCII of letters, digits, "-" and "." within its
// length, with no label longer than 63; a failure leaves the output clear.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "player/net/IdnaEncodeHost.h"

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool hostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char16_t> host(size / 2 + 1);
    std::memcpy(host.data(), data, size / 2 * 2);
    std::vector<char> output(coreplayer::kIdnaMaximumHost, '?');
    int32_t length = int32_t(output.size());
    int32_t detail = 0;
    const int32_t result =
        coreplayer::idnaEncodeHost(host.data(), int32_t(size / 2), output.data(), &length, &detail);
    if (result != coreplayer::kIdnaOk) {
        for (const char c : output)
            require(c == 0 || result == coreplayer::kIdnaBadArgument);
        return 0;
    }
    require(length >= 0 && length <= int32_t(output.size()));
    int32_t label = 0;
    for (int32_t i = 0; i < length; ++i) {
        require(hostCharacter(output[size_t(i)]));
        label = output[size_t(i)] == '.' ? 0 : label + 1;
        require(label <= 63);
    }
    return 0;
}
