#pragma once

// A collator of the locale layer: the script's comparison options, the
// platform comparison flags derived from them, the platform collator they
// configure, and the service's locales.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/locale/PlatformCollation.h"
#include "player/globalization/LocaleMatch.h"

namespace coreplayer::globalization {

class CollatorRecord {
public:
    enum Option : uint32_t {
        kIgnoreCase = 1,
        kIgnoreSymbols = 2,
        kIgnoreKanaType = 4,
        kIgnoreDiacritics = 8,
        kIgnoreCharacterWidth = 16,
        kNumericComparison = 32,
    };
    enum Mode : int32_t { kSorting = 0, kMatching = 1 };

    // Null with the status set when the locales cannot be opened or memory is short.
    static std::unique_ptr<CollatorRecord> open(const LocaleRecord* requested, LocaleStatus& status);

    // Options without a platform flag (symbols, kana type) are kept and
    // reported, with status 12; a bit that is no option gives status 6.
    void setOption(uint32_t bit, bool on, LocaleStatus& status);
    bool option(uint32_t bit, LocaleStatus& status) const;
    // Matching ignores case, symbols, kana type, diacritics and width;
    // sorting none; both compare digits as text.
    void setMode(int32_t mode, LocaleStatus& status);

    // -1, 0 or 1; each text ends at its first NUL character.
    int32_t compare(const char16_t* a, size_t lengthA, const char16_t* b, size_t lengthB, LocaleStatus& status) const;

    uint64_t compareFlags() const { return m_compareFlags; }
    const ServiceLocales& locales() const { return m_locales; }

private:
    CollatorRecord() = default;
    void changeOption(uint32_t bit, bool on);
    void deriveFlags();

    uint32_t m_options = 0;
    uint64_t m_compareFlags = 0;
    ServiceLocales m_locales;
    // The platform collator of the current flags, made at the first compare after they change.
    mutable std::unique_ptr<host::PlatformCollation> m_collation;
};

} // namespace coreplayer::globalization
