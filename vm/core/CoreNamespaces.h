#pragma once

// The namespaces every core has from its construction: the public namespace
// of the base API, the set of the public namespaces of all API versions, and
// the table of URIs whose public namespaces exist once per API version. A
// member of the core, so the core's root keeps them reachable.

#include <cstdint>

#include "vm/core/AtomHashTable.h"

namespace razuvez {

class Namespace;
class NamespaceSet;
class String;
class VmCore;

class CoreNamespaces {
public:
    // Needs the core's string and namespace intern tables.
    explicit CoreNamespaces(VmCore& core);
    ~CoreNamespaces();
    CoreNamespaces(const CoreNamespaces&) = delete;
    CoreNamespaces& operator=(const CoreNamespaces&) = delete;

    Namespace* publicNamespace() const { return m_public; }
    // Member i is the public namespace of API index i.
    NamespaceSet* publicNamespaces() const { return m_publicSet; }

    // uri: interned.
    bool isVersionedUri(const String* uri) const;
    void addVersionedUri(String* uri);

private:
    AtomHashTable m_versionedUris;
    Namespace* m_public;
    NamespaceSet* m_publicSet;
};

} // namespace razuvez
