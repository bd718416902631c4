// Byte streams of objectEncoding 0 read and write AMF0 through the player's
// toplevel. The table's bytes were read by an outside AMF0 reader
// (make_amf0_cases.js beside Amf0Cases.h); the rest are the rules of the
// player's own writer and reader.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/player/core/Amf0Cases.h"
#include "tests/player/core/DynamicPropertyPicker.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "tests/vm/builtins/CompiledBlock.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/DataOutput.h"
#include "vm/builtins/bytes/SpanInput.h"
#include "vm/builtins/date/DateClass.h"
#include "vm/builtins/date/DateObject.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer {
namespace {

// Collects what is written, in the little-endian order that AMF0 must not follow.
class CollectedOutput final : public razuvez::DataOutput {
public:
    explicit CollectedOutput(razuvez::Toplevel* toplevel) : m_toplevel(toplevel) { setEndian(Endian::Little); }

    razuvez::Toplevel* streamToplevel() const override { return m_toplevel; }
    void write(const void* source, uint32_t count) override
    {
        // The local pointer has the same name as the member, hence the explicit this-> for the
        // vector.
        const auto* bytes = static_cast<const uint8_t*>(source);
        this->bytes.insert(this->bytes.end(), bytes, bytes + count);
    }

    std::vector<uint8_t> bytes;

private:
    razuvez::Toplevel* m_toplevel;
};

// Takes two digits per byte, so "0b41" gives 0x0b and 0x41. A single digit left at the end is
// dropped, and an empty text gives no bytes.
std::vector<uint8_t> fromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The digits are lowercase, so every expected text compared with this result must be lowercase
// too: 0xc3 gives "c3".
std::string toHex(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

class PlayerToplevelAmf0Test : public PlayerVmCoreFixture {
protected:
    // Reads one value of encoding 0. The input is set to little-endian on purpose: AMF0 numbers
    // are big-endian, so the reader gives right values only if it does not follow the stream's
    // setting. Each call has an input of its own, so no position carries over from one read to the
    // next.
    razuvez::Atom read(const std::vector<uint8_t>& bytes)
    {
        razuvez::SpanInput input(toplevel, bytes.data(), uint32_t(bytes.size()));
        input.setEndian(razuvez::DataIOBase::Endian::Little);
        return toplevel->readAmfObject(0, input);
    }

    // Each call writes to a fresh output, so the result holds this one value and nothing from
    // earlier writes.
    std::vector<uint8_t> write(razuvez::Atom value)
    {
        CollectedOutput output(toplevel);
        toplevel->writeAmfObject(0, output, value);
        return output.bytes;
    }

    // Turns a value into text by calling the script's own JSON.stringify. Undefined is answered
    // first because it has no JSON form.
    std::string json(razuvez::Atom value)
    {
        if (value == razuvez::undefinedAtom)
            return "undefined";
        razuvez::VmObject* jsonClass = toplevel->builtinClass(razuvez::builtin::classes::JSON);
        const razuvez::Atom stringify = toplevel->getPublicProperty(jsonClass->toAtom(), core->internLatin1("stringify"));
        // Slot 0 is the receiver and is not counted, so call gets 1 for the single argument in
        // slot 1.
        razuvez::Atom argv[2] = {jsonClass->toAtom(), value};
        return razuvez::StringUtf8View(core->convertToString(razuvez::atomObject(stringify)->call(1, argv))).c_str();
    }

    // The error's "#id" when the body raised, else "".
    template <typename Body>
    std::string errorOf(Body body)
    {
        const RaisedError error = raised(body);
        if (!error.raised)
            return "";
        const size_t mark = error.text.find('#');
        // Five characters cover the mark and a four-digit id, as in "#2030". An error text without
        // a mark comes back whole, so it still shows up in a failed comparison.
        return mark == std::string::npos ? error.text : error.text.substr(mark, 5);
    }

    // Its pools name its record until the collector goes, after the test.
    razuvez::CompiledBlock pickerBlock;
};

TEST_F(PlayerToplevelAmf0Test, ReadsWhatTheOutsideReaderReadsAndWritesItsCanonicalForms)
{
    for (const Amf0Case& c : kAmf0Cases) {
        // Both results are declared outside the raising body so that they can be compared after
        // it.
        std::string readBack;
        std::string rewritten;
        const RaisedError error = raised([&] {
            const razuvez::Atom value = read(fromHex(c.hex));
            readBack = json(value);
            rewritten = toHex(write(value));
        });
        ASSERT_FALSE(error.raised) << c.name << ": " << error.text;
        EXPECT_EQ(readBack, c.json) << c.name;
        // Several encodings can read as the same value while the writer produces just one of them,
        // so the bytes are compared only for cases marked as that form.
        if (c.canonical) {
            EXPECT_EQ(rewritten, c.hex) << c.name;
        }
    }
}

// ObjectEncoding's dynamic-property writer chooses an object's dynamic
// members in AMF0 too: each a member name, then its value; a null name
// is TypeError 2007 naming "name".
TEST_F(PlayerToplevelAmf0Test, TheDynamicPropertyWriterChoosesTheDynamicMembers)
{
    // Loads a compiled script block that defines the Picker class, then constructs one. Both steps
    // can raise, so each runs inside a guarded body.
    razuvez::VmObject* global = nullptr;
    ASSERT_FALSE(raised([&] {
        global = pickerBlock.load(toplevel, "Picker.decl", picker::kPickerDecl, picker::pickerCode());
    }).raised);
    ASSERT_NE(global, nullptr);
    razuvez::Atom picker = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        const razuvez::Atom pickerClass = toplevel->getPublicProperty(global->toAtom(), core->internLatin1("Picker"));
        // The class itself fills the receiver slot, and construct is told of 0 arguments.
        razuvez::Atom argv[1] = {pickerClass};
        picker = razuvez::atomObject(pickerClass)->construct(0, argv);
    }).raised);

    razuvez::VmObject* encoding = toplevel->builtinClass(razuvez::builtin::classes::zephyl_net_ObjectEncoding);
    razuvez::String* writerName = core->internLatin1("dynamicPropertyWriter");
    // The writer is set on the ObjectEncoding class and not on the object, so it applies to each
    // later write until it is replaced.
    toplevel->setPublicProperty(encoding->toAtom(), writerName, picker);
    const razuvez::Atom value = read(fromHex("0300047069636b0200016100057370617265004000000000000000000009"));
    // The output is shorter than the bytes the object was read from: what gets written is the
    // writer's choice, not the object's own members.
    EXPECT_EQ(toHex(write(value)), "03000161003ff0000000000000000009");

    // The picker takes the name it offers from this member, so a null here becomes the null name
    // that has to raise.
    toplevel->setPublicProperty(value, core->internLatin1("pick"), razuvez::nullObjectAtom);
    // Outside the body: a raise leaves it without running destructors.
    CollectedOutput refused(toplevel);
    EXPECT_EQ(errorOf([&] { toplevel->writeAmfObject(0, refused, value); }), "#2007");
    // Must come before the last check, which expects the object's own members to be written back
    // unchanged.
    toplevel->setPublicProperty(encoding->toAtom(), writerName, razuvez::nullObjectAtom);
    EXPECT_EQ(toHex(write(read(fromHex("0300016102000162000009")))), "0300016102000162000009") << "without a writer";
}

