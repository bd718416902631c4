// Feeds arbitrary text to the E4X conversions, XML(text) and XMLList(text),
// writes what they accept with toXMLString and reads that back: a refusal
// is a script error caught here. The first reading may differ from the
// second (adjacent texts merge, pretty printing trims them), but from then
// on a tree whose names are all XML names must read back as an equal tree.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzedBuiltinCore.h"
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
    return 0;
}
