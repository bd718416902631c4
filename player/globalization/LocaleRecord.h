#pragma once

// One parsed locale name. The name is rewritten in place into canonical
// form (language in lower case, script in title case, region and variants
// in upper case, keyword keys in lower case, "_" as "-" and "," as ";"),
// and the record keeps where each part lies in it, the script and region
// assumed when the name has none, and the platform locale made for it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "host/locale/LocaleServices.h"
#include "player/globalization/LocaleStatus.h"

namespace coreplayer::globalization {

class LocaleRecord {
public:
    // A name of this many bytes or more is not copied: the record's name stays empty.
    static constexpr size_t kNameCapacity = 200;
    static constexpr uint32_t kAbsent = 0xFFFFFFFFu;
    static constexpr const char* kDefaultName = "i-default";

    enum Component : int32_t {
        kWholeName = 0,
        kLanguage = 1,
        kScript = 2,
        kLikelyScript = 3,
        kRegion = 4,
        kLikelyRegion = 5,
        kVariant = 6,
    };

    struct Span {
        uint32_t offset = kAbsent;
        uint32_t length = 0;
        bool present() const { return offset != kAbsent; }
    };

    // Parsed from a UTF-8 name; a null name is "i-default". Null, with the
    // status set to 14, when memory is short.
    static std::unique_ptr<LocaleRecord> create(const char* name, LocaleStatus& status);
    // A deep copy, its platform locale copied too.
    std::unique_ptr<LocaleRecord> copy(LocaleStatus& status) const;

    // The component copied with a NUL into the buffer; the length plus one,
    // or with capacity 0 the length plus one and nothing copied. A component
    // that does not fit gives status 13 and 0; an absent one an empty text and 1.
    int32_t component(int32_t kind, char* buffer, size_t capacity, LocaleStatus& status) const;
    // The component itself; empty when absent or the kind is unknown.
    std::string_view component(int32_t kind) const;
    std::string_view name() const { return std::string_view(m_name); }

    // The script as written, or the likely one with status -127 (also when empty).
    std::string_view scriptWithFallback(LocaleStatus& status) const;
    // The region as written, or the likely one with status -127 (also when empty).
    std::string_view regionWithFallback(LocaleStatus& status) const;

    bool hasKeywords() const { return m_keywords.present(); }
    // The name from its "@" on; empty without keywords.
    std::string_view keywordSection() const;
    size_t keywordCount() const;
    // The key of the index into the buffer: status 10 when there are fewer keys, 13 when it does not fit.
    int32_t keywordAt(size_t index, char* buffer, size_t capacity, LocaleStatus& status) const;
    // The value of the key into the buffer: status 10 without the key, 2 when it has no value;
    // a value that does not fit reads as empty with no status.
    int32_t keywordValue(std::string_view key, char* buffer, size_t capacity, LocaleStatus& status) const;
    // The value of the key, or empty when the key or its value is missing.
    std::string_view keywordValue(std::string_view key) const;

    const host::PlatformLocale* platformLocale() const { return m_platformLocale.get(); }
    void setPlatformLocale(std::unique_ptr<host::PlatformLocale> locale) { m_platformLocale = std::move(locale); }

private:
    LocaleRecord() = default;

    void parse();
    void applyToken(int32_t kind, size_t start, size_t length);
    void setLikelyFields();
    std::string_view spanText(const Span& span) const;
    // The start of the value token of the key; kAbsent without the key, and a
    // status 2 when the key has no value.
    size_t findKeywordValue(std::string_view key, LocaleStatus& status) const;
    // The keyword value that starts at the offset.
    std::string_view valueAt(size_t start) const;

    char m_name[kNameCapacity] = {};
    char m_likelyScript[6] = {};
    char m_likelyRegion[4] = {};
    Span m_language;
    Span m_script;
    Span m_region;
    Span m_variant;
    Span m_keywords;
    std::unique_ptr<host::PlatformLocale> m_platformLocale;
};

using LocaleRecordPtr = std::unique_ptr<LocaleRecord>;

// The text copied with a NUL into the buffer under the record's buffer rules:
// capacity 0 asks for the length plus one; too small a buffer gives status 13 and 0.
int32_t copyOut(std::string_view text, char* buffer, size_t capacity, LocaleStatus& status);

} // namespace coreplayer::globalization
