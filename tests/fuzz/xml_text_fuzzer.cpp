// Feeds arbitrary text to the E4X conversions, XML(text) and XMLList(text),
// writes what they accept with toXMLString and reads that back: a refusal
// is a script error caught here. The first reading may differ from the
// second (adjacent texts merge, pretty printing trims them), but from then
// on a tree whose names are all XML names must read back as an equal tree.
//
// The same bytes go through the player's two XML scanners, the UTF-16 one
// reading each byte as one unit, with the version and whitespace setting
// taken from the first byte: both must give the same results, token kinds,
// flags and attribute counts, keep their offsets inside the text, and end.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "FuzzedBuiltinCore.h"
#include "player/core/util/XmlScanner.h"
#include "player/core/util/XmlScanner16.h"
#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/builtins/e4x/XmlNode.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace razuvez {
namespace {

// Deep enough for any document, shallow enough for the recursive walks.
constexpr size_t kMaxInput = 4096;

bool namedByXmlNames(VmCore* core, const XmlNode* node)
{
    if (node->localName() && !core->isXMLName(node->localName()->toAtom()))
        return false;
    for (uint32_t i = 0, n = node->numAttributes(); i < n; ++i) {
        if (!namedByXmlNames(core, node->getAttributeAt(i)))
            return false;
    }
    for (uint32_t i = 0, n = node->numChildren(); i < n; ++i) {
        if (!namedByXmlNames(core, node->childAt(i)))
            return false;
    }
    return true;
}

XmlObject* writtenAndRead(Toplevel* toplevel, XmlObject* xml)
{
    return XmlObject::toXml(toplevel, xml->toXMLString()->toAtom());
}

void roundTrip(Toplevel* toplevel, XmlObject* xml)
{
    VmCore* core = toplevel->core();
    XmlObject* settled = writtenAndRead(toplevel, xml);
    XmlObject* again = writtenAndRead(toplevel, settled);
    if (namedByXmlNames(core, settled->getNode()) && !settled->getNode()->deepEquals(core, toplevel, again->getNode()))
        std::abort();
}

} // namespace
} // namespace razuvez

namespace coreplayer {
namespace {

size_t attributeCount(const auto& list) { return size_t(std::distance(list.begin(), list.end())); }

void scanBothWidths(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    constexpr int32_t kVersions[] = {5, 6, 7, 10};
    const int32_t version = kVersions[data[0] & 3];
    const bool skipWhitespace = (data[0] & 4) != 0;
    // The scanners read up to a zero, as their callers' texts end.
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(std::strlen(text.c_str()));
    std::u16string units(text.begin(), text.end());
    for (char16_t& unit : units)
        unit = char16_t(uint8_t(unit));

    XmlScanner narrow;
    narrow.start(text.c_str(), version, false, skipWhitespace);
    XmlScanner16 wide;
    wide.init(units.c_str(), version, false, skipWhitespace);
    XmlToken token;
    XmlToken16 token16;
    // Every token but a last empty text consumes at least one character.
    for (size_t tokens = 0; tokens <= text.size() + 1; ++tokens) {
        const XmlScanner::Result result = narrow.nextToken(token, playerEntityTable());
        if (wide.nextToken(token16) != result || result < XmlScanner::kBrokenAttributeValue
            || result == XmlScanner::kNoMemory || result > XmlScanner::kToken)
            std::abort();
        if (result != XmlScanner::kToken)
            return;
        if (token16.kind != token.kind || token16.selfClosing != token.selfClosing
            || attributeCount(token16.attributes) != attributeCount(token.attributes)
            || size_t(token16.offset) + token16.length > units.size())
            std::abort();
        const bool undecoded = token.kind == XmlToken::kCdata || token.kind == XmlToken::kDeclaration
            || token.kind == XmlToken::kDoctype;
        if (undecoded && text.compare(token16.offset, token16.length, token.text) != 0)
            std::abort();
    }
    std::abort();
}

} // namespace
} // namespace coreplayer

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace razuvez;
    if (size > kMaxInput)
        return 0;
    FuzzedBuiltinCore::run([&](Toplevel* toplevel) {
        VmCore* core = toplevel->core();
        const Atom text = core->newStringFromUtf8(reinterpret_cast<const char*>(data), int32_t(size))->toAtom();
        XmlListObject* list = XmlListObject::toXmlList(toplevel, text);
        list->toXMLString();
        for (uint32_t i = 0; i < list->length(); ++i) {
            if (list->nodeAt(i)->isElement())
                roundTrip(toplevel, list->xmlAt(i));
        }
        roundTrip(toplevel, XmlObject::toXml(toplevel, text));
    });
    coreplayer::scanBothWidths(data, size);
    return 0;
}
