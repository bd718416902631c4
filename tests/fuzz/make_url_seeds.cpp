// Writes the seed corpus of the URL fuzzer: each seed's first byte chooses
// the area (0 records, 1 address literals, 2 text functions, 3 multipart
// bodies).

#include <string>

#include "SeedFolder.h"

namespace {

// Pairs a selector byte with a text for each seed, and main writes them in order, numbered from 0.
// A selector of zero needs the explicit length 1, because a plain literal would end at it and give
// an empty string. Elsewhere the literal is split after the selector, since a hex escape runs on
// through following hex digits: "\x01" joined to "010" would be one escape.
const std::string kSeeds[] = {
    std::string("\x00", 1) + "http://user:pw@[::FFFF:1.2.3.4]:8080/d/../x?q#f",
    std::string("\x20", 1) + "../../x.swf?v=1",
    std::string("\x04", 1) + "app://localhost/a/%2e%2e/b.swf",
    std::string("\x08", 1) + "file:///C|/a%20b.swf",
    std::string("\x0C", 1) + "\\\\host.example\\share\\a",
    std::string("\x30", 1) + "blob:https%3a//b.example/1",
    "\x01" "010.001.000.255",
    "\x05" "[::ffff:1.2.3.4]",
    "\x01" "1:2:3:4:5:6:7:8",
    "\x02" "http://a.example/d/m.swf\n//b.example/x",
    "\x02" "FILE:///C:\\dir\\\\a.swf?x=1",
    "\x02" "Accept: text/*\r\nContent-Type: text/plain; charset=utf-8\r\nX-A: 1\r\nx-a: 2\r\n",
    "\x06" "multipart/form-data; boundary=B",
    "\x03" "multipart/form-data; boundary=B\npre\r\n--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--B--\r\n",
    "\x03" "multipart/form-data; boundary=\"a b\"\n--a b\r\nX: y\r\n\r\nv\r\n--a b--",
};

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    int index = 0;
    // A seed inserted in the middle shifts the index of those after it.
    for (const std::string& seed : kSeeds) {
        if (!fuzzseeds::writeSeed(folder, index++, seed))
            return 1;
    }
    return 0;
}
