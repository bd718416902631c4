#pragma once

// The font reference of a character format: the face name as content of
// version 5 and below gave it, or as later content did (only one is kept).
// A platform that caches its own face for the name installs a factory whose
// fonts override the virtual operations; without one the names are all.

#include <cstdint>
#include <string>
#include <vector>

namespace coreplayer {

class ECharFormat;

class EFont {
public:
    // Longest name kept, in bytes.
    static constexpr size_t kMaxNameLength = 127;

    explicit EFont(ECharFormat* owner) : m_owner(owner) {}
    virtual ~EFont() = default;
    EFont(const EFont&) = delete;
    EFont& operator=(const EFont&) = delete;

    virtual void setName(const char* name, int32_t swfVersion) { setNameForVersion(name, swfVersion); }
    virtual void copyFrom(const EFont& other) { copyNames(other); }
    // The platform face made for the name is made again on next use.
    virtual void resetPlatformFont() {}

    void setNameForVersion(const char* name, int32_t swfVersion);
    void copyNames(const EFont& other);
    bool namesEqual(const EFont& other) const;

    const std::string& legacyName() const { return m_legacyName; }
    const std::string& modernName() const { return m_modernName; }
    // The name content of the version reads.
    const std::string& nameForVersion(int32_t swfVersion) const { return swfVersion < 6 ? m_legacyName : m_modernName; }
    ECharFormat* owner() const { return m_owner; }

    using Factory = EFont* (*)(ECharFormat* owner);
    // The platform's factory; null restores the plain names-only font.
    static void installFactory(Factory factory);
    static EFont* createPlatformFont(ECharFormat* owner);

    // The device's visible font families, appended to names; the platform
    // installs its lister, and without one the device lists none.
    using FamilyLister = void (*)(std::vector<std::string>& names);
    static void installFamilyLister(FamilyLister lister);
    static void listDeviceFamilies(std::vector<std::string>& names);

    // The device's name for a font name the text engine asks for ("_sans"
    // and the other generic names); the platform installs its mapper, and
    // without one names stay as they are.
    using TextEngineNameMapper = const char* (*)(const char* name);
    static void installTextEngineNameMapper(TextEngineNameMapper mapper);
    static const char* mapTextEngineName(const char* name);

private:
    ECharFormat* m_owner;
    std::string m_legacyName;
    std::string m_modernName;
};

} // namespace coreplayer
