/*
 * Runs PCRE2 over byte texts through a short-lived CompiledPattern, which each pattern call builds
 * from the pattern, the option letters and the argument. Whatever goes wrong while building shows
 * up as valid() being false, and callers turn that into -1 before they use match(). Split is a
 * loop of searches, each starting where the last match ended, and replace-all is a split whose
 * pieces are joined with the replacement. Escape stands apart and uses no engine.
 */
#include "player/net/RegexText.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstring>

#include "player/core/util/RegexContexts.h"

namespace coreplayer {

namespace {

bool optionFlags(const char* options, uint32_t& flags)
{
    flags = 0;
    for (const char* p = options ? options : ""; *p; ++p) {
        switch (*p) {
        case 'i': flags |= PCRE2_CASELESS; break;
        case 'm': flags |= PCRE2_MULTILINE; break;
        case 's': flags |= PCRE2_DOTALL; break;
        case 'x': flags |= PCRE2_EXTENDED; break;
        default: return false;
        }
    }
    return true;
}

// The argument goes in as pattern source, so its metacharacters act as such unless the caller has
// escaped them. A percent sign has no escape of its own: with argument "ab", "%%s" gives "%ab".
std::string withArgument(const char* pattern, const char* argument)
{
    std::string out;
    for (const char* p = pattern; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += argument ? argument : "";
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// A pattern compiled with the player's allocation hooks, with match data.
class CompiledPattern {
public:
    CompiledPattern(const char* pattern, const char* options, const char* argument)
    {
        uint32_t flags = 0;
        if (!pattern || !*pattern || !optionFlags(options, flags))
            return;
        const std::string source = withArgument(pattern, argument);
        int error = 0;
        PCRE2_SIZE offset = 0;
        m_regex.code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.c_str()), source.size(), flags, &error, &offset,
                                     m_regex.compileContext());
        if (m_regex.code)
            m_regex.matchData = pcre2_match_data_create_from_pattern(m_regex.code, m_regex.general());
    }

    bool valid() const { return m_regex.matchData != nullptr; }

    // The engine's answer: the group count, 0 for no match, -1 for an error.
    int32_t match(const char* text, int32_t length, int32_t start)
    {
        const int rc = pcre2_match(m_regex.code, reinterpret_cast<PCRE2_SPTR>(text), static_cast<PCRE2_SIZE>(length),
                                   static_cast<PCRE2_SIZE>(start), 0, m_regex.matchData, m_regex.matchContext());
        if (rc == PCRE2_ERROR_NOMATCH)
            return 0;
        // A zero means the match succeeded but the offset table was too small, so the table's size
        // is the count. Otherwise the count is the highest group that took part plus one:
        // "(a)|(b)" gives 2 on "a" and 3 on "b", where group 1 is unset.
        return rc < 0 ? -1 : (rc == 0 ? static_cast<int32_t>(pcre2_get_ovector_count(m_regex.matchData)) : rc);
    }
    PCRE2_SIZE matchStart() const { return pcre2_get_ovector_pointer(m_regex.matchData)[0]; }
    PCRE2_SIZE matchEnd() const { return pcre2_get_ovector_pointer(m_regex.matchData)[1]; }
    const PCRE2_SIZE* offsets() const { return pcre2_get_ovector_pointer(m_regex.matchData); }

private:
    RegexContexts m_regex;
};

} // namespace

int32_t regexSearch(const char* text, int32_t length, const char* pattern, const char* options, RegexMatch& match,
                    const char* argument)
{
    match.count = 0;
    match.offsets.clear();
    if (!text || length < 0)
        return -1;
    CompiledPattern compiled(pattern, options, argument);
    if (!compiled.valid())
        return -1;
    const int32_t count = compiled.match(text, length, 0);
    if (count <= 0)
        return count;
    match.count = count;
    for (int32_t i = 0; i < 2 * count; ++i) {
        const PCRE2_SIZE offset = compiled.offsets()[i];
        match.offsets.push_back(offset == PCRE2_UNSET ? -1 : static_cast<int64_t>(offset));
    }
    return count;
}

// The text must be the one the search ran on, since the match holds only offsets. On -1 out keeps
// its old content.
int32_t regexCapture(const char* text, const RegexMatch& match, int32_t group, std::string& out)
{
    if (!text || group < 0 || group >= match.count || match.offsets[static_cast<size_t>(2 * group)] < 0)
        return -1;
    const int64_t start = match.offsets[static_cast<size_t>(2 * group)];
    const int64_t end = match.offsets[static_cast<size_t>(2 * group + 1)];
    out.assign(text + start, static_cast<size_t>(end - start));
    return static_cast<int32_t>(out.size());
}

int32_t regexSplit(const char* text, int32_t length, const char* pattern, const char* options, std::vector<std::string>& pieces,
                   const char* argument)
{
    pieces.clear();
    if (!text || length < 0)
        return -1;
    CompiledPattern compiled(pattern, options, argument);
    if (!compiled.valid())
        return -1;
    int32_t pieceStart = 0;
    while (pieceStart <= length) {
        // The whole text is passed with a start offset, not a moved pointer, so a lookbehind still
        // sees the bytes before the piece and "^" without "m" does not match anew at each one.
        const int32_t found = compiled.match(text, length, pieceStart);
        if (found < 0)
            return -1;
        // An empty match would never move on: the rest is the last piece.
        if (found == 0 || compiled.matchEnd() == compiled.matchStart())
            break;
        pieces.emplace_back(text + pieceStart, compiled.matchStart() - static_cast<size_t>(pieceStart));
        pieceStart = static_cast<int32_t>(compiled.matchEnd());
    }
    // Reached whenever the loop ends without an error, so there is at least one piece: "a,b,"
    // split on "," gives "a", "b" and an empty last piece.
    pieces.emplace_back(text + pieceStart, static_cast<size_t>(length - pieceStart));
    return static_cast<int32_t>(pieces.size());
}

// The replacement is copied as it stands, with no group references. Three pieces have two joints,
// so "a,b,c" with "," replaced by ";" gives "a;b;c" and the answer 2. On -1 out is empty.
int32_t regexReplaceAll(const char* text, int32_t length, const char* pattern, const char* options, const char* replacement,
                        int32_t replacementLength, std::string& out, const char* argument)
{
    out.clear();
    std::vector<std::string> pieces;
    if (!replacement || replacementLength < 0 || regexSplit(text, length, pattern, options, pieces, argument) < 0)
        return -1;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out.append(replacement, static_cast<size_t>(replacementLength));
        out += pieces[i];
    }
    return static_cast<int32_t>(pieces.size()) - 1;
}

int32_t regexEscape(const char* bytes, int32_t length, ZephylString& out)
{
    static const char kHex[] = "0123456789ABCDEF";
    out.assignCString("");
    for (int32_t i = 0; i < length; ++i) {
        // Unsigned, so the table indexes below stay within 0 to 15 for bytes of 128 and up: 0xE9
        // comes out with the digits E and 9.
        const uint8_t byte = static_cast<uint8_t>(bytes[i]);
        const bool word = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '_';
        if (word) {
            out.appendChar(static_cast<char>(byte));
        } else if (byte >= 32 && byte <= 126) {
            // A space is escaped too, and so still matches itself under option "x", which ignores
            // plain blanks.
            out.appendChar('\\');
            out.appendChar(static_cast<char>(byte));
        } else {
            out.appendCString("\\x");
            out.appendChar(kHex[byte >> 4]);
            out.appendChar(kHex[byte & 15]);
        }
    }
    return 1;
}

} // namespace coreplayer
