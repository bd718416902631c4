#pragma once

// How well an available locale serves a requested one, and the resolution
// of a request to the locale a service will use: the best-scoring available
// locale, or the user's current locale when none is close enough.

#include <cstdint>

#include "player/globalization/LocaleRecord.h"

namespace coreplayer::globalization {

// The services' keywords: each service resolves and lists with its own.
inline constexpr const char* kCollationKeyword = "collation";
inline constexpr const char* kCalendarKeyword = "calendar";
inline constexpr const char* kNumberFormatKeyword = "numberformat";
inline constexpr const char* kUserInterfaceKeyword = "userinterface";

// The score of the available locale b for the requested locale a: 0 for
// different languages; at least 0xC000 when language and script match.
uint32_t localeMatchScore(const LocaleRecord& a, const LocaleRecord& b, const char* keyword);
// The score of two names parsed afresh: two null names score 0xFE00, a name
// that cannot be parsed 0.
uint32_t scoreLocaleNames(const char* a, const char* b, const char* keyword);

// The user's current locale; for the collation keyword without a platform
// locale, so that comparisons and case mappings use no locale rules.
LocaleRecordPtr currentPlatformLocale(const char* keyword, LocaleStatus& status);
// The locale a service uses for the request: status -126 when none is close
// enough (the current locale then), -127 when only part of it matched.
LocaleRecordPtr resolveServiceLocale(const LocaleRecord& requested, const char* keyword, LocaleStatus& status);

// The actual and the requested locale of one service.
class ServiceLocales {
public:
    enum Which : int32_t { kActual = 0, kActualToo = 1, kRequested = 2 };

    // Null requested, or "i-default", uses the current locale. False when the
    // actual locale cannot be made; nothing is kept then.
    bool open(const LocaleRecord* requested, const char* keyword, LocaleStatus& status);
    // A fresh copy of one of the two; status 6 for any other which.
    LocaleRecordPtr copyOf(int32_t which, LocaleStatus& status) const;
    void close();

    const LocaleRecord* actual() const { return m_actual.get(); }
    const LocaleRecord* requested() const { return m_requested.get(); }
    // The actual locale's platform locale; null for the current one of a collation service.
    const host::PlatformLocale* platformLocale() const { return m_actual ? m_actual->platformLocale() : nullptr; }

private:
    LocaleRecordPtr m_actual;
    LocaleRecordPtr m_requested;
};

} // namespace coreplayer::globalization
