#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "VmCoreFixture.h"
#include "vm/core/Namespace.h"
#include "vm/core/NamespaceSet.h"
#include "vm/core/String.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TextWriter.h"

namespace razuvez {

// A core with short makers for interned names, namespaces and sets, and a
// way to read what a writer was given.
class NamingFixture : public VmCoreFixture {
protected:
    String* name(const char* text) { return core->internLatin1(text); }

    // Interned, with the prefix the core gives a URI of its own.
    Namespace* ns(const char* uri, Namespace::Kind kind = Namespace::kPublic, int32_t version = 0)
    {
        String* u = name(uri);
        const Atom prefix = u->isEmpty() ? core->emptyString()->toAtom() : undefinedAtom;
        return core->internNamespace(Namespace::create(gc, prefix, u, kind, version));
    }

    NamespaceSet* set(std::initializer_list<Namespace*> members)
    {
        NamespaceSet* result = core->newNamespaceSet(int32_t(members.size()));
        int32_t i = 0;
        for (Namespace* member : members)
            result->setAt(i++, member);
        return result;
    }

    std::string written(const std::function<void(TextWriter&)>& write)
    {
        StringOutputBuffer buffer(gc);
        TextWriter writer(&buffer);
        write(writer);
        return std::string(buffer.text(), size_t(buffer.length()));
    }
};

} // namespace razuvez
