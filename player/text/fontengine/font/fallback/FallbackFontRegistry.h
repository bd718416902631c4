#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontObject.h"

namespace fontengine {

struct LanguageRecord;

// What turns a fallback descriptor into a font: the first member of the
// font engine's host. The descriptor's name with the extra request's bold
// and italic values.
struct FallbackFontResolver {
    FontObject* (*resolve)(FallbackFontResolver* resolver, FontEngineClientCallbacks* client, int32_t* error,
                           const FontStyleRequest* descriptor, const FontStyleRequest* extra);
};

// The character class of a code point (0 to 96), by Unicode block.
int32_t fallbackCharacterClass(uint32_t codePoint);

// Per script code and per character class, per locale, an ordered list of
// font descriptors, which stay their registrant's.
class FallbackFontRegistry {
public:
    static constexpr int32_t kScriptBuckets = 126;
    static constexpr int32_t kClassCount = 97;
    static constexpr int32_t kBucketCount = kScriptBuckets + kClassCount;

    FallbackFontRegistry(FontEngineClientCallbacks* client, FallbackFontResolver* resolver)
        : m_client(client), m_resolver(resolver)
    {
    }

    struct Value {
        const FontStyleRequest* descriptor;
        Value* next;
    };
    struct Entry {
        const LanguageRecord* locale;
        Value* values;
        Entry* next;
    };

    void registerInBucket(int32_t bucket, const LanguageRecord* locale, const FontStyleRequest* descriptor);
    const Entry* entryFor(int32_t bucket, const LanguageRecord* locale) const;
    void destroy(void (*release)(FontEngineClientCallbacks* client, const FontStyleRequest* descriptor));

    FontEngineClientCallbacks* client() const { return m_client; }
    FallbackFontResolver* resolver() const { return m_resolver; }
    int32_t error() const { return m_error; }

private:
    Entry* findEntry(int32_t bucket, const LanguageRecord* locale) const;

    int32_t m_error = 0;
    FontEngineClientCallbacks* m_client;
    FallbackFontResolver* m_resolver;
    Entry* m_buckets[kBucketCount] = {};
};

// Walks the candidates for one character: its script's lists for the
// locale, its language and the root, then its class's lists likewise.
class FallbackFontIterator {
public:
    FallbackFontIterator(FallbackFontRegistry* registry, int32_t script, int32_t characterClass,
                         const LanguageRecord* locale, const FontStyleRequest* extra, int32_t* error)
        : m_client(registry->client()), m_error(error), m_registry(registry), m_script(script),
          m_class(characterClass), m_startLocale(locale), m_locale(locale), m_extra(extra)
    {
    }

    bool hasNext() const { return m_pending != nullptr; }
    FontEngineClientCallbacks* client() const { return m_client; }
    FontObject* next();
    void advance();

private:
    bool searchBucket(int32_t bucket);

    FontEngineClientCallbacks* m_client;
    int32_t* m_error;
    FallbackFontRegistry* m_registry;
    int32_t m_script;
    int32_t m_class;
    const FallbackFontRegistry::Value* m_pending = nullptr;
    const LanguageRecord* m_startLocale;
    const LanguageRecord* m_locale;
    const FontStyleRequest* m_extra;
};

FallbackFontRegistry* createFallbackFontRegistry(FontEngineClientCallbacks* client, int32_t* error,
                                                 FallbackFontResolver* resolver);
// Script codes above 125 are ignored.
void registerScriptFallback(FallbackFontRegistry* registry, int32_t script, const LanguageRecord* locale,
                            const FontStyleRequest* descriptor);
void registerClassFallback(FallbackFontRegistry* registry, int32_t characterClass, const LanguageRecord* locale,
                           const FontStyleRequest* descriptor);
// release, when given, sees every registered descriptor first.
void destroyFallbackFontRegistry(FallbackFontRegistry* registry,
                                 void (*release)(FontEngineClientCallbacks* client, const FontStyleRequest* descriptor));

FallbackFontIterator* createFallbackFontIterator(FallbackFontRegistry* registry, int32_t script, uint32_t codePoint,
                                                 const LanguageRecord* locale, const FontStyleRequest* extra,
                                                 int32_t* error);
bool hasNextFallbackFont(const FallbackFontIterator* iterator);
// Null when no candidate is pending or the host finds no font for it.
FontObject* nextFallbackFont(FallbackFontIterator* iterator);
void destroyFallbackFontIterator(FallbackFontIterator* iterator);

} // namespace fontengine
