// The core's namespace operations: making and interning namespaces, API
// versions, namespace sets and qualified names in text.

#include "vm/abc/PoolObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Namespace.h"
#include "vm/core/NamespaceSet.h"
#include "vm/core/String.h"
#include "vm/core/TextWriter.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotFrameLink.h"

namespace razuvez {

namespace {

// Words below 4 carry neither a context nor an environment.
constexpr uintptr_t kFirstLinkWord = 4;

// A URI that is not empty has no prefix until one is given; the empty URI
// has the empty prefix.
Atom defaultPrefixFor(String* uri, String* empty)
{
    return uri->isEmpty() ? empty->toAtom() : undefinedAtom;
}

} // namespace

// ---- Making namespaces -----------------------------------------------------------

Namespace* VmCore::newNamespace(String* uri, Namespace::Kind kind, int32_t apiIndex)
{
    return Namespace::create(m_gc, defaultPrefixFor(uri, emptyString()), uri, kind,
                             apiVersionForIndex(apiIndex, m_apiSeries));
}

Namespace* VmCore::newNamespaceFromUri(Atom uri, Namespace::Kind kind)
{
    Atom prefix;
    String* uriString;
    if (isNamespaceAtom(uri)) {
        const Namespace* source = atomNamespace(uri);
        prefix = source->prefix();
        uriString = source->uri();
    } else {
        uriString = internAtom(uri);
        prefix = defaultPrefixFor(uriString, emptyString());
    }
    return Namespace::create(m_gc, prefix, uriString, kind, currentApiVersionValue());
}

Namespace* VmCore::newNamespaceFromAtoms(Atom prefix, Atom uri, Namespace::Kind kind)
{
    String* uriString = isNamespaceAtom(uri) ? atomNamespace(uri)->uri() : internAtom(uri);
    Atom prefixValue = emptyString()->toAtom();
    if (!uriString->isEmpty()) {
        if (prefix == undefinedAtom)
            prefixValue = undefinedAtom;
        else {
            String* prefixString = internAtom(prefix);
            prefixValue = prefixString->isEmpty() || isXMLName(prefix) ? prefixString->toAtom() : undefinedAtom;
        }
    } else if (prefix != undefinedAtom && !internAtom(prefix)->isEmpty())
        return nullptr;
    return Namespace::create(m_gc, prefixValue, uriString, kind, currentApiVersionValue());
}

Namespace* VmCore::newPlainNamespace(String* uri, Namespace::Kind kind)
{
    return Namespace::create(m_gc, defaultPrefixFor(uri, emptyString()), uri, kind,
                             kind == Namespace::kPublic ? kMaxApiVersion : 0);
}

// ---- API versions ----------------------------------------------------------------

Namespace* VmCore::getVersionedNamespace(Namespace* ns, int32_t apiIndex)
{
    if (ns->kind() != Namespace::kPublic || !isVersionedUri(ns->uri()))
        return ns;
    if (Namespace* found = findNamespace(ns->uriAndKind(), apiVersionForIndex(apiIndex, m_apiSeries)))
        return found;
    return internNamespace(newNamespace(ns->uri(), ns->kind(), apiIndex));
}

void VmCore::addVersionedUris(const char* const* uris)
{
    for (; *uris; ++uris)
        m_coreNamespaces.addVersionedUri(internCString(*uris));
}

bool VmCore::stripApiVersionMark(String*& s, int32_t& apiIndex)
{
    const int32_t length = s->length();
    if (length == 0)
        return false;
    const char16_t last = s->charCodeAtIndex(length - 1);
    if (last < kFirstApiMark || last > kLastApiMark)
        return false;
    apiIndex = last - kFirstApiMark;
    s = internSubstring(s, 0, length - 1);
    return true;
}

int32_t VmCore::currentApiVersion()
{
    for (const AotFrameLink* link = m_frameLinkHead; link; link = link->previous) {
        if (CodeContext* context = link->codeContext())
            return codeContextApiVersion(context);
        if (link->envOrContext < kFirstLinkWord)
            continue;
        // Builtin and API methods run at the version of whoever called them.
        const PoolObject* pool = link->env()->method()->pool();
        if (!pool->isNative())
            return pool->apiVersion();
    }
    return defaultApiVersion();
}

int32_t VmCore::codeContextApiVersion(CodeContext*) { return defaultApiVersion(); }

// ---- Public namespaces and namespace sets ----------------------------------------

Namespace* VmCore::publicNamespaceForCurrentApi()
{
    return publicNamespaces()->at(currentApiVersion());
}

NamespaceSet* VmCore::newNamespaceSet(int32_t count)
{
    return NamespaceSet::create(m_gc, count);
}

NamespaceSet* VmCore::singleNamespaceSet(Namespace* ns)
{
    NamespaceSet* set = NamespaceSet::create(m_gc, 1);
    set->setAt(0, ns);
    return set;
}

// ---- Printing --------------------------------------------------------------------

void VmCore::writeQualifiedName(TextWriter& writer, const Namespace* ns, const String* name, bool attribute,
                                bool hide)
{
    if (!ns->isPublic() && (!hide || ns->kind() == Namespace::kPublic)) {
        if (attribute)
            writer.writeChar('@');
        writer.writeStringOrNull(ns->uri()).writeString("::");
    }
    writer.writeStringOrNull(name);
}

void VmCore::writeTraitsQualifiedName(TextWriter& writer, const Namespace* ns, const String* name)
{
    if (!ns->isPublic() && ns->kind() == Namespace::kPublic)
        writer.writeStringOrNull(ns->uri()).writeString("::");
    writer.writeStringOrNull(name);
}

} // namespace razuvez
