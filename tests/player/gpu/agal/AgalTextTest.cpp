/*
 * Takes programs from text to bytes and back, so that assemble and disassemble are held to each
 * other. One test walks the opcode table with lines built by lineFor and another feeds in random
 * bytes. Since a round trip would not notice two mistakes that cancel out, single fields are also
 * compared with fixed values, and the printed form and the line numbers in errors are pinned as
 * well.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "player/gpu/agal/AgalFormat.h"
#include "tools/agal/AgalText.h"

namespace {

namespace agal = coreplayer::agal;

std::vector<uint8_t> assembled(const std::string& text)
{
    const agaltext::AssemblyResult result = agaltext::assemble(text);
    EXPECT_TRUE(result.ok()) << result.error;
    return result.bytes;
}

// One line per opcode of the table, with operands that fit its slots.
std::string lineFor(uint32_t op)
{
    const agal::OpcodeInfo& info = agal::kOpcodes[op];
    // Reserved entries carry the placeholder name ___, so the line gives the opcode by number.
    // reg9:2 does the same for a register type that has no name.
    if (std::string(info.name) == "___")
        return "op" + std::to_string(op) + " t1.xz, a3.yzwx, reg9:2.w";
    std::vector<std::string> operands;
    if (info.hasDestination)
        operands.push_back(info.destinationXyz ? "t1.xyz" : "t1.yw");
    // mov is the one opcode given an indirect constant here, which brings the c[...] form into the
    // round trip.
    if (info.source1 & agal::kScalar)
        operands.push_back("c7.z");
    else if (info.source1 != agal::kNone)
        operands.push_back(op == agal::kMov ? "c[a2.w+9].wzyx" : "v3.yxzw");
    if (info.source2 & agal::kSamplerOperand)
        operands.push_back("s3<cube,anisotropic8x,miplinear,clamp,bias-12,mode2,special4,spare7>");
    else if (info.source2 & agal::kScalar)
        operands.push_back("t4.y");
    else if (info.source2 != agal::kNone)
        operands.push_back("c12");
    std::string line = info.name;
    for (size_t i = 0; i < operands.size(); ++i)
        line += (i ? ", " : " ") + operands[i];
    return line;
}

TEST(AgalText, EveryOpcodeOfTheTableRoundTripsThroughText)
{
    for (uint32_t op = 0; op < agal::kOpcodeCount; ++op) {
        SCOPED_TRACE(lineFor(op));
        const std::vector<uint8_t> bytes = assembled("agal 4 vertex\n" + lineFor(op) + "\n");
        ASSERT_EQ(bytes.size(), agal::kHeaderSize + agal::kTokenSize);
        EXPECT_EQ(agal::readU32(agal::tokenAt(bytes.data(), 0)), op);
        const std::string text = agaltext::disassemble(bytes);
        // The raw form brings a token back too, so without this check an opcode that lost its
        // instruction form would still pass the comparison below.
        EXPECT_EQ(text.find("raw"), std::string::npos) << text;
        EXPECT_EQ(assembled(text), bytes) << text;
    }
}

TEST(AgalText, FieldsLandWhereTheFormatPutsThem)
{
    const std::vector<uint8_t> bytes = assembled(
        "agal 3 fragment ; header\n"
        "mov t2.xz, c[t5.y+7].yyzw\n"
        "tex t0, v1.xy, s9<2d,linear,mipnearest,repeat,bias-4,mode2,special8>\n");
    ASSERT_EQ(bytes.size(), agal::kHeaderSize + 2 * agal::kTokenSize);
    const agal::Header header = agal::Header::read(bytes.data());
    EXPECT_EQ(header.magic, 0xA0);
    EXPECT_EQ(header.version, 3u);
    EXPECT_EQ(header.programTypeId, 0xA1);
    EXPECT_EQ(header.shaderType, agal::kFragment);

    const agal::Token mov = agal::Token::read(agal::tokenAt(bytes.data(), 0));
    // Register 2 sits in the low 16 bits, the mask 5 (x is 1, z is 4) in the byte above them and
    // the register type 2 in the top byte.
    EXPECT_EQ(mov.destination.bits(), 0x02050002u);
    EXPECT_EQ(mov.source1.index, 5);
    EXPECT_EQ(mov.source1.offset, 7);
    // Each selector takes two bits, lowest first, with x as 0: 1 + (1 << 2) + (2 << 4) + (3 << 6)
    // is 0xE5.
    EXPECT_EQ(mov.source1.swizzle, 0xE5); // y y z w
    EXPECT_EQ(mov.source1.type, agal::kConstant);
    EXPECT_EQ(mov.source1.indexType, agal::kTemporary);
    EXPECT_EQ(mov.source1.indexComponent, 1);
    EXPECT_EQ(mov.source1.flags, 0x80);
    // An indirect read touches one component of its index register, whatever the swizzle selects,
    // so index component 1 gives the mask 1 << 1.
    EXPECT_EQ(mov.source1.componentMask(), 2);

    const agal::Token tex = agal::Token::read(agal::tokenAt(bytes.data(), 1));
    // A short swizzle repeats its last letter, so xy becomes xyyy: 0 + 4 + 16 + 64 is 0x54.
    EXPECT_EQ(tex.source1.swizzle, 0x54); // x y y y
    // The low 16 bits are sampler 9, and the byte above them is the bias -4 as a signed byte,
    // 0xFC.
    EXPECT_EQ(tex.source2, 0x1118'0205'00FC'0009ull);
}

TEST(AgalText, AnyBytesComeBackFromTheirText)
{
    // Random tokens mostly have no text form and come back through "raw";
    // those near the table's shapes take the instruction form.
    std::mt19937 random(164);
    for (int32_t round = 0; round < 300; ++round) {
        // round % 24 adds a tail of 0 to 23 bytes, which is less than a token, so the text has to
        // carry leftover bytes as well.
        std::vector<uint8_t> program(agal::kHeaderSize + 3 * agal::kTokenSize + size_t(round % 24));
        for (uint8_t& byte : program)
            byte = uint8_t(random());
        if (round % 2) {
            agal::Header{}.write(program.data());
            for (size_t n = 0; n < 3; ++n) {
                uint8_t* token = program.data() + agal::kHeaderSize + n * agal::kTokenSize;
                agal::writeU32(token, random() % 50);
                token[7] &= 0x17;
                token[15] &= 0x80;
                token[12] &= 0x17;
                token[20] = round % 4 ? token[20] & 0x17 : agal::kSampler;
            }
        }
        const std::string text = agaltext::disassemble(program);
        EXPECT_EQ(assembled(text), program) << text;
    }
}

TEST(AgalText, DisassemblyReadsAsWritten)
{
    const std::string text = "agal 2 vertex\n"
                             "m44 o0, a0, c4\n"
                             "mov v0, c[a1.x+5]\n"
                             "ife t0.x, c1.y\n"
                             "els\n"
                             "eif\n"
                             "mov d0.x, scr3.xxxx\n"
                             "tld t1.m0, adr0.wzyx, s0<2d,nearest,mipnone,clamp>\n";
    const std::string back = agaltext::disassemble(assembled(text));
    // scr3.xxxx comes back as scr3.x, because repeated trailing selectors are left out. The other
    // lines return unchanged.
    EXPECT_EQ(back, "agal 2 vertex\n"
                    "m44 o0, a0, c4\n"
                    "mov v0, c[a1.x+5]\n"
                    "ife t0.x, c1.y\n"
                    "els\n"
                    "eif\n"
                    "mov d0.x, scr3.x\n"
                    "tld t1.m0, adr0.wzyx, s0<2d,nearest,mipnone,clamp>\n");
}

TEST(AgalText, BadTextNamesItsLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"mov t0, c0\n", "line 1"},
        {"agal 1 vertex\nmov t0.yx, c0\n", "line 2"},
        {"agal 1 vertex\nmov t0\n", "line 2"},
        {"agal 1 vertex\nfoo t0, c0\n", "line 2"},
        {"agal 1 vertex\n\ntex t0, v0, s0<cube,bogus>\n", "line 3"},
        {"agal 1 vertex\nmov t0, c0, c1\n", "line 2"},
        {"agal 1 vertex\ntail 00\nmov t0, c0\n", "line 3"},
        {"", "no header line"},
    };
    for (const Case& c : cases) {
        const agaltext::AssemblyResult result = agaltext::assemble(c.text);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.text << " gave " << result.error;
        EXPECT_TRUE(result.bytes.empty());
    }
}

} // namespace
