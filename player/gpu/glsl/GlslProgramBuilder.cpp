/*
 * Translates one stage's token program to GLSL text, then has the collected pair of stages linked.
 * A call rewrites the program, takes a fresh summary of the result, derives the declarations and
 * the attribute and sampler bindings from that summary, and only then prints the tokens one by one
 * through a StageWriter. Both halves must agree on names: a register that a statement mentions
 * compiles only if the summary caused its declaration. Device quirks are settled up front as flags
 * that the writer and the closing lines of the body share. Both stages have to be translated
 * before the program is built.
 */
#include "player/gpu/glsl/GlslProgramBuilder.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <vector>

#include "player/gpu/agal/AgalFormat.h"
#include "player/gpu/agal/AgalRewrite.h"
#include "player/gpu/agal/AgalUsage.h"
#include "player/gpu/device3d/SamplerToken.h"

namespace coreplayer {

namespace {

using namespace agal;

constexpr const char* kLetters = "xyzw";

// The attribute stands on a separate declaration because GCC does not accept it on a definition.
// It makes the compiler check the arguments against the pattern.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...)
{
    // Longer results are cut at 255 characters. The widest text built here, a literal of four
    // floats at full magnitude, needs 197: four times 47, plus nine for "vec4()" and its commas.
    char buffer[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof(buffer), pattern, args);
    va_end(args);
    return buffer;
}

// Statement templates take only "%s" fields, filled in order; this runs once
// a token and costs a fraction of the C library's formatter.
std::string fill(const char* pattern, std::initializer_list<std::string_view> arguments)
{
    std::string out;
    out.reserve(64);
    const std::string_view* next = arguments.begin();
    for (const char* p = pattern; *p; ++p) {
        // Inserted text is not scanned again, so a "%s" inside an argument stays as it is. When
        // the arguments run out, further fields are copied literally, so each template must match
        // the number of operands its caller passes.
        if (p[0] == '%' && p[1] == 's' && next != arguments.end()) {
            out += *next++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// A register's name: its prefix and number.
std::string named(const char* prefix, uint32_t number)
{
    // A 32-bit number has at most ten digits, so the conversion cannot run out of room. It writes
    // no terminator, hence the append by length.
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof(digits), number).ptr;
    std::string out(prefix);
    out.append(digits, size_t(end - digits));
    return out;
}

// A null string matches nothing, which is how a caller without vendor or renderer strings gets no
// workaround. The comparison is exact, so a longer renderer name does not match by its prefix.
bool equals(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }
int32_t maskComponents(uint8_t mask) { return __builtin_popcount(mask & 0xF); }
bool twoPlaneRead(uint64_t sampler)
{
    // The format test ignores the bit worth 4, so formats 2 and 6 both pass if the special bit is
    // set as well.
    return (sampler_token::format(sampler) & 0xB) == 2 && (sampler_token::special(sampler) & 8);
}

// The number as the player writes it: integers without a fraction.
std::string playerNumber(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.15g", value);
    return buffer;
}

// How an opcode is printed. The flags tell statement() which operands to pass and with which
// components, so they have to fit the "%s" fields of the format; a null format means the opcode
// prints nothing.
struct Template {
    bool destination;
    // Sources read as whole vectors, or as their first component.
    bool wholeVectors;
    bool oneComponent;
    const char* format;
};

// For opcodes with a destination the first field is the constructor of the written type, so "%s(%s
// + %s)" becomes "vec3(t0.xyz + t1.xyz)" for mask xyz. The cube forms of the samples and the
// one-component compares are substituted later, in statement().
Template templateOf(uint32_t op, bool dialect3)
{
    switch (op) {
    case kMov: return {true, false, false, "%s(%s)"};
    case kAdd: return {true, false, false, "%s(%s + %s)"};
    case kSub: return {true, false, false, "%s(%s - %s)"};
    case kMul: return {true, false, false, "%s(%s * %s)"};
    case kDiv: return {true, false, false, "%s(%s / %s)"};
    case kRcp: return {true, false, false, "%s(1.0)/%s"};
    case kMin: return {true, false, false, "%s(min(%s,%s))"};
    case kMax: return {true, false, false, "%s(max(%s,%s))"};
    case kFrc: return {true, false, false, "%s(fract(%s))"};
    case kSqt: return {true, false, false, "%s(sqrt(abs(%s)))"};
    case kRsq: return {true, false, false, "%s(inversesqrt(abs(%s)))"};
    case kPow: return {true, false, false, "%s(pow(abs(%s),%s))"};
    case kLog: return {true, false, false, "%s(log2(abs(%s)))"};
    case kExp: return {true, false, false, "%s(exp2(%s))"};
    case kNrm: return {true, false, false, "%s(normalize(%s))"};
    case kSin: return {true, false, false, "%s(sin(%s))"};
    case kCos: return {true, false, false, "%s(cos(%s))"};
    case kCrs: return {true, true, false, "%s(cross(vec3(%s),vec3(%s)))"};
    case kDp3: return {true, true, false, "%s(dot(vec3(%s),vec3(%s)))"};
    case kDp4: return {true, true, false, "%s(dot(vec4(%s),vec4(%s)))"};
    case kAbs: return {true, false, false, "%s(abs(%s))"};
    case kNeg: return {true, false, false, "%s(%s * -1.0)"};
    case kSat: return {true, false, false, "%s(clamp(%s,0.0,1.0))"};
    case kDdx: return {true, false, false, "%s(dFdx(%s))"};
    // The y derivative follows the sign of yflip, so a fragment program that uses derivatives must
    // have that uniform declared.
    case kDdy: return {true, false, false, "%s(-yflip*dFdy(%s))"};
    case kIfe: return {false, false, true, "if (float(%s)==float(%s)) {"};
    case kIne: return {false, false, true, "if (float(%s)!=float(%s)) {"};
    case kIfg: return {false, false, true, "if (float(%s)>=float(%s)) {"};
    case kIfl: return {false, false, true, "if (float(%s)<float(%s)) {"};
    case kEls: return {false, false, false, "} else {"};
    case kEif: return {false, false, false, "}"};
    case kTed: return {true, true, false, dialect3 ? "%s(textureLod(%s,vec2(%s)%s)" : "%s(texture2DLod(%s,vec2(%s)%s)"};
    // Opens a block that the end of the body has to close: the rest of the program runs inside it,
    // and the else branch added there does the discarding.
    case kKil: return {false, false, true, "if(float(%s)>=0.0) {\n"};
    case kTex: return {true, true, false, dialect3 ? "%s(texture(%s,vec2(%s)%s)" : "%s(texture2D(%s,vec2(%s)%s)"};
    case kSge: return {true, false, false, "%s(greaterThanEqual(%s,%s))"};
    case kSlt: return {true, false, false, "%s(lessThan(%s,%s))"};
    case kSgn: return {true, false, false, "%s(sign(%s))"};
    case kSeq: return {true, false, false, "%s(equal(%s,%s))"};
    case kSne: return {true, false, false, "%s(notEqual(%s,%s))"};
    case kTld: return {true, true, false, "%s(textureLod(%s,vec2(%s)%s)"};
    default: return {false, false, false, nullptr};
    }
}

// Writes one program's text: what the translation of one stage knows.
class StageWriter {
public:
    // These fields are filled by position in translateAgalForDevice, so reordering them means
    // reordering that initializer too.
    bool vertex;
    bool dialect3Forms; // dialect 3 and a program of version 2 or above
    int32_t dialect;
    uint32_t version;
    bool tegraHighp;
    bool tegraDiscard;
    bool adreno;
    bool multipleOutputs;
    // Starts false and is set while the declarations are written, before the first statement is
    // printed, because it changes how every constant is spelled.
    bool constantsAsArray;
    const AgalUsageSummary* summary;

    const char* precision() const { return !vertex && !tegraHighp ? "mediump " : "highp "; }

    std::string destination(const Destination& d) const
    {
        std::string text;
        switch (d.type) {
        case kTemporary: text = named("t", d.index); break;
        // A vertex program's output goes to a global first: the position may be written in several
        // masked steps, and the final correction needs all of it. The first colour is likewise
        // held back in outColor where the Tegra discard workaround applies.
        case kOutput:
            if (vertex)
                text = "outpos";
            else if (tegraDiscard && summary->killCount && d.index == 0)
                text = "outColor";
            else
                text = colourOutput(d.index);
            break;
        case kVarying: text = named("v", d.index); break;
        case kDepthOutput:
            // A float, written with mask x alone: no component suffix.
            return "tmp_FragDepth";
        case kScratch: text = named("intt", d.index); break;
        default: break;
        }
        return text + maskSuffix(d.mask);
    }

    // The fragment output a colour register is written to, before any workaround.
    std::string colourOutput(uint32_t index) const
    {
        // Testing the dialect alone is enough here: multiple outputs are only set for programs
        // above version 1, which in dialect 3 use the dialect 3 forms.
        if (multipleOutputs)
            return format(dialect == 3 ? "FragData[%d]" : "gl_FragData[%d]", int(index));
        return dialect3Forms ? "FragColor" : "gl_FragColor";
    }

    static std::string maskSuffix(uint8_t mask)
    {
        // A full mask needs no suffix. Otherwise the set bits give the letters in order, so mask 5
        // gives ".xz".
        if ((mask & 0xF) == 0xF)
            return "";
        std::string text = ".";
        for (int32_t c = 0; c < 4; ++c) {
            if ((mask >> c) & 1)
                text += kLetters[c];
        }
        return text;
    }

    std::string registerText(const Source& s, uint64_t instructionMask) const
    {
        switch (s.type) {
        case kAttribute: return named("a", s.index);
        case kConstant:
            // Once the constants are declared as an array, directly addressed ones must be read
            // from it as well, since no separate vc names are declared then.
            return constantsAsArray ? named("vcarrr[", s.index) + "]" : named(vertex ? "vc" : "fc", s.index);
        case kTemporary: return named("t", s.index);
        case kVarying: return named("v", s.index);
        case kInstanceId: return "vec4(gl_InstanceID)";
        case kLiteral: {
            const float* v = literalVector(s.index);
            return format("vec4(%f,%f,%f,%f)", v[0], v[1], v[2], v[3]);
        }
        case kScratch: return named("intt", s.index);
        case kInline: return named("inltmp", s.index);
        default: return "";
        }
    }

    std::string swizzle(const Source& s, bool oneComponent, uint8_t mask) const
    {
        if (oneComponent)
            return std::string(".") + kLetters[s.selector(0)];
        if (mask == 0xF)
            return s.swizzle == Source::kIdentity ? "" : std::string(".") + kLetters[s.selector(0)] +
                                                              kLetters[s.selector(1)] + kLetters[s.selector(2)] +
                                                              kLetters[s.selector(3)];
        std::string text = ".";
        // Keeps the selectors of the written components only, so that the operand has as many
        // components as the destination. With swizzle wzyx and mask xz, positions 0 and 2 select w
        // and y, giving ".wy".
        for (int32_t c = 0; c < 4; ++c) {
            if ((mask >> c) & 1)
                text += kLetters[s.selector(c)];
        }
        return text;
    }

    std::string source(const Source& s, bool oneComponent, uint8_t mask) const
    {
        std::string text;
        if (s.indirect()) {
            Source index;
            index.type = s.indexType;
            index.index = s.index;
            // Multiplying by 0x55 repeats a two-bit selector in all four positions, so the
            // recursive call reads the wanted component. Register t2, component 1 and offset 7
            // print as "vcarrr[int(t2.y)+7]".
            index.swizzle = uint8_t(s.indexComponent * 0x55);
            text = "vcarrr[int(" + source(index, true, 0) + ")+" + named("", s.offset) + "]";
        } else {
            text = registerText(s, mask);
        }
        return text + swizzle(s, oneComponent, mask);
    }

    std::string sampler(uint64_t operand, uint8_t writeMask) const
    {
        const uint32_t index = sampler_token::registerNumber(operand);
        // On a two-plane sampler the write mask chooses the plane's sampler: a sample writing all
        // four components reads w, a narrower one reads s. Changing such a mask therefore changes
        // the texture that is read.
        return named(twoPlaneRead(operand) && writeMask == 0xF ? "w" : "s", index);
    }

    std::string statement(const Token& token, uint32_t position) const;
};

std::string StageWriter::statement(const Token& token, uint32_t position) const
{
    const uint32_t op = token.opcode;
    const Template t = templateOf(op, dialect3Forms);
    if (!t.format)
        return "";
    const Destination& d = token.destination;
    // Dot and cross products and samples need their whole inputs however few components they
    // write: a dp4 into t0.x still reads four components of each source.
    const uint8_t componentMask = t.wholeVectors ? 0xF : d.mask;
    const std::string type = d.type == kDepthOutput ? "float"
                             : maskComponents(d.mask) == 1 ? "float"
                                                           : named("vec", uint32_t(maskComponents(d.mask)));
    const Source s2 = token.source2Operand();
    std::string body;
    if (isTextureSample(op)) {
        const bool cube = sampler_token::dimension(token.source2) == 1;
        const char* pattern = t.format;
        std::string suffix;
        if (op == kTex) {
            if (cube)
                pattern = dialect3Forms ? "%s(texture(%s,vec3(%s)%s)" : "%s(textureCube(%s,vec3(%s)%s)";
            // The bias counts eighths, so -4 prints as "-0.5". The float() around it matters
            // because 8 prints as "1", an integer literal that GLSL ES does not convert by itself.
            if (const int8_t bias = int8_t(sampler_token::lodBias(token.source2)))
                suffix = ",float(" + playerNumber(bias / 8.0) + ")";
            suffix += ")";
        } else {
            if (cube)
                pattern = op == kTed && !dialect3Forms ? "%s(textureCubeLod(%s,vec3(%s)%s)"
                                                       : "%s(textureLod(%s,vec3(%s)%s)";
            Source w = token.source1;
            // The level of detail is whatever the fourth selector of the coordinate picks; it is
            // repeated into all positions so that the one-component read finds it.
            w.swizzle = uint8_t(token.source1.selector(3) * 0x55);
            suffix = ",float(" + source(w, true, 0) + "))";
        }
        // The suffix closes the sampling call first and then narrows its result, while the
        // template's last parenthesis closes the constructor: "vec3(texture2D(s0,vec2(v0)).xyz)".
        suffix += maskSuffix(d.mask);
        body = fill(pattern, {type, sampler(token.source2, d.mask), source(token.source1, false, 0xF), suffix});
    } else if (op == kKil) {
        // Only version 1 writes its kills as blocks closed at the end:
        // version 0 may hold conditionals (from the standard profile on),
        // whose own braces such blocks would pair with.
        body = fill(version != 1 ? "if(float(%s)<0.0) discard;\n" : t.format, {source(token.source1, true, 0)});
    } else if (!t.destination) {
        body = isConditionalOpen(op) ? fill(t.format, {source(token.source1, true, 0), source(s2, true, 0)})
                                     : t.format;
    } else {
        const char* pattern = t.format;
        const bool compare = op == kSge || op == kSlt || op == kSeq || op == kSne;
        // lessThan and its relatives take vectors only, so a single component is compared with the
        // plain operator. Either way the constructor turns the booleans into 0.0 or 1.0.
        if (compare && maskComponents(d.mask) == 1)
            pattern = op == kSge ? "%s(%s>=%s)" : op == kSlt ? "%s(%s<%s)" : op == kSeq ? "%s(%s==%s)" : "%s(%s!=%s)";
        // Routes the operand through the global ht, which is declared under the same Adreno flag.
        if (op == kNrm && adreno)
            pattern = "%s(normalize((ht.xyz=%s)))";
        const std::string a = source(token.source1, false, componentMask);
        body = isTwoSource(op) ? fill(pattern, {type, a, source(s2, false, componentMask)}) : fill(pattern, {type, a});
    }
    std::string text;
    const bool inlined = t.destination && d.type == kInline;
    // An inline result becomes a macro named after its token's position, the number later operands
    // refer to it by. Tokens must therefore keep their numbering between the rewrite and this
    // loop.
    if (inlined)
        text = named("#define inltmp", position) + " ";
    else if (t.destination)
        text = destination(d) + "=";
    // A macro must end without a semicolon, or it would carry it into the expressions that use it.
    // After braces and discards the extra semicolon is just an empty statement.
    text += body + (inlined ? "\n" : ";\n");
    // The copy follows each depth write directly, so the built-in holds the clamped value of the
    // latest one.
    if (t.destination && d.type == kDepthOutput)
        text += dialect == 2 ? "gl_FragDepthEXT = clamp(tmp_FragDepth,0.0,1.0);\n"
                             : "gl_FragDepth = clamp(tmp_FragDepth,0.0,1.0);\n";
    return text;
}

// Indexed by the sampler's dimension; entry 1 has to stay the cube, since statement() picks the
// cube sampling functions by that number.
constexpr const char* kDimensionWords[] = {"2D", "Cube", "3D", ""};

} // namespace

bool GlslProgramBuilder::translateAgalForDevice(ShaderSourceBase::Stage stage, const uint8_t* program,
                                                size_t length, AgalUsageSummary& summary, const char* vendor,
                                                const char* renderer, bool twoPlane, int32_t dialect)
{
    const bool vertex = stage == ShaderSourceBase::kVertex;
    const bool nvidia = equals(vendor, "NVIDIA Corporation");
    const bool tegraHighp = nvidia && (equals(renderer, "NVIDIA Tegra") || equals(renderer, "NVIDIA Tegra 3"));
    const bool tegraDiscard = nvidia && equals(renderer, "NVIDIA Tegra");
    // Only the fragment stage takes this workaround, so translating a vertex program with a
    // renderer string clears the flag. Without a renderer string it keeps its value.
    if (renderer)
        m_adreno = !vertex && (equals(renderer, "Adreno (TM) 330") || equals(renderer, "Adreno (TM) 320"));
    // The header must be complete before its version can be read. This exit and the failed rewrite
    // below both come before anything reaches the source builder.
    if (length < kHeaderSize)
        return false;
    const uint32_t version = Header::read(program).version;
    // Uses the summary as the caller passed it, so it must already describe this program. Output 0
    // alone does not count as multiple.
    m_multipleOutputs = version > 1 && (summary.outputs[1] || summary.outputs[2] || summary.outputs[3]);

    uint64_t flags = rewriteFlag(kExpandMatrices) | uint64_t(1) << 3;
    if (vertex)
        flags |= rewriteFlag(kNarrowNormalizeThroughScratch);
    if (twoPlane)
        flags |= rewriteFlag(kTwoPlaneSampling);
    std::vector<uint8_t> rewritten;
    if (!rewriteAgalProgram(program, length, flags, rewritten, summary))
        return false;
    // An empty result leaves the caller's bytes in use. Otherwise the summary is taken again,
    // because the declarations, the kill count and the bindings below must describe the tokens
    // that are actually printed.
    if (!rewritten.empty()) {
        summarizeAgalProgram(rewritten.data(), rewritten.size(), summary);
        program = rewritten.data();
        length = rewritten.size();
    }

    StageWriter w{vertex,       dialect == 3 && version > 1, dialect, version, tegraHighp, tegraDiscard, m_adreno,
                  m_multipleOutputs, false, &summary};
    const char* p = w.precision();
    const bool es3 = w.dialect3Forms;
    std::string decl;
    // GLSL ES 3.00 requires the version directive ahead of everything else; without it the text
    // would compile as version 1.00.
    if (es3)
        decl += "#version 300 es\n";
    // Extension directives must come before any declaration.
    if (summary.depthOutput && dialect == 2)
        decl += "#extension GL_EXT_frag_depth : enable \n";
    if (dialect == 2 && summary.usesDerivatives)
        decl += "#extension GL_OES_standard_derivatives : enable \n";
    if (dialect == 2 && m_multipleOutputs)
        decl += "#extension GL_EXT_draw_buffers : enable \n";
    bool skipConstants = false;
    if (vertex) {
        // The precision is spelled out alike in both stages: a uniform they share must be declared
        // with the same precision, or the link fails.
        decl += "uniform highp float yflip;\n";
        // An index known only at run time may reach any register, so the whole range is declared
        // as one array in place of the used constants.
        if (summary.indirectConstants) {
            decl += format("uniform %svec4 vcarrr[%d];\n", p, 250);
            w.constantsAsArray = true;
            skipConstants = true;
        }
    } else {
        if (summary.usesDerivatives)
            decl += "uniform highp float yflip;\n";
        if (es3) {
            // The array has to reach the highest output used, gaps included: outputs 0 and 2 give
            // FragData[3].
            int32_t highest = 0;
            for (int32_t o = 0; o < 4; ++o)
                highest = summary.outputs[o] ? o : highest;
            decl += m_multipleOutputs ? format("out %svec4 FragData[%d];\n", p, highest + 1)
                                      : format("out %svec4 FragColor;\n", p);
        }
    }
    if (!skipConstants) {
        const int32_t constants = vertex ? 250 : 200;
        for (int32_t c = 0; c < constants; ++c) {
            if (summary.constants[c])
                decl += format("uniform highp vec4 %cc%d;\n", vertex ? 'v' : 'f', c);
        }
    }
    if (vertex)
        m_constantsAsArray = w.constantsAsArray;
    // Every scratch register the rewrite's passes used, not only the first
    // four: an undeclared one would not compile.
    for (size_t j = 0; j < std::size(summary.scratchTemporaries); ++j) {
        if (summary.scratchTemporaries[j])
            decl += format("%svec4 intt%zu;\n", p, j);
    }
    for (size_t t = 0; t < std::size(summary.temporaries); ++t) {
        if (summary.temporaries[t])
            decl += format("%svec4 t%zu;\n", p, t);
    }
    if (m_adreno)
        decl += "highp vec4 ht;\n";
    for (size_t v = 0; v < std::size(summary.varyings); ++v) {
        if (!summary.varyings[v])
            continue;
        decl += es3 ? format(vertex ? "out %svec4 v%zu;\n" : "in %svec4 v%zu;\n", p, v)
                    : format("varying highp vec4 v%zu;\n", v);
    }
    // Locations are packed while names keep the register number: if a0 and a3 are used, they get
    // locations 0 and 1. Code that feeds the vertices has to count the same way. Dialect 2 has no
    // layout qualifier and depends on the binding alone.
    int32_t rank = 0;
    for (size_t a = 0; a < std::size(summary.attributes); ++a) {
        if (!summary.attributes[a])
            continue;
        decl += es3 ? format("layout(location=%d) in %svec4 a%zu;\n", rank, p, a)
                    : format("attribute %svec4 a%zu;\n", p, a);
        m_source.bindAttribute(rank, format("a%zu", a).c_str());
        ++rank;
    }
    auto declareSamplers = [&](const uint64_t* samplers, size_t count) {
        int32_t unit = 0;
        // An empty slot still uses up its unit, and a two-plane sampler takes two. With slot 0
        // two-plane, s0 gets unit 0, w0 unit 1 and s1 unit 2.
        for (size_t k = 0; k < count; ++k, ++unit) {
            const uint64_t s = samplers[k];
            if (sampler_token::type(s) != kSampler)
                continue;
            const char* word = kDimensionWords[sampler_token::dimension(s) & 3];
            decl += format("uniform sampler%s s%zu;\n", word, k);
            m_source.bindSampler(unit, format("s%zu", k).c_str());
            if (twoPlaneRead(s)) {
                decl += format("uniform sampler%s w%zu;\n", word, k);
                m_source.bindSampler(unit + 1, format("w%zu", k).c_str());
                ++unit;
            }
        }
    };
    declareSamplers(summary.fragmentSamplers, std::size(summary.fragmentSamplers));
    declareSamplers(summary.vertexSamplers, std::size(summary.vertexSamplers));
    if (vertex)
        decl += format("%svec4 outpos;\n", p);
    if (summary.depthOutput)
        decl += "highp float tmp_FragDepth;\n";
    const bool tegraKill = tegraDiscard && summary.killCount;
    if (tegraKill)
        decl += format("%svec4 outColor = vec4(1.0, 1.0, 1.0, 1.0);\nbool dodiscard=false;\n%sfloat dummy;\n", p, p);
    m_source.addDeclarations(stage, decl.c_str());

    std::string body;
    const size_t tokens = tokenCount(length);
    for (size_t n = 0; n < tokens; ++n)
        body += w.statement(Token::read(tokenAt(program, n)), uint32_t(n));
    if (vertex) {
        // Maps depth from the range 0 to w onto GL's -w to w: with w at 1, a z of 0.25 becomes
        // -0.5. yflip turns the picture over where the target needs it.
        body += "gl_Position = vec4(outpos.x, yflip*outpos.y, outpos.z*2.0 - outpos.w, outpos.w);\n";
    } else if (summary.killCount && version == 1) {
        // Closes one block for each kill, innermost first. The count must equal the number of kill
        // tokens printed, or the braces do not balance.
        for (uint32_t k = 0; k < summary.killCount; ++k)
            body += tegraKill ? "} else { dodiscard=true;}\n" : "} else { discard;}\n";
        // Both sides of the subtraction are r/100 + b, so the difference is zero but for rounding
        // and dodiscard alone decides. With r 0.5 and b 0.2, each side is 0.205. The test makes
        // the discard depend on the finished colour. gl_FragColor fits because version 1 has
        // neither the dialect 3 forms nor multiple outputs.
        if (tegraKill)
            body += "dummy = outColor.r / 100.0 + outColor.b;\n"
                    "if (dodiscard && ((outColor.r + outColor.b * 100.0) / 100.0 - dummy) < 0.1) { discard; }\n"
                    "gl_FragColor=outColor;\n";
    } else if (tegraKill) {
        // Discard statements of version 2 leave the first colour in outColor; the
        // other outputs were written where they belong.
        body += w.colourOutput(0) + "=outColor;\n";
    }
    m_source.addBody(stage, body.c_str());
    return true;
}

void GlslProgramBuilder::addNameValue(int32_t list, uint32_t value, const char* name)
{
    if (list != 0 && list != 1)
        return;
    // Equal names or values are kept as separate entries, in the order they were added. The name
    // must not be null, as a string is built from it.
    m_nameValues[size_t(list)].push_back({value, std::string(name).substr(0, GLSLSourceBuilder::kMaxAttributeName)});
}

std::unique_ptr<GLSLProgram> GlslProgramBuilder::buildProgram()
{
    // Links what the translate calls left in the source builder, including the attribute locations
    // and sampler units they bound.
    std::unique_ptr<GLSLProgram> program = m_source.linkProgram();
    if (!program)
        return nullptr;
    // Constant uploads use the table, not name lookups.
    program->setLocationCacheEnabled(false);
    program->fillConstantLocations();
    return program;
}

} // namespace coreplayer
