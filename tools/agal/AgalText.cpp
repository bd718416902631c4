/*
 * Converts shader programs between their binary form and a line-based text. assemble cuts the text
 * into lines and passes a Cursor over each one down through the parse functions, which consume
 * what they recognise and return false at the first mismatch; assemble then reports the line and
 * drops all bytes. A header line must come first and a tail line, if present, last, with
 * instructions or raw tokens between them. disassemble goes the other way, parsing each
 * instruction's text again and falling back to hex when the bytes differ. Both directions share
 * the name tables, so a change to one alters what is read and what is written.
 */
#include "tools/agal/AgalText.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>

#include "player/gpu/agal/AgalFormat.h"

namespace agaltext {

namespace agal = coreplayer::agal;

namespace {

// Pairs a text prefix with a register type code. parseRegister searches by prefix and registerText
// by type, each taking the first match.
struct RegisterName {
    const char* prefix;
    uint8_t type;
};

// Longer prefixes first, so that "adr" is not read as "a".
constexpr RegisterName kRegisterNames[] = {
    {"iid", agal::kInstanceId}, {"lit", agal::kLiteral}, {"scr", agal::kScratch}, {"inl", agal::kInline},
    {"adr", agal::kAddress},    {"a", agal::kAttribute}, {"c", agal::kConstant},  {"t", agal::kTemporary},
    {"o", agal::kOutput},       {"v", agal::kVarying},   {"s", agal::kSampler},   {"d", agal::kDepthOutput},
};

// A letter's position is its two-bit code: x is 0, y 1, z 2 and w 3.
constexpr const char* kComponents = "xyzw";
// In this table and the next three a name's position is the value stored in the sampler field, so
// entries cannot be reordered: "cube" is 1 and "miplinear" is 2. Values past a table's end are
// written as a word and a number, such as "filter7".
constexpr const char* kDimensions[] = {"2d", "cube", "3d"};
constexpr const char* kFilters[] = {"nearest", "linear", "anisotropic2x", "anisotropic4x", "anisotropic8x",
                                    "anisotropic16x"};
constexpr const char* kMips[] = {"mipnone", "mipnearest", "miplinear"};
constexpr const char* kWraps[] = {"clamp", "repeat", "clamp_u_repeat_v", "repeat_u_clamp_v"};

// A forward-only reader over one line. It views the text without owning it, so the text must
// outlive it. A take that fails may have skipped blanks but consumes nothing else; after a success
// there is no way back. Only spaces and tabs count as blanks.
class Cursor {
public:
    explicit Cursor(std::string_view text) : m_text(text) {}

