// Writes the seed corpus of the multipart receiver fuzzer: a Content-Type
// line, then a body as an upload sends it or as a browser shapes one.

#include <string>

#include "SeedFolder.h"

namespace {

const std::string kSeeds[] = {
    "multipart/form-data; boundary=----------aF0bG1\n"
    "------------aF0bG1\r\nContent-Disposition: form-data; name=\"Filename\"\r\n\r\na.txt\r\n"
    "------------aF0bG1\r\nContent-Disposition: form-data; name=\"Filedata\"; filename=\"a.txt\"\r\n"
    "Content-Type: application/octet-stream\r\n\r\nhello\r\n"
    "------------aF0bG1\r\nContent-Disposition: form-data; name=\"Upload\"\r\n\r\nSubmit Query\r\n"
    "------------aF0bG1--",
    "multipart/form-data; boundary=\"xyz\"\n"
    "preamble\r\n--xyz \t\r\nContent-Disposition: form-data; name=plain\r\n\r\nv\r\n--xyz--\r\nepilogue",
    "multipart/form-data; boundary=b\n--b\r\n\r\n\r\n--b--",
};

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    int index = 0;
    for (const std::string& seed : kSeeds) {
        if (!fuzzseeds::writeSeed(folder, index++, seed))
            return 1;
    }
    return 0;
}
