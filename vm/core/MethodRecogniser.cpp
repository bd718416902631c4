/*
 * Turns a comma-separated rule text into a list of rules and asks them in turn whether a method is
 * one of the chosen ones. parseOnce moves one cursor through the text: MethodRule::parse picks the
 * kind of rule from the character under it and stops on the character that ended the rule, which
 * parseOnce then steps over. The rules and the text that patterns copy come from FixedMalloc, and
 * the recogniser deletes its rules when it dies.
 */
#include "vm/core/MethodRecogniser.h"

#include <cstdlib>
#include <cstring>

#include "vm/core/CompiledRegExp.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/TextWriter.h"
#include "vm/gc/FixedMalloc.h"

namespace razuvez {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of the digits at the cursor (0 when there are none), which it skips.
uint64_t readNumber(const char*& cursor)
{
    const uint64_t value = uint64_t(std::atoi(cursor));
    while (isDigit(*cursor))
        ++cursor;
    return value;
}

char* copyText(const char* text, size_t length)
{
    char* copy = static_cast<char*>(TVgc::FixedMalloc::instance()->alloc(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

MethodRule* parseRange(const char*& cursor)
{
    const uint64_t low = readNumber(cursor);
    // A nonzero number that ends the text gets high 0, which matches() takes as no upper bound;
    // before any other character but a dash it stands for itself alone. In "7,9" the 7 gives 7 to
    // 7, and the 9 gives 9 and up.
    if (*cursor == '\0')
        return new RangeRule(low, 0);
    if (*cursor != '-')
        return new RangeRule(low, low);
    ++cursor;
    return new RangeRule(low, readNumber(cursor));
}

} // namespace

void* MethodRule::operator new(size_t size) { return TVgc::FixedMalloc::instance()->alloc(size); }

void MethodRule::operator delete(void* p) { TVgc::FixedMalloc::instance()->free(p); }

MethodRule* MethodRule::parse(const char*& cursor, char terminator)
{
    if (*cursor == '\0')
        return nullptr;
    // A dash opens a range only before a digit; otherwise the text is read as an exact name.
    if (*cursor == '-' && isDigit(cursor[1])) {
        ++cursor;
        return new RangeRule(0, readNumber(cursor));
    }
    if (isDigit(*cursor))
        return parseRange(cursor);
    // The terminator is not looked for inside a pattern, so it may contain commas. The cursor
    // stops on the closing percent sign, or at the end of the text.
    if (*cursor == '%') {
        const char* start = ++cursor;
        while (*cursor && *cursor != '%')
            ++cursor;
        return new PatternRule(start, size_t(cursor - start));
    }
    const char* start = cursor;
    while (*cursor && *cursor != terminator)
        ++cursor;
    return new ExactNameRule(start, size_t(cursor - start));
}

bool ExactNameRule::matches(RecognisedMethod& method)
{
    StringUtf8View name(method.qualifiedName());
    // Comparing the lengths first keeps memcmp within both texts.
    return size_t(name.length()) == m_length && std::memcmp(name.c_str(), m_name, m_length) == 0;
}

void ExactNameRule::describe(TextWriter& writer) const
{
    writer.writeString("methods with a name that exactly matches '").writeChars(m_name, m_length).writeString("'");
}

PatternRule::PatternRule(const char* pattern, size_t length) : m_compiled(new CompiledRegExp())
{
    // A pattern that does not compile still makes a rule: m_text then carries the error text and
    // the pattern for describe(), and matches() answers false.
    m_failed = !m_compiled->compile(pattern, length, CompiledRegExp::kUtf);
    if (!m_failed) {
        m_text = copyText(pattern, length);
        return;
    }
    // The library's own error text is not kept.
    static constexpr const char kIn[] = " in : ";
    const size_t lead = std::strlen(kParseErrorText);
    const size_t in = sizeof(kIn) - 1;
    m_text = static_cast<char*>(TVgc::FixedMalloc::instance()->alloc(lead + in + length + 1));
    std::memcpy(m_text, kParseErrorText, lead);
    std::memcpy(m_text + lead, kIn, in);
    std::memcpy(m_text + lead + in, pattern, length);
    m_text[lead + in + length] = '\0';
}

PatternRule::~PatternRule()
{
    TVgc::FixedMalloc::instance()->free(m_text);
    delete m_compiled;
}

bool PatternRule::matches(RecognisedMethod& method)
{
    if (m_failed)
        return false;
    StringUtf8View name(method.qualifiedName());
    RegExpMatchRecord record;
    return m_compiled->match(name.c_str(), size_t(name.length()), 0, 0, record) > 0;
}

void PatternRule::describe(TextWriter& writer) const
{
    writer.writeString("methods with names matching '").writeString(m_text).writeString("'");
}

bool RangeRule::matches(RecognisedMethod& method)
{
    const uint64_t number = method.number();
    // With low 0 the high bound is taken literally, so 0 to 0 is method 0 alone; with any other
    // low, high 0 means no upper bound.
    if (m_low == 0)
        return number <= m_high;
    return number >= m_low && (m_high == 0 || number <= m_high);
}

void RangeRule::describe(TextWriter& writer) const
{
    writer.writeString("methods processed in the range ");
    if (m_low)
        writer.writeUint64(m_low);
    writer.writeString("-");
    if (m_high)
        writer.writeUint64(m_high);
}

MethodRecogniser::~MethodRecogniser()
{
    for (uint32_t i = 0; i < m_rules.length(); ++i)
        delete m_rules.get(i);
}

void MethodRecogniser::parseOnce(const char* text, TextWriter& console)
{
    if (m_parsed)
        return;
    // Set before any work, so a text that fails midway is not parsed again; the rules added before
    // the failure stay in force.
    m_parsed = true;
    const char* cursor = text;
    while (*cursor) {
        // After "%a%" the step at the loop's end skips only the closing percent sign, so the comma
        // before the next rule is skipped here.
        if (*cursor == ',' || *cursor == '"')
            ++cursor;
        MethodRule* rule = MethodRule::parse(cursor, ',');
        // Null comes when the text ends right after a skipped separator, as in "a,,".
        if (!rule) {
            console.writeString("warning: not able to parse verbose only rule :").writeString(cursor).writeString("\n");
            return;
        }
        m_rules.add(rule);
        console.writeString("verbose only for ");
        rule->describe(console);
        console.writeString("\n");
        if (*cursor)
            ++cursor;
    }
}

bool MethodRecogniser::recognises(RecognisedMethod& method)
{
    for (uint32_t i = 0; i < m_rules.length(); ++i) {
        if (m_rules.get(i)->matches(method))
            return true;
    }
    return false;
}

} // namespace razuvez