    void skipSpace()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
    }
    bool atEnd()
    {
        skipSpace();
        return m_pos >= m_text.size();
    }
    bool take(char c)
    {
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Matches a prefix, not a whole word, which is what lets "reg9", "bias-8" and "m3" be read as
    // a word followed by a number. m_pos never exceeds the length, so substr cannot throw.
    bool takeWord(std::string_view word)
    {
        skipSpace();
        if (m_text.substr(m_pos, word.size()) != word)
            return false;
        m_pos += word.size();
        return true;
    }
    std::string_view word()
    {
        skipSpace();
        const size_t start = m_pos;
        while (m_pos < m_text.size() && (std::isalnum(uint8_t(m_text[m_pos])) || m_text[m_pos] == '_'))
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }
    // Unlike word(), does not skip blanks, so component letters must directly follow their dot.
    std::string_view letters()
    {
        const size_t start = m_pos;
        while (m_pos < m_text.size() && std::isalpha(uint8_t(m_text[m_pos])))
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }
    // Reads an optional sign and decimal digits. Without a digit the result is empty, though a
    // sign has then already been consumed.
    std::optional<int64_t> number()
    {
        skipSpace();
        bool negative = false;
        if (m_pos < m_text.size() && (m_text[m_pos] == '-' || m_text[m_pos] == '+'))
            negative = m_text[m_pos++] == '-';
        const size_t start = m_pos;
        int64_t value = 0;
        // Stops taking digits once the value reaches 2^40, so it cannot overflow. The callers'
        // limits are far lower, so such a number fails their range checks.
        while (m_pos < m_text.size() && std::isdigit(uint8_t(m_text[m_pos])) && value < (int64_t(1) << 40))
            value = value * 10 + (m_text[m_pos++] - '0');
        if (m_pos == start)
            return std::nullopt;
        return negative ? -value : value;
    }
    // Returns the remainder without consuming it.
    std::string_view rest()
    {
        skipSpace();
        return m_text.substr(m_pos);
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

// Drops white space before pairing digits, so "0a 1b" and "0a1b" give the same two bytes. Bytes
// are appended to out, and some may already be there when a later digit fails, so callers must
// discard them on false. Empty text succeeds and adds nothing.
bool parseHex(std::string_view text, std::vector<uint8_t>& out)
{
    std::string digits;
    for (char c : text) {
        if (!std::isspace(uint8_t(c)))
            digits += c;
    }
    if (digits.size() % 2)
        return false;
    for (size_t i = 0; i < digits.size(); i += 2) {
        if (!std::isxdigit(uint8_t(digits[i])) || !std::isxdigit(uint8_t(digits[i + 1])))
            return false;
        out.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return true;
}

std::string hex(const uint8_t* bytes, size_t count)
{
    std::string text;
    // Two digits and the terminating zero.
    char pair[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof(pair), "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

// A register's type and number: "t3", "reg9:3".
bool parseRegister(Cursor& in, uint8_t& type, std::optional<int64_t>& index)
{
    in.skipSpace();
    // The numeric form reaches types that have no prefix in the table: "reg9:3" is type 9, number
    // 3.
    if (in.takeWord("reg")) {
        const auto code = in.number();
        if (!code || *code < 0 || *code > 255 || !in.take(':'))
            return false;
        type = uint8_t(*code);
        index = in.number();
        return true;
    }
    for (const RegisterName& name : kRegisterNames) {
        if (in.takeWord(name.prefix)) {
            type = name.type;
            // A missing number is not a failure here. parseSource takes an empty index as the
            // start of an indirect read such as "c[", and the other callers reject it.
            index = in.number();
            return true;
        }
    }
    return false;
}

// The inverse of parseRegister. The number comes last in both forms, which sourceText relies on
// when it cuts the digit off.
std::string registerText(uint8_t type, uint32_t index)
{
    for (const RegisterName& name : kRegisterNames) {
        if (name.type == type)
            return name.prefix + std::to_string(index);
    }
    return "reg" + std::to_string(type) + ":" + std::to_string(index);
}

std::optional<uint8_t> componentOf(char c)
{
    const char* at = std::strchr(kComponents, c);
    // strchr also finds the string's terminator, so a zero character has to be excluded
    // separately.
    return c && at ? std::optional<uint8_t>(uint8_t(at - kComponents)) : std::nullopt;
}

// Packs four two-bit components, the first in the lowest bits. No dot means the identity swizzle.
// With fewer than four letters the last one repeats: ".xy" becomes x, y, y, y, that is 0 + 4 + 16
// + 64 = 0x54.
bool parseSwizzle(Cursor& in, uint8_t& swizzle)
{
    swizzle = agal::Source::kIdentity;
    if (!in.take('.'))
        return true;
    const std::string_view letters = in.letters();
    if (letters.empty() || letters.size() > 4)
        return false;
    swizzle = 0;
    uint8_t last = 0;
    for (size_t c = 0; c < 4; ++c) {
        if (c < letters.size()) {
            const auto component = componentOf(letters[c]);
            if (!component)
                return false;
            last = *component;
        }
        swizzle |= uint8_t(last << (2 * c));
    }
    return true;
}

// Leaves out the identity and shortens a replicated swizzle to one letter, both of which
// parseSwizzle expands again. Others get all four letters, so 0x54 is written ".xyyy".
std::string swizzleText(uint8_t swizzle)
{
    if (swizzle == agal::Source::kIdentity)
        return "";
    std::string text = ".";
    const bool replicated = agal::isReplicatedSwizzle(swizzle);
    for (int32_t c = 0; c < (replicated ? 1 : 4); ++c)
        text += kComponents[(swizzle >> (2 * c)) & 3];
    return text;
}

// Accepts a name from the table, giving its position, or the numeric word followed by digits:
// "filter7" gives 7. With no names and a count of 0, just the numeric form is left. The caller
// checks the range, and must ignore value on false, since "filter1x" fails after setting it to 1.
bool parseNamedField(std::string_view field, const char* const* names, size_t count, std::string_view numeric,
                     uint64_t& value)
{
    for (size_t i = 0; i < count; ++i) {
        if (field == names[i]) {
            value = i;
            return true;
        }
    }
    if (field.substr(0, numeric.size()) != numeric || field.size() == numeric.size())
        return false;
    value = 0;
    for (char c : field.substr(numeric.size())) {
        if (!std::isdigit(uint8_t(c)))
            return false;
        value = value * 10 + uint64_t(c - '0');
    }
    return true;
}

// Deduces the table's length, so the count cannot drift from the array.
template <size_t N>
bool parseField(std::string_view field, const char* const (&names)[N], std::string_view numeric, uint64_t& value)
{
    return parseNamedField(field, names, N, numeric, value);
}

// Where a field sits in the 64 bits. The mask is unshifted, so it is also the field's largest
// value.
struct SamplerField {
    int32_t shift;
    uint64_t mask;
};

// "s0<2d,linear,...>" after its register number: the fields into bits.
bool parseSamplerFields(Cursor& in, uint64_t& bits)
{
    // An empty list, "s0<>", is allowed and leaves the fields at zero.
    if (in.take('>'))
        return true;
    do {
        in.skipSpace();
        // Handled before word(), which would stop at the minus sign of a negative bias.
        if (in.takeWord("bias")) {
            const auto eighths = in.number();
            if (!eighths || *eighths < -128 || *eighths > 127)
                return false;
            // Narrowed to an unsigned byte before widening, so that a negative value does not fill
            // the higher fields with ones: -8 is stored as 0xf8 in bits 16 to 23.
            bits |= uint64_t(uint8_t(int8_t(*eighths))) << 16;
            // In a do-while loop this jumps to the condition, so the comma after a bias is still
            // consumed.
            continue;
        }
        const std::string_view field = in.word();
        uint64_t value = 0;
        SamplerField where{};
        if (parseField(field, kDimensions, "dim", value))
            where = {44, 0xf};
        else if (parseField(field, kFilters, "filter", value))
            where = {60, 0xf};
        else if (parseField(field, kMips, "mip", value))
            where = {56, 0xf};
        else if (parseField(field, kWraps, "wrap", value))
            where = {52, 0xf};
        else if (parseNamedField(field, nullptr, 0, "mode", value))
            where = {40, 0xf};
        else if (parseNamedField(field, nullptr, 0, "special", value))
            where = {48, 0xf};
        else if (parseNamedField(field, nullptr, 0, "spare", value))
            where = {24, 0xff};
        else
            return false;
        // Without this check a large value would spill into the neighbouring field: "dim16" is
        // refused, as 16 exceeds 0xf.
        if (value > where.mask)
            return false;
        // Clears the field first, so a later entry replaces an earlier one: "2d,cube" gives cube.
        bits = (bits & ~(where.mask << where.shift)) | value << where.shift;
    } while (in.take(','));
    return in.take('>');
}

// The inverse of parseSamplerFields. The first four fields are written even when zero, as in
// "s0<2d,linear,mipnone,clamp>"; the rest appear when they are not zero, since leaving them out
// reads back as zero.
std::string samplerText(uint64_t bits)
{
    auto named = [](uint32_t value, const char* const* names, size_t count, const char* numeric) {
        return value < count ? std::string(names[value]) : numeric + std::to_string(value);
    };
    std::string text = "s" + std::to_string(bits & 0xffff) + "<";
    text += named(uint32_t(bits >> 44) & 0xf, kDimensions, std::size(kDimensions), "dim");
    text += "," + named(uint32_t(bits >> 60) & 0xf, kFilters, std::size(kFilters), "filter");
    text += "," + named(uint32_t(bits >> 56) & 0xf, kMips, std::size(kMips), "mip");
    text += "," + named(uint32_t(bits >> 52) & 0xf, kWraps, std::size(kWraps), "wrap");
    // The cast keeps bits 16 to 23 and restores the sign, so 0xf8 is written "bias-8".
    if (const int8_t bias = int8_t(bits >> 16))
        text += ",bias" + std::to_string(bias);
    if (const uint32_t mode = uint32_t(bits >> 40) & 0xf)
        text += ",mode" + std::to_string(mode);
    if (const uint32_t special = uint32_t(bits >> 48) & 0xf)
        text += ",special" + std::to_string(special);
    if (const uint32_t spare = uint32_t(bits >> 24) & 0xff)
        text += ",spare" + std::to_string(spare);
    return text + ">";
}

// Reads a sampler with its field list, a direct register or an indirect read, and stores the
// operand's 64 bits on success.
bool parseSource(Cursor& in, uint64_t& bits)
{
    uint8_t type = 0;
    std::optional<int64_t> index;
    if (!parseRegister(in, type, index))
        return false;
    // Without a "<" a sampler register is read like any other register, with an optional swizzle.
    if (type == agal::kSampler && in.take('<')) {
        if (!index || *index < 0 || *index > 0xffff)
            return false;
        // The register number takes the low 16 bits and the type starts at bit 32;
        // parseSamplerFields adds its fields around them.
        bits = uint64_t(*index) | uint64_t(agal::kSampler) << 32;
        return parseSamplerFields(in, bits);
    }
    agal::Source source;
    source.type = type;
    if (!index) {
        // An indirect read: c[t0.x+5].
        uint8_t indexType = 0;
        std::optional<int64_t> indexNumber;
        if (!in.take('[') || !parseRegister(in, indexType, indexNumber) || !indexNumber || !in.take('.'))
            return false;
        const std::string_view letter = in.letters();
        const auto component = letter.size() == 1 ? componentOf(letter[0]) : std::nullopt;
        if (!component || *indexNumber < 0 || *indexNumber > 0xffff)
            return false;
        int64_t offset = 0;
        if (in.take('+')) {
            const auto parsed = in.number();
            if (!parsed || *parsed < 0 || *parsed > 255)
                return false;
            offset = *parsed;
        }
        if (!in.take(']'))
            return false;
        // For an indirect read, index holds the number of the register inside the brackets. In
        // c[t0.x+5] the type is that of c, index is 0, indexType is that of t, indexComponent is 0
        // and offset is 5.
        source.index = uint16_t(*indexNumber);
        source.offset = uint8_t(offset);
        source.indexType = indexType;
        source.indexComponent = *component;
        source.flags = agal::Source::kIndirectBit;
    } else {
        if (*index < 0 || *index > 0xffff)
            return false;
        source.index = uint16_t(*index);
    }
    // Applies to both forms, so "c[t0.x+5].xy" is accepted too.
    if (!parseSwizzle(in, source.swizzle))
        return false;
    bits = source.bits();
    return true;
}

std::string sourceText(uint64_t bits)
{
    const agal::Source source = agal::Source::fromBits(bits);
    if (source.type == agal::kSampler)
        return samplerText(bits);
    std::string text;
    if (source.indirect()) {
        // An indirect operand has no number of its own, so it is written with 0 and that one digit
        // is removed: "c0" becomes "c", and "reg9:0" becomes "reg9:", which parseRegister accepts
        // without a number.
        text = registerText(source.type, 0);
        text.pop_back();
        // The mask keeps the lookup inside the four letters whatever the field holds.
        text += "[" + registerText(source.indexType, source.index) + "." + kComponents[source.indexComponent & 3];
        if (source.offset)
            text += "+" + std::to_string(source.offset);
        text += "]";
    } else {
        text = registerText(source.type, source.index);
    }
    return text + swizzleText(source.swizzle);
}

// Needs a register number, as a destination has no indirect form here. Without a dot, all four
// components are written.
bool parseDestination(Cursor& in, agal::Destination& destination)
{
    std::optional<int64_t> index;
    if (!parseRegister(in, destination.type, index) || !index || *index < 0 || *index > 0xffff)
        return false;
    destination.index = uint16_t(*index);
    destination.mask = 0xf;
    if (!in.take('.'))
        return true;
    // The numeric form covers masks that letters cannot express, namely 0 and those above 15. No
    // component is called m, so it cannot clash with the letters.
    if (in.takeWord("m")) {
        const auto mask = in.number();
        if (!mask || *mask < 0 || *mask > 255)
            return false;
        destination.mask = uint8_t(*mask);
        return true;
    }
    const std::string_view letters = in.letters();
    uint8_t mask = 0;
    int32_t previous = -1;
    for (char c : letters) {
        const auto component = componentOf(c);
        // Letters must be in ascending order without repeats, which gives a mask one spelling in
        // letters: ".xz" is 1 + 4 = 5, while ".zx" and ".xx" are refused.
        if (!component || int32_t(*component) <= previous)
            return false;
        previous = *component;
        mask |= uint8_t(1u << *component);
    }
    destination.mask = mask;
    // A dot with no letters after it fails; an empty mask has to be written ".m0".
    return mask != 0;
}

std::string destinationText(const agal::Destination& destination)
{
    std::string text = registerText(destination.type, destination.index);
    if (destination.mask == 0xf)
        return text;
    if (destination.mask == 0 || destination.mask > 0xf)
        return text + ".m" + std::to_string(destination.mask);
    text += ".";
    for (int32_t c = 0; c < 4; ++c) {
        if (destination.mask & (1u << c))
            text += kComponents[c];
    }
    return text;
}

// An instruction's mnemonic: a name of the table, or "op<N>" for any code.
std::optional<uint32_t> parseOpcode(std::string_view name)
{
    for (uint32_t op = 0; op < agal::kOpcodeCount; ++op) {
        // Entries called "___" have no mnemonic, so that text must not select one of them.
        if (name == agal::kOpcodes[op].name && name != "___")
            return op;
    }
    if (name.size() > 2 && name.substr(0, 2) == "op") {
        uint64_t value = 0;
        for (char c : name.substr(2)) {
            // Checked before each multiplication, so the value stays far below the 64-bit limit;
            // one that passes 32 bits on the last digit is caught by the return below.
            if (!std::isdigit(uint8_t(c)) || value > 0xffffffffu)
                return std::nullopt;
            value = value * 10 + uint64_t(c - '0');
        }
        return value <= 0xffffffffu ? std::optional<uint32_t>(uint32_t(value)) : std::nullopt;
    }
    return std::nullopt;
}

// The range test has to come first, since op can be any 32-bit code and the table ends at
// kOpcodeCount.
bool knownMnemonic(uint32_t op) { return op < agal::kOpcodeCount && std::strcmp(agal::kOpcodes[op].name, "___") != 0; }

// Which operands an instruction's text lists: the table's for a named
// opcode, all three for "op<N>".
struct OperandSlots {
    bool destination;
    bool source1;
    bool source2;
};

OperandSlots slotsOf(uint32_t op)
{
    // Nothing is known of such a code's operands, so all three are shown and none of their bits is
    // dropped unseen.
    if (!knownMnemonic(op))
        return {true, true, true};
    const agal::OpcodeInfo& info = agal::kOpcodes[op];
    return {info.hasDestination, info.source1 != agal::kNone, info.source2 != agal::kNone};
}

std::string mnemonicOf(uint32_t op) { return knownMnemonic(op) ? agal::kOpcodes[op].name : "op" + std::to_string(op); }

// Parses into a local Token and writes to token just before returning true, so a failed parse
// leaves the caller's bytes alone.
bool parseInstruction(Cursor& in, uint8_t* token)
{
    const auto op = parseOpcode(in.word());
    if (!op)
        return false;
    agal::Token parsed;
    parsed.opcode = *op;
    // A code without a name may stand alone, its operands all zero.
    if (!knownMnemonic(*op) && in.atEnd()) {
        parsed.write(token);
        return true;
    }
    const OperandSlots slots = slotsOf(*op);
    bool first = true;
    // The first operand listed follows the mnemonic without a comma, whichever slot it belongs to;
    // the later ones need one.
    auto separator = [&]() {
        if (first) {
            first = false;
            return true;
        }
        return in.take(',');
    };
    if (slots.destination && !(separator() && parseDestination(in, parsed.destination)))
        return false;
    uint64_t source1 = 0;
    if (slots.source1 && !(separator() && parseSource(in, source1)))
        return false;
    // The token holds its first source decoded and its second as plain bits, hence a conversion
    // here and none for source2.
    parsed.source1 = agal::Source::fromBits(source1);
    if (slots.source2 && !(separator() && parseSource(in, parsed.source2)))
        return false;
    if (!in.atEnd())
        return false;
    parsed.write(token);
    return true;
}

// Slots the table does not list for the opcode are left out even if their bits are set.
// disassembleToken notices the loss when it parses the text again.
std::string instructionText(const uint8_t* token)
{
    const agal::Token parsed = agal::Token::read(token);
    const OperandSlots slots = slotsOf(parsed.opcode);
    std::string text = mnemonicOf(parsed.opcode);
    std::vector<std::string> operands;
    if (slots.destination)
        operands.push_back(destinationText(parsed.destination));
    if (slots.source1)
        operands.push_back(sourceText(parsed.source1.bits()));
    if (slots.source2)
        operands.push_back(sourceText(parsed.source2));
    for (size_t i = 0; i < operands.size(); ++i)
        text += (i ? ", " : " ") + operands[i];
    return text;
}

std::string shaderTypeText(uint8_t type)
{
    return type == agal::kVertex ? "vertex" : type == agal::kFragment ? "fragment" : "type" + std::to_string(type);
}

bool parseHeader(Cursor& in, std::vector<uint8_t>& out)
{
    if (in.takeWord("header")) {
        // The hex form may be shorter than a full header, which is how disassemble writes a
        // program too short to have one. The size test counts everything in out, so out must be
        // empty on entry.
        return parseHex(in.rest(), out) && out.size() <= agal::kHeaderSize;
    }
    if (!in.takeWord("agal"))
        return false;
    const auto version = in.number();
    if (!version || *version < 0 || *version > 0xffffffffll)
        return false;
    agal::Header header;
    header.version = uint32_t(*version);
    const std::string_view type = in.word();
    uint64_t code = 0;
    if (type == "vertex")
        header.shaderType = agal::kVertex;
    else if (type == "fragment")
        header.shaderType = agal::kFragment;
    else if (parseNamedField(type, nullptr, 0, "type", code) && code <= 255)
        header.shaderType = uint8_t(code);
    else
        return false;
    if (!in.atEnd())
        return false;
    // The line supplies the version and shader type; the other fields keep the values Header
    // starts with.
    out.resize(agal::kHeaderSize);
    header.write(out.data());
    return true;
}

} // namespace

// Returns either the program's bytes or an error with no bytes. Blank and comment lines are
// skipped but still counted, so the line number in a message matches the input.
AssemblyResult assemble(std::string_view text)
{
    AssemblyResult result;
    bool haveHeader = false;
    bool haveTail = false;
    int32_t lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline; the text then becomes empty and ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        // Without a semicolon find returns npos, and substr keeps the whole line.
        line = line.substr(0, line.find(';'));
        Cursor in(line);
        if (in.atEnd())
            continue;
        bool ok = false;
        if (!haveHeader) {
            ok = parseHeader(in, result.bytes);
            haveHeader = ok;
        } else if (haveTail) {
            // The tail holds the bytes left over after the last whole token, so nothing may follow
            // it.
            ok = false;
        } else if (in.takeWord("tail")) {
            // "tail" and "raw" are matched as prefixes ahead of the opcodes, so an opcode name
            // starting with either would never be reached.
            ok = parseHex(in.rest(), result.bytes);
            haveTail = ok;
        } else if (in.takeWord("raw")) {
            std::vector<uint8_t> token;
            ok = parseHex(in.rest(), token) && token.size() == agal::kTokenSize;
            // Added even when the size is wrong, which does no harm because the failure path
            // clears all bytes.
            result.bytes.insert(result.bytes.end(), token.begin(), token.end());
        } else {
            // Grows the buffer by one zeroed token, then takes the address, since resizing may
            // move the storage.
            const size_t at = result.bytes.size();
            result.bytes.resize(at + agal::kTokenSize);
            ok = parseInstruction(in, result.bytes.data() + at);
        }
        if (!ok) {
            result.error = "line " + std::to_string(lineNumber) + ": cannot read \"" + std::string(line) + "\"";
            result.bytes.clear();
            return result;
        }
    }
    // Reached without a header when the input has nothing but blank lines and comments; a bad
    // first line has already returned.
    if (!haveHeader)
        result.error = "no header line";
    return result;
}

// Returns the readable form only if assembling it reproduces the token exactly. Stray bits the
// text cannot show, such as an operand the opcode does not list, therefore end up as a raw line
// and are not lost.
std::string disassembleToken(const uint8_t* token)
{
    const std::string text = instructionText(token);
    uint8_t again[agal::kTokenSize];
    Cursor in(text);
    if (parseInstruction(in, again) && std::memcmp(again, token, agal::kTokenSize) == 0)
        return text;
    return "raw " + hex(token, agal::kTokenSize);
}

// Writes text that assemble can read back. A program shorter than a header becomes a single hex
// line, and an empty one gives "header" with no digits, which reads back as no bytes.
std::string disassemble(const uint8_t* program, size_t length)
{
    if (length < agal::kHeaderSize)
        return "header " + hex(program, length) + "\n";
    const agal::Header header = agal::Header::read(program);
    std::string text;
    // The short form does not carry the magic or the program type, so it is used when both have
    // their standard values; otherwise the header is kept as hex.
    if (header.magic == agal::kMagic && header.programTypeId == agal::kProgramTypeId)
        text = "agal " + std::to_string(header.version) + " " + shaderTypeText(header.shaderType) + "\n";
    else
        text = "header " + hex(program, agal::kHeaderSize) + "\n";
    const size_t tokens = agal::tokenCount(length);
    for (size_t n = 0; n < tokens; ++n)
        text += disassembleToken(agal::tokenAt(program, n)) + "\n";
    // Bytes after the last whole token are kept in a tail line.
    const size_t used = agal::kHeaderSize + tokens * agal::kTokenSize;
    if (used < length)
        text += "tail " + hex(program + used, length - used) + "\n";
    return text;
}

} // namespace agaltext
