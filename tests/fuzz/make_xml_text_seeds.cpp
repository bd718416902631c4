// Writes the seed corpus of the XML text fuzzer: documents and lists of the
// forms the conversions meet (declarations, processing instructions,
// comments, CDATA, entities, namespaces and prefixes, attributes of every
// quoting, mixed content, whitespace runs), a few broken ones, and a nest
// as deep as the fuzzer's input length allows.

#include <string>

#include "SeedFolder.h"

namespace {

const char* const kTexts[] = {
    "<a/>",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><child>text</child></root>",
    "<a b=\"1\" c='2' d=\"&quot;&apos;&lt;&gt;&amp;\">x</a>",
    "<a><!-- a comment --><?target data?><![CDATA[<not markup> & ]]></a>",
    "<a>&#65;&#x42;&#x1F600;&amp;&lt;</a>",
    "<p:a xmlns:p=\"urn:p\" xmlns=\"urn:default\"><p:b p:c=\"v\"/><d/></p:a>",
    "<a xmlns:p=\"urn:one\"><b xmlns:p=\"urn:two\"><p:c/></b><p:d/></a>",
    "<a>one<b>two</b>three<c/>four</a>",
    "  <a>  \n\t spaced \n  </a>  ",
    "<a/><b/>text<c>list</c>",
    "text only",
    "",
    "<a><b></a></b>",
    "<a b=\"1\" b=\"2\"/>",
    "<a>&undefined;</a>",
    "<x:a/>",
    "<a",
    "<!DOCTYPE a [<!ENTITY e \"v\">]><a>&e;</a>",
    "<\xc3\xa9l\xc3\xa9ment attribut=\"\xe2\x82\xac\">\xe6\x97\xa5\xe6\x9c\xac</\xc3\xa9l\xc3\xa9ment>",
};

// The fuzzer reads at most 4096 bytes: 580 levels of <a> and </a>.
std::string deepNest()
{
    std::string text;
    for (int level = 0; level < 580; ++level)
        text += "<a>";
    for (int level = 0; level < 580; ++level)
        text += "</a>";
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    int index = 0;
    for (const char* text : kTexts) {
        if (!fuzzseeds::writeSeed(folder, index++, text))
            return 1;
    }
    return fuzzseeds::writeSeed(folder, index, deepNest()) ? 0 : 1;
}
