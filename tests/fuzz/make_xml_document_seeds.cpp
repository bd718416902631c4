// Writes the seed corpus of the older engine's XML document fuzzer: the
// texts its tests parse (declarations, namespaces, references, CDATA, ids,
// unclosed and mismatched elements) as UTF-16 after the mode byte.

#include <string>

#include "SeedFolder.h"

namespace {

const char* const kTexts[] = {
    "<a x=\"1\" y=\"2\"><b/></a>",
    "<?xml version=\"1.0\"?><!DOCTYPE x><a/>",
    "<r xmlns=\"urn:root\"><c xmlns:p=\"urn:p\"><p:e/><e/></c></r>",
    "<t>&#65;&#x42;&unknown;&nbsp;</t>",
    "<a><![CDATA[<i>]]> mixed <b id=\"n\">text</b></a>",
    "<a><b></a>",
    "<ab></a>",
    "<a><!-- open",
};

std::string utf16(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        out += *p;
        out += '\0';
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    int index = 0;
    for (const char* text : kTexts)
        for (const char mode : {'\x30', '\x21'})
            if (!fuzzseeds::writeSeed(folder, index++, std::string(1, mode) + utf16(text)))
                return 1;
    return 0;
}
