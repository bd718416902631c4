// XMLDocument over arbitrary source text: the parse, with white space kept
// or skipped by the first byte, and the tree written back; a text that
// parsed is parsed again from what it wrote.

#include <cstddef>
#include <cstdint>

#include "FuzzedApiCore.h"
#include "api/ApiIndices.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    coreplayer::FuzzedApiCore::run([&](coreplayer::FuzzedApiCore::Started& started) {
        razuvez::VmCore* core = started.core;
        coreplayer::PlayerToplevel* toplevel = started.toplevel;
        razuvez::String* source =
            core->newStringFromUtf8(reinterpret_cast<const char*>(data) + 1, int32_t(size - 1));
        razuvez::VmObject* documentClass = toplevel->apiClass(coreplayer::api::classes::zephyl_xml_XMLDocument);
        razuvez::Atom argv[2] = {documentClass->toAtom()};
        const razuvez::Atom document = documentClass->construct(0, argv);
        toplevel->setPublicProperty(document, core->internCString("ignoreWhite"), razuvez::booleanAtom(data[0] & 1));
        const auto call = [&](const char* name, razuvez::Atom argument, int32_t argc) {
            razuvez::Atom args[2] = {document, argument};
            return razuvez::atomObject(toplevel->getPublicProperty(document, core->internCString(name)))
                ->call(argc, args);
        };
        call("parseXML", source->toAtom(), 1);
        const razuvez::Atom written = call("toString", razuvez::undefinedAtom, 0);
        call("parseXML", written, 1);
        call("toString", razuvez::undefinedAtom, 0);
    });
    return 0;
}
