#pragma once

// What the programs measuring XML parses against libxml2 share: a generated
// catalogue of records with attributes, entities and text, as data a movie
// downloads, and libxml2's xmlReadMemory of its UTF-8 bytes as the anchor.

#include <benchmark/benchmark.h>

#include <libxml/parser.h>

#include <cstdint>
#include <string>

namespace bench {

// At least size bytes of catalogue, declaration first.
inline std::string xmlCatalog(size_t size)
{
    std::string out = "<?xml version=\"1.0\"?><catalog>";
    for (int i = 0; out.size() < size; ++i)
        out += "<item id=\"i" + std::to_string(i) + "\" kind=\"k" + std::to_string(i % 7) + "\"><name>Item &amp; " +
               std::to_string(i) + "</name><price>" + std::to_string(i * 3) + ".25</price></item>";
    out += "</catalog>";
    return out;
}

inline void libxml2ParseOf(benchmark::State& state, const std::string& bytes)
{
    for (auto _ : state) {
        xmlDocPtr document = xmlReadMemory(bytes.data(), int(bytes.size()), "catalog.xml", nullptr, XML_PARSE_NONET);
        if (!document)
            state.SkipWithError("libxml2 did not parse the document");
        xmlFreeDoc(document);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

} // namespace bench
