/*
 * Keeps a font reference's name in one of two slots picked by content version, and routes platform
 * font services through function pointers shared by the whole program. Without an installed hook,
 * the plain font, an empty family list and unchanged names are the results.
 */
#include "player/text/device/EFont.h"

namespace coreplayer {

namespace {

EFont* plainFont(ECharFormat* owner) { return new EFont(owner); }

EFont::Factory g_factory = plainFont;

} // namespace

void EFont::setNameForVersion(const char* name, int32_t swfVersion)
{
    // Both slots are emptied first, so at most one holds a name afterwards; a null name leaves
    // both empty.
    m_legacyName.clear();
    m_modernName.clear();
    std::string& into = swfVersion <= 5 ? m_legacyName : m_modernName;
    // The limit counts bytes: a 200-byte name keeps its first 127.
    if (name)
        into.assign(name, std::char_traits<char>::length(name) > kMaxNameLength ? kMaxNameLength : std::char_traits<char>::length(name));
}

void EFont::copyNames(const EFont& other)
{
    m_legacyName = other.m_legacyName;
    m_modernName = other.m_modernName;
}

bool EFont::namesEqual(const EFont& other) const
{
    return m_legacyName == other.m_legacyName && m_modernName == other.m_modernName;
}

void EFont::installFactory(Factory factory) { g_factory = factory ? factory : plainFont; }

EFont* EFont::createPlatformFont(ECharFormat* owner) { return g_factory(owner); }

namespace {
EFont::FamilyLister g_familyLister = nullptr;
EFont::TextEngineNameMapper g_textEngineNameMapper = nullptr;
} // namespace

void EFont::installFamilyLister(FamilyLister lister) { g_familyLister = lister; }

void EFont::listDeviceFamilies(std::vector<std::string>& names)
{
    if (g_familyLister)
        g_familyLister(names);
}

void EFont::installTextEngineNameMapper(TextEngineNameMapper mapper) { g_textEngineNameMapper = mapper; }

const char* EFont::mapTextEngineName(const char* name)
{
    return g_textEngineNameMapper ? g_textEngineNameMapper(name) : name;
}

} // namespace coreplayer
