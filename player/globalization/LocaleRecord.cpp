/*
 * Turns a locale name into spans over one fixed buffer and answers questions about its parts and
 * keywords. create copies the name in and runs parse, which reads a token at a time, picks a row
 * of a grammar table and lets applyToken fix the letter case in place and note the offset. When
 * the walk ends, setLikelyFields works out the assumed script and region, so a record is complete
 * when create returns it. Keyword lookups keep no list: they scan the same buffer again with the
 * same token reader. Views handed out point into the record and must not outlive it.
 */
#include "player/globalization/LocaleRecord.h"

#include <cstring>
#include <iterator>
#include <new>

#include "player/globalization/LikelySubtags.h"

namespace coreplayer::globalization {

namespace {

// One bit per class, so that the classes met in a token can be or-ed together; zero ends a token.
enum CharClass : uint8_t { kNoClass = 0, kLetter = 1, kDigit = 2 };

enum TokenKind : int32_t { kLanguageToken, kScriptToken, kRegionToken, kVariantToken, kKeyToken, kValueToken };

// The separator of a token at the start of the name (or of the keyword section).
constexpr char kStartSeparator = '\0';

// In "en-US" the token at position 2 has separator "-", start 3, length 2, first kLetter and rest
// kLetter. rest gathers the classes after the first character.
struct Token {
    char separator = kStartSeparator;
    size_t start = 0;
    size_t length = 0;
    CharClass first = kNoClass;
    uint8_t rest = 0;
    size_t end() const { return start + length; }
};

// A token shape and the latest state in which it may appear. The state is a limit, not an exact
// value, which is how optional parts are skipped: after a language (state 1) the region rows with
// limit 2 apply though no script was seen.
struct GrammarRule {
    int32_t stateLimit;
    char separator;
    size_t minLength;
    size_t maxLength;
    CharClass first;
    uint8_t rest;
    TokenKind kind;
    int32_t nextState;
};

constexpr uint8_t kLetters = kLetter;
constexpr uint8_t kDigits = kDigit;
constexpr uint8_t kLettersAndDigits = kLetter | kDigit;

// The first matching row wins, so the order matters: the variant of 1 to 20 letters would also
// take "-Latn" or "-US" and must stay below the script and region rows. State 5 follows a key and
// state 4 a value. After a region, "-Latn" is a variant, since the script row ends at state 1.
constexpr GrammarRule kGrammar[] = {
    {0, kStartSeparator, 2, 8, kLetter, kLetters, kLanguageToken, 1},
    {1, '-', 4, 4, kLetter, kLetters, kScriptToken, 2},
    {2, '-', 2, 2, kLetter, kLetters, kRegionToken, 3},
    {2, '-', 3, 3, kDigit, kDigits, kRegionToken, 3},
    {3, '-', 5, 8, kLetter, kLetters, kVariantToken, 3},
    {3, '-', 4, 4, kDigit, kLetters, kVariantToken, 3},
    {3, '-', 1, 20, kLetter, kLetters, kVariantToken, 3},
    {3, '@', 1, 20, kLetter, kLetters, kKeyToken, 5},
    {4, ';', 1, 20, kLetter, kLetters, kKeyToken, 5},
    {5, '=', 1, 20, kLetter, kLetters, kValueToken, 4},
    {5, '=', 1, 20, kDigit, kDigits, kValueToken, 4},
    {5, '=', 1, 20, kLetter, kLettersAndDigits, kValueToken, 4},
};

// ASCII only. NUL falls in kNoClass, which is what stops the scans at the end of a name.
CharClass classOf(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return kLetter;
    if (c >= '0' && c <= '9')
        return kDigit;
    return kNoClass;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

void lowerRun(char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        text[i] = lower(text[i]);
}

void upperRun(char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        text[i] = upper(text[i]);
}

// The token at the position: its separator, then its run of ASCII letters
// and digits.
bool readToken(const char* name, size_t position, Token& token)
{
    token = Token{};
    const char c = name[position];
    size_t start = position;
    if (c == '-' || c == ';' || c == '=' || c == '@') {
        token.separator = c;
        ++start;
    }
    token.start = start;
    token.first = classOf(name[start]);
    // A separator with nothing readable after it, as in "en-", is no token, and neither is the end
    // of the name.
    if (token.first == kNoClass)
        return false;
    size_t end = start + 1;
    while (const CharClass next = classOf(name[end])) {
        token.rest |= next;
        ++end;
    }
    token.length = end - start;
    return true;
}

// The separators written in other forms: "," stands for ";", "_" for "-".
void rewriteSeparator(char* name, size_t position)
{
    if (name[position] == ',')
        name[position] = ';';
    else if (name[position] == '_')
        name[position] = '-';
}

bool isKeyToken(const Token& token) { return token.separator == kStartSeparator || token.separator == ';'; }

// A token of one character has no rest: it matches any rest class.
bool ruleMatches(const GrammarRule& rule, int32_t state, const Token& token)
{
    // The rest must equal the rule's classes, not just lie within them: the value "a1b" has rest 3
    // and fits the mixed row.
    return state <= rule.stateLimit && token.separator == rule.separator && token.length >= rule.minLength &&
           token.length <= rule.maxLength && token.first == rule.first && (token.rest == 0 || token.rest == rule.rest);
}

// Covers everything from the first token to the last, separators included: variants at 6 to 11 and
// 12 to 17 give offset 6 and length 11.
void growSpan(LocaleRecord::Span& span, size_t start, size_t end)
{
    if (!span.present())
        span.offset = uint32_t(start);
    span.length = uint32_t(end - span.offset);
}

} // namespace

// Success leaves the status alone, so callers clear it beforehand. Capacity 0 is tested before the
// null buffer, which lets a caller ask for the size without having a buffer.
int32_t copyOut(std::string_view text, char* buffer, size_t capacity, LocaleStatus& status)
{
    if (capacity == 0)
        return int32_t(text.size() + 1);
    if (!buffer) {
        status = kStatusIllegalArgumentError;
        return 0;
    }
    // The NUL needs a byte as well: "en" overflows a capacity of 2 and fits in 3. On overflow the
    // buffer is left untouched.
    if (text.size() >= capacity) {
        status = kStatusBufferOverflowError;
        return 0;
    }
    if (!text.empty())
        std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return int32_t(text.size() + 1);
}

LocaleRecordPtr LocaleRecord::create(const char* name, LocaleStatus& status)
{
    status = kStatusNoError;
    LocaleRecordPtr record(new (std::nothrow) LocaleRecord);
    if (!record) {
        status = kStatusMemoryAllocationError;
        return nullptr;
    }
    if (!name)
        name = kDefaultName;
    // The scan stops after 200 bytes. At most 199 fit with the NUL; a longer name leaves the
    // zeroed buffer, which parses as a name with no parts.
    const size_t length = strnlen(name, kNameCapacity);
    if (length < kNameCapacity)
        std::memcpy(record->m_name, name, length + 1);
    record->parse();
    return record;
}

LocaleRecordPtr LocaleRecord::copy(LocaleStatus& status) const
{
    status = kStatusNoError;
    LocaleRecordPtr record(new (std::nothrow) LocaleRecord);
    if (!record) {
        status = kStatusMemoryAllocationError;
        return nullptr;
    }
    // Spans are offsets into m_name, not pointers, so they hold for the copied bytes and nothing
    // needs parsing again.
    std::memcpy(record->m_name, m_name, sizeof m_name);
    std::memcpy(record->m_likelyScript, m_likelyScript, sizeof m_likelyScript);
    std::memcpy(record->m_likelyRegion, m_likelyRegion, sizeof m_likelyRegion);
    record->m_language = m_language;
    record->m_script = m_script;
    record->m_region = m_region;
    record->m_variant = m_variant;
    record->m_keywords = m_keywords;
    if (m_platformLocale)
        record->m_platformLocale = m_platformLocale->copy();
    return record;
}

// For "en_us", "en" is the language and leads to state 1, "_" becomes "-", and "us" fails the
// script row by its length but fits the region row, giving "en-US" in state 3. A character that
// starts no token, such as ".", ends the walk and keeps the spans found so far.
void LocaleRecord::parse()
{
    int32_t state = 0;
    size_t position = 0;
    Token token;
    for (;;) {
        // Must come before readToken, which knows only the canonical separators. Separators beyond
        // the point where the walk stops stay as written.
        rewriteSeparator(m_name, position);
        if (!readToken(m_name, position, token))
            break;
        const GrammarRule* match = nullptr;
        for (const GrammarRule& rule : kGrammar) {
            if (ruleMatches(rule, state, token)) {
                match = &rule;
                break;
            }
        }
        if (!match) {
            // A name that stops before its keywords is one language of its
            // own, as "i-default" is.
            if (state <= 3) {
                // The "i" of "i-default" is shorter than the two letters a language needs, so the
                // span becomes all nine characters. In state 4 or 5 this is skipped and the
                // keywords read so far stay.
                const size_t length = std::strlen(m_name);
                m_language = Span{0, uint32_t(length)};
                lowerRun(m_name, length);
            }
            break;
        }
        applyToken(match->kind, token.start, token.length);
        state = match->nextState;
        position = token.end();
    }
    setLikelyFields();
}

// Changing case keeps the length, so offsets recorded for other parts stay right. Keyword values
// keep the case they were written in.
void LocaleRecord::applyToken(int32_t kind, size_t start, size_t length)
{
    char* text = m_name + start;
    switch (kind) {
    case kLanguageToken:
        lowerRun(text, length);
        m_language = Span{uint32_t(start), uint32_t(length)};
        break;
    case kScriptToken:
        lowerRun(text, length);
        text[0] = upper(text[0]);
        m_script = Span{uint32_t(start), uint32_t(length)};
        break;
    case kRegionToken:
        upperRun(text, length);
        m_region = Span{uint32_t(start), uint32_t(length)};
        break;
    case kVariantToken:
        upperRun(text, length);
        growSpan(m_variant, start, start + length);
        break;
    case kKeyToken:
        // Lookups compare keys byte for byte, so a key written "Collation" is found as "collation"
        // only because of this step.
        lowerRun(text, length);
        growSpan(m_keywords, start, start + length);
        break;
    case kValueToken:
        growSpan(m_keywords, start, start + length);
        break;
    }
}

// Reads the language, script and region spans, so it runs after the walk has set them.
void LocaleRecord::setLikelyFields()
{
    char language[12];
    LocaleStatus status = kStatusNoError;
    // copyOut returns 0 here only for a language of 12 characters or more, which a whole unmatched
    // name can be; the table is then asked with an empty language.
    if (!copyOut(component(kLanguage), language, sizeof language, status))
        language[0] = '\0';
    const std::string_view l(language);
    const std::string_view script = component(kScript);
    const std::string_view region = component(kRegion);
    const LikelySubtags* row = LikelySubtagsTable::forLanguage(l);

    std::string_view likelyScript;
    // A written region decides the likely script even when a script is written too; the language's
    // own row is the fallback when this yields nothing.
    if (m_region.present())
        likelyScript = LikelySubtagsTable::scriptForRegion(l, region);
    else
        likelyScript = script;
    if (likelyScript.empty() && row)
        likelyScript = row->script;

    std::string_view likelyRegion;
    if (!likelyScript.empty())
        likelyRegion = LikelySubtagsTable::regionForScript(l, script);
    else
        likelyRegion = region;
    if (likelyRegion.empty() && row)
        likelyRegion = row->region;

    // Up to 5 characters fit here and 3 in the region field; a longer text is skipped and leaves
    // the zeroed field, which reads as empty.
    if (likelyScript.size() < sizeof m_likelyScript)
        copyOut(likelyScript, m_likelyScript, sizeof m_likelyScript, status);
    if (likelyRegion.size() < sizeof m_likelyRegion)
        copyOut(likelyRegion, m_likelyRegion, sizeof m_likelyRegion, status);
}

std::string_view LocaleRecord::spanText(const Span& span) const
{
    return span.present() ? std::string_view(m_name + span.offset, span.length) : std::string_view();
}

std::string_view LocaleRecord::component(int32_t kind) const
{
    switch (kind) {
    case kWholeName: return name();
    case kLanguage: return spanText(m_language);
    case kScript: return spanText(m_script);
    case kLikelyScript: return m_likelyScript;
    case kRegion: return spanText(m_region);
    case kLikelyRegion: return m_likelyRegion;
    case kVariant: return spanText(m_variant);
    default: return {};
    }
}

int32_t LocaleRecord::component(int32_t kind, char* buffer, size_t capacity, LocaleStatus& status) const
{
    status = kStatusNoError;
    // The view overload answers an unknown kind with an empty text, just like an absent component;
    // this range test tells the two apart.
    if (kind < kWholeName || kind > kVariant) {
        status = kStatusIllegalArgumentError;
        return 0;
    }
    return copyOut(component(kind), buffer, capacity, status);
}

std::string_view LocaleRecord::scriptWithFallback(LocaleStatus& status) const
{
    if (m_script.present())
        return spanText(m_script);
    // An error or a higher warning already in the status survives this, so the caller must give
    // the status a value first.
    raiseStatus(status, kStatusUsingFallbackWarning);
    return m_likelyScript;
}

std::string_view LocaleRecord::regionWithFallback(LocaleStatus& status) const
{
    if (m_region.present())
        return spanText(m_region);
    raiseStatus(status, kStatusUsingFallbackWarning);
    return m_likelyRegion;
}

std::string_view LocaleRecord::keywordSection() const
{
    if (!m_keywords.present())
        return {};
    const std::string_view whole = name();
    // The keyword span starts after the "@", so the search runs backwards from there. A name such
    // as "en=x" has a keyword span but no "@", and gives an empty section.
    const size_t at = whole.rfind('@', m_keywords.offset);
    return at == std::string_view::npos ? std::string_view() : whole.substr(at);
}

// The scan starts past the "@", so the first key shows no separator and later ones show ";":
// "collation=x;calendar=y" reads as four tokens, two of them keys.
size_t LocaleRecord::keywordCount() const
{
    if (!m_keywords.present())
        return 0;
    size_t count = 0;
    size_t position = m_keywords.offset;
    Token token;
    while (readToken(m_name, position, token)) {
        if (isKeyToken(token))
            ++count;
        position = token.end();
    }
    return count;
}

int32_t LocaleRecord::keywordAt(size_t index, char* buffer, size_t capacity, LocaleStatus& status) const
{
    status = kStatusNoError;
    if (m_keywords.present()) {
        size_t count = 0;
        size_t position = m_keywords.offset;
        Token token;
            while (readToken(m_name, position, token)) {
            if (isKeyToken(token)) {
                if (count++ == index)
                    return copyOut(std::string_view(m_name + token.start, token.length), buffer, capacity, status);
            }
            position = token.end();
        }
    }
    // Reached both when the index is too high and when the record has no keywords.
    status = kStatusIndexOutOfBoundsError;
    return 0;
}

// The key must be in lower case, as stored. A record with no keywords leaves the status unchanged,
// while one whose keywords lack the key sets status 10.
size_t LocaleRecord::findKeywordValue(std::string_view key, LocaleStatus& status) const
{
    if (!m_keywords.present())
        return kAbsent;
    size_t position = m_keywords.offset;
    Token token;
    while (readToken(m_name, position, token)) {
        const bool isKey = isKeyToken(token);
        position = token.end();
        if (!isKey || std::string_view(m_name + token.start, token.length) != key)
            continue;
        // The position already lies past the key, so the next token has to be its value; any other
        // separator, or the end of the name, means the key stands alone.
        Token value;
        if (!readToken(m_name, position, value) || value.separator != '=') {
            status = kStatusUnexpectedToken;
            return kAbsent;
        }
        return value.start;
    }
    status = kStatusIndexOutOfBoundsError;
    return kAbsent;
}

int32_t LocaleRecord::keywordValue(std::string_view key, char* buffer, size_t capacity, LocaleStatus& status) const
{
    status = kStatusNoError;
    const size_t start = findKeywordValue(key, status);
    if (start == kAbsent)
        return 0;
    const std::string_view value = valueAt(start);
    // A status of its own keeps an overflow from reaching the caller.
    LocaleStatus copyStatus = kStatusNoError;
    const int32_t written = copyOut(value, buffer, capacity, copyStatus);
    // copyOut tests for a null buffer before it reports an overflow, so there is a buffer to write
    // to here. The result 1 counts just the NUL.
    if (copyStatus == kStatusBufferOverflowError && capacity > 0) {
        buffer[0] = '\0';
        return 1;
    }
    if (copyStatus != kStatusNoError)
        status = copyStatus;
    return written;
}

std::string_view LocaleRecord::keywordValue(std::string_view key) const
{
    LocaleStatus status = kStatusNoError;
    const size_t start = findKeywordValue(key, status);
    return start == kAbsent ? std::string_view() : valueAt(start);
}

// Tokens end at "-" but a value may contain it: where the token reader sees "a", then "-b", this
// returns "a-b".
std::string_view LocaleRecord::valueAt(size_t start) const
{
    size_t end = start;
    while (classOf(m_name[end]) != kNoClass || m_name[end] == '-')
        ++end;
    return std::string_view(m_name + start, end - start);
}

} // namespace coreplayer::globalization
