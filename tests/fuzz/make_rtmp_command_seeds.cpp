// Writes the seed corpus of the command receiver's fuzzer: a connect
// result, answers, status messages and server calls as servers send them
// (the leading byte picks type, encoding and a waiting call; 0xFF 0xFE
// separates messages).

#include <string>

#include "SeedFolder.h"

namespace {

constexpr const char* kSeeds[] = {
    // _result 1 {capabilities: 31} {code, objectEncoding: 0}
    "00" "02" "0007" "5f726573756c74" "003ff0000000000000"
    "03" "000c" "6361706162696c6974696573" "00403f000000000000" "000009"
    "03" "0004" "636f6465" "020003" "6f6b21" "000e" "6f626a656374456e636f64696e67" "000000000000000000" "000009",
    // onStatus 0 null {code} then a server call ping 5 null 7
    "00" "02" "0008" "6f6e537461747573" "000000000000000000" "05" "03" "0004" "636f6465" "020001" "78" "000009"
    "fffe" "02" "0004" "70696e67" "004014000000000000" "05" "00401c000000000000",
    // AMF3: _error 2 null, an AMF3 object after marker 17
    "07" "00" "02" "0006" "5f6572726f72" "004000000000000000" "05" "11" "0a0b01" "0463" "6f" "0401" "01",
    // onStatus whose information is a number
    "00" "02" "0008" "6f6e537461747573" "000000000000000000" "05" "004010000000000000",
};

} // namespace

int main(int argc, char** argv) { return fuzzseeds::writeHexSeeds(argc, argv, kSeeds); }
