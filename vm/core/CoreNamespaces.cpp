/*
 * Interns the base public namespace and fills a set with its variant for each API index. The same
 * table of versioned URIs that the constructor seeds with the empty URI can be extended and
 * queried later.
 */
#include "vm/core/CoreNamespaces.h"

#include "vm/core/Namespace.h"
#include "vm/core/NamespaceSet.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace razuvez {

// The versioned-URI table exists before the public namespaces, whose URI, the
// empty one, is always versioned.
CoreNamespaces::CoreNamespaces(VmCore& core)
{
    m_versionedUris.initialize(core.gc(), 2);
    String* empty = core.emptyString();
    addVersionedUri(empty);
    m_public = core.internNamespace(core.newNamespace(empty, Namespace::kPublic, 0));
    // This count belongs to m_public and is given back in the destructor.
    m_public->incrementRef();
    m_publicSet = NamespaceSet::create(core.gc(), kApiVersionCount);
    for (int32_t i = 0; i < kApiVersionCount; ++i)
        m_publicSet->setAt(i, core.getVersionedNamespace(m_public, i));
}

CoreNamespaces::~CoreNamespaces()
{
    m_public->decrementRef();
    m_versionedUris.destroy();
}

bool CoreNamespaces::isVersionedUri(const String* uri) const
{
    // A URI that was never added does not yield trueAtom and so counts as unversioned.
    return m_versionedUris.get(uri->toAtom()) == trueAtom;
}

void CoreNamespaces::addVersionedUri(String* uri)
{
    m_versionedUris.put(uri->toAtom(), trueAtom);
}

} // namespace razuvez
