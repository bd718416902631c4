// Writes the seed corpus of the script codec's fuzzer: commands as servers
// send them, for both encodings (the leading byte picks the owner's
// encoding and content version).

#include <string>

#include "SeedFolder.h"

namespace {


// A connect result, an onStatus, a server call with an ECMA array, a date,
// a reference, and AMF3 objects, dictionaries and vectors after marker 17.
constexpr const char* kSeeds[] = {
    "02" "0007" "5f726573756c74" "003ff0000000000000"
    "03" "000c6361706162696c6974696573" "00403f000000000000" "000009"
    "03" "00046c6576656c" "020006737461747573" "0004636f6465" "02001d4e6574436f6e6e656374696f6e2e436f6e6e6563742e53756363657373" "000009",
    "00" "0008" "6f6e537461747573" "000000000000000000" "05" "03" "0004636f6465" "020001" "78" "000009",
    "02" "0004" "70696e67" "004000000000000000" "05" "08" "00000002" "0001" "30" "003ff0000000000000" "0000" "09" "0b" "4341c37937e08000" "0000",
    "03" "02000670696e6720" "000000000000000000" "05" "11" "0a0b01" "0361" "0401" "01",
    "03" "020001" "66" "000000000000000000" "05" "11" "1103" "00" "0401" "0402",
    "03" "11" "0d05" "00" "00000001" "00000002",
    "02" "03" "0001" "61" "07" "0000" "000009",
};

} // namespace

int main(int argc, char** argv) { return fuzzseeds::writeHexSeeds(argc, argv, kSeeds); }
