#pragma once

// The bytes of a peer's telemetry request, spelled out whole.

#include <cstdint>
#include <string>
#include <vector>

namespace coreplayer::telemetry_test {

// A peer's request of the method wanting a reply under the id (an integer
// below 64); params: the encoded parameters, null by default.
inline std::vector<uint8_t> peerRequest(const std::string& method, uint8_t id,
                                        const std::vector<uint8_t>& params = {0x01})
{
    std::vector<uint8_t> bytes = {0x0A, 0x33};
    const auto string = [&](const std::string& text) {
        bytes.push_back(uint8_t(text.size() << 1 | 1));
        bytes.insert(bytes.end(), text.begin(), text.end());
    };
    for (const char* name : {".request", "method", "params", "id"})
        string(name);
    bytes.push_back(0x06);
    string(method);
    bytes.insert(bytes.end(), params.begin(), params.end());
    bytes.insert(bytes.end(), {0x04, id});
    return bytes;
}

} // namespace coreplayer::telemetry_test