// 65535 is the largest length that two bytes can hold. Up to there the header is 3 bytes, a marker
// and a two-byte length, for 65538 bytes in all. One byte more needs marker 12 with a four-byte
// length, so 65536 takes 65541 bytes. Each 'z' is one byte in UTF-8, so characters and bytes count
// the same.
TEST_F(PlayerToplevelAmf0Test, StringsPast65535BytesTakeTheLongMarker)
{
    const struct {
        size_t length;
        uint8_t marker;
        size_t headerSize;
    } cases[] = {{65535, 2, 3}, {65536, 12, 5}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes;
        razuvez::Atom back = razuvez::undefinedAtom;
        const std::string text(c.length, 'z');
        const RaisedError error = raised([&] {
            bytes = write(core->newStringFromUtf8CString(text.c_str())->toAtom());
            back = read(bytes);
        });
        ASSERT_FALSE(error.raised) << error.text;
        ASSERT_EQ(bytes.size(), c.length + c.headerSize);
        EXPECT_EQ(bytes[0], c.marker);
        EXPECT_EQ(razuvez::StringUtf8View(core->convertToString(back)).c_str(), text);
    }
}

// The two objects point at each other, so a writer that did not remember what it had already
// written would never finish. The reader has to number objects in the same order as the writer for
// the index to find the right one.
TEST_F(PlayerToplevelAmf0Test, AnObjectMetAgainIsAReferenceToItsFirstWriting)
{
    std::vector<uint8_t> bytes;
    razuvez::Atom back = razuvez::undefinedAtom;
    const RaisedError error = raised([&] {
        // Reading an empty object is a short way to make a plain dynamic one that takes new
        // members.
        const razuvez::Atom inner = read(fromHex("03000009"));
        const razuvez::Atom outer = read(fromHex("03000009"));
        toplevel->setPublicProperty(outer, core->internLatin1("a"), inner);
        toplevel->setPublicProperty(inner, core->internLatin1("self"), outer);
        bytes = write(outer);
        back = read(bytes);
    });
    ASSERT_FALSE(error.raised) << error.text;
    // outer (object 0) { a: inner (object 1) { self: reference to 0 } }
    EXPECT_EQ(toHex(bytes), "030001610300047365" "6c66" "070000" "000009" "000009");
    const razuvez::Atom inner = toplevel->getPublicProperty(back, core->internLatin1("a"));
    // Compares the atoms themselves: self has to be the very object that was read, not an equal
    // copy.
    EXPECT_EQ(toplevel->getPublicProperty(inner, core->internLatin1("self")), back);
}

