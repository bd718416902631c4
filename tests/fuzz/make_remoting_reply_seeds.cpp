// Writes the seed corpus of the remoting reply fuzzer: replies as gateways
// send them (the leading byte picks the client's encoding), with headers,
// answers to responders, plain names and an AMF3 value after marker 17.

#include <string>

#include "SeedFolder.h"

namespace {

constexpr const char* kSeeds[] = {
    // "/1/onResult" 42.
    "00" "0000" "0000" "0001" "000b2f312f6f6e526573756c74" "00046e756c6c" "00000009" "004045000000000000",
    // A header, then "/1/onStatus" with an error object and a plain name with an array.
    "00" "0000" "0001" "000470696e67" "00" "00000009" "003ff0000000000000"
    "0002" "000b2f312f6f6e537461747573" "0000" "ffffffff" "03" "00056c6576656c" "0200056572726f72" "000009"
    "0004" "70696e67" "0000" "00000013" "0a00000002" "003ff0000000000000" "004000000000000000",
    // An AMF3 reply with an AMF3 object, then a second reply of a bare count.
    "01" "0003" "0000" "0001" "000b2f322f6f6e526573756c74" "0000" "00000008" "11" "0a0b01" "0361" "0401" "01"
    "fffe" "0000" "0000" "00",
    // A must-understand header with a string value, and a reply cut short.
    "00" "0000" "0001" "0004417574680100000005020002" "6f6b" "0000" "fffe" "0000000000010001",
};

} // namespace

int main(int argc, char** argv) { return fuzzseeds::writeHexSeeds(argc, argv, kSeeds); }
