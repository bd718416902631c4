/*
 * Loads the table of GL functions by name and answers questions about its entries. The entry list
 * is expanded into an array of names and needs in GlEntry order, which load, name and find all go
 * by.
 */
#include "host/eagl/GlApi.h"

#include <EGL/egl.h>

#include <cstring>
#include <iterator>

namespace host {

namespace {

struct EntryInfo {
    const char* name;
    GlNeed need;
};

constexpr EntryInfo kEntries[] = {
#define VYR_GL_INFO_CORE(name, need) {#name, GlNeed::need},
#define VYR_GL_INFO_EXT(name, type, need) {#name, GlNeed::need},
    VYR_GL_ENTRY_POINTS(VYR_GL_INFO_CORE, VYR_GL_INFO_EXT)
#undef VYR_GL_INFO_CORE
#undef VYR_GL_INFO_EXT
};
static_assert(std::size(kEntries) == size_t(GlEntry::kCount));

// Decides whether a missing entry makes loading fail. Version 3 counts as version 2 and later;
// kNone entries may stay null.
bool needed(GlNeed need, int32_t majorVersion)
{
    switch (need) {
    case GlNeed::kEvery:
        return true;
    case GlNeed::kVersion1:
        return majorVersion == 1;
    case GlNeed::kVersion2:
        return majorVersion >= 2;
    case GlNeed::kNone:
        return false;
    }
    return false;
}

template <typename Entry>
bool loadEntry(Entry& entry, GlEntry which, int32_t majorVersion, GraphicsError* error)
{
    const EntryInfo& info = kEntries[size_t(which)];
    entry = reinterpret_cast<Entry>(eglGetProcAddress(info.name));
    if (entry || !needed(info.need, majorVersion))
        return true;
    *error = GraphicsError{info.name, 0};
    return false;
}

} // namespace

bool GlApi::load(int32_t majorVersion, GraphicsError* error)
{
#define VYR_GL_LOAD_CORE(name, need) loadEntry(this->name, GlEntry::name, majorVersion, error) &&
#define VYR_GL_LOAD_EXT(name, type, need) loadEntry(this->name, GlEntry::name, majorVersion, error) &&
    // Each entry expands to a loadEntry call followed by &&, and the last true closes the chain.
    // The first needed entry that is missing stops it, and the entries after that one are not
    // looked up.
    return VYR_GL_ENTRY_POINTS(VYR_GL_LOAD_CORE, VYR_GL_LOAD_EXT) true;
#undef VYR_GL_LOAD_CORE
#undef VYR_GL_LOAD_EXT
}

const char* GlApi::name(GlEntry entry)
{
    return size_t(entry) < std::size(kEntries) ? kEntries[size_t(entry)].name : nullptr;
}

GlEntry GlApi::find(const char* name)
{
    for (size_t index = 0; index < std::size(kEntries); ++index) {
        if (std::strcmp(kEntries[index].name, name) == 0)
            return GlEntry(index);
    }
    return GlEntry::kCount;
}

bool hasExtensionToken(const char* list, const char* token)
{
    if (!list || !*token)
        return false;
    const size_t length = std::strlen(token);
    for (const char* at = std::strstr(list, token); at; at = std::strstr(at + 1, token)) {
        // Rejects a match inside a longer name: GL_OES_depth is found in GL_OES_depth24, but the
        // character after it is 2, so the search moves on.
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    }
    return false;
}

} // namespace host