// A function on its own still needs a value in the stream, so it becomes the single undefined
// marker. As a member it is skipped together with its name, and the object writes the same bytes
// as the empty one it was read from.
TEST_F(PlayerToplevelAmf0Test, FunctionsTravelAsUndefinedAndAreLeftOutOfObjects)
{
    std::string bytes;
    const RaisedError error = raised([&] {
        const razuvez::Atom object = read(fromHex("03000009"));
        const razuvez::Atom function = toplevel->getPublicProperty(object, core->internLatin1("toString"));
        toplevel->setPublicProperty(object, core->internLatin1("f"), function);
        bytes = toHex(write(function)) + "|" + toHex(write(object));
    });
    ASSERT_FALSE(error.raised) << error.text;
    EXPECT_EQ(bytes, "06|03000009");
}

TEST_F(PlayerToplevelAmf0Test, DatesTravelAsUniversalTimesAndUnholdableTimesReadAsNaN)
{
    // The starting values all differ from the expected results, so a result that was never
    // assigned fails its check.
    double written = 0;
    double huge = 0;
    double negativeZero = 1;
    std::vector<uint8_t> bytes;
    const RaisedError error = raised([&] {
        razuvez::DateObject* date = razuvez::DateClass::of(toplevel)->newDate(1.5e12);
        bytes = write(date->toAtom());
        written = razuvez::DateObject::fromAtom(read(bytes))->time();
        // The limit for a Date in ECMAScript is 8.64e15 ms to either side of 1970, which 1e16
        // exceeds.
        huge = razuvez::DateObject::fromAtom(read(fromHex("0b" "4341c37937e08000" "0000")))->time();
        negativeZero = razuvez::DateObject::fromAtom(read(fromHex("0b" "8000000000000000" "0000")))->time();
    });
    ASSERT_FALSE(error.raised) << error.text;
    // Stops the test before the iterators below could run past a shorter result. The 11 bytes are
    // the marker, an eight-byte time and a two-byte time zone.
    ASSERT_EQ(bytes.size(), 11u);
    EXPECT_EQ(bytes[0], 11);
    // The exponent byte of 1.5e12 comes first, so the time is big-endian although the output was
    // set to little-endian.
    EXPECT_EQ(toHex({bytes.begin() + 1, bytes.begin() + 9}), "4275d3ef79800000");
    EXPECT_EQ(written, 1.5e12);
    EXPECT_TRUE(std::isnan(huge)) << "1e16 ms is past what a Date holds";
    EXPECT_EQ(negativeZero, 0);
    // Negative zero compares equal to 0, so only the sign bit shows that it was normalized.
    EXPECT_FALSE(std::signbit(negativeZero));
}

// An input that ends too early raises 2030, and a reference to an object not yet read raises 2006.
// The array row claims 0xffffffff elements, 4294967295, with a single byte behind the count, so
// the count has to be checked against the remaining bytes before room is made for the elements.
TEST_F(PlayerToplevelAmf0Test, MalformedInputRaisesWithoutGrowingAnything)
{
    const struct {
        const char* hex;
        const char* error;
    } cases[] = {
        {"0700", "#2030"},                   // the reference's index is cut short
        {"070000", "#2006"},                 // no object was read before
        {"03000161", "#2030"},               // a member without its value
        {"0affffffff05", "#2030"},           // more elements than bytes left
        {"020005616263", "#2030"},           // a string longer than its bytes
        {"0e", ""},                          // markers without values read as undefined
    };
    for (const auto& c : cases) {
        // Made outside the raising body: a raise skips its destructors.
        const std::vector<uint8_t> bytes = fromHex(c.hex);
        // An empty error means the read went through, which is what the last row expects.
        EXPECT_EQ(errorOf([&] { read(bytes); }), c.error) << c.hex;
    }
}

} // namespace
} // namespace coreplayer
