// The codec of a connection's messages whose owner is a script object:
// AMF0 for an owner of encoding 0, the marker 17 and AMF3 for objects of an
// owner of encoding 3. The bytes of the tables are those of the published
// AMF0 and AMF3 formats; the AMF3 ones agree with the VM's own AMF3 writer
// (ByteArray.writeObject), which the last test checks.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "player/core/vm/ScriptAmfReader.h"
#include "player/core/vm/ScriptAmfWriter.h"
#include "player/core/vm/UncaughtErrorDispatch.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/builtins/bytes/Amf3Writer.h"
#include "vm/builtins/bytes/DataOutput.h"
#include "vm/builtins/date/DateClass.h"
#include "vm/builtins/date/DateObject.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmObject.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer {
namespace {

// Takes two digits per byte. A lone last digit is ignored, and a pair that starts with no hex
// digit makes stoi throw.
std::vector<uint8_t> fromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Writes lower-case digits, so expected strings in the tables must be lower case too: the byte 171
// becomes "ab".
std::string toHex(const std::vector<uint8_t>& bytes, size_t from = 0)
{
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (size_t i = from; i < bytes.size(); ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

std::string repeated(const std::string& piece, int count)
{
    std::string all;
    for (int i = 0; i < count; ++i)
        all += piece;
    return all;
}

// The errors the codec reports, as their texts.
class RecordingErrors final : public UncaughtErrorDispatch {
public:
    explicit RecordingErrors(razuvez::VmCore* core) : m_core(core) {}
    // Stores the text and not the error value, so nothing here has to be kept alive for the
    // collector. Returning true tells the VM the error was handled.
    bool dispatchUncaughtError(razuvez::Atom value, razuvez::Toplevel*) override
    {
        texts.push_back(razuvez::StringUtf8View(m_core->convertToString(value)).c_str());
        return true;
    }
    std::vector<std::string> texts;

private:
    razuvez::VmCore* m_core;
};

class ScriptAmfCodecTest : public PlayerVmCoreFixture {
protected:
    // The base must come first because it creates the core used here. Reported errors then go to
    // the recorder, and tests can tell a reported error from a raised one.
    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        errors = std::make_unique<RecordingErrors>(core);
        core->setUncaughtErrorDispatch(errors.get());
        core->addUncaughtErrorListener();
        // The root covers the pointer member itself, so it is registered before the array exists,
        // and the array is reachable as soon as it is assigned.
        keptRoot.emplace(core->gc(), &kept, sizeof kept);
        kept = razuvez::ArrayClass::of(toplevel)->newArray(0);
    }

    // Undoes the setup while the core still exists. The dispatch pointer is cleared because the
    // recorder belongs to this fixture and the core would otherwise keep a pointer to it.
    void TearDown() override
    {
        kept = nullptr;
        keptRoot.reset();
        core->removeUncaughtErrorListener();
        core->setUncaughtErrorDispatch(nullptr);
        PlayerVmCoreFixture::TearDown();
    }

    // The values of the message, read as an owner of that encoding would.
    // Each is kept in the test's root until the test ends: the vector lies
    // where the collector does not look, and the next value read allocates.
    std::vector<razuvez::Atom> readAll(const std::vector<uint8_t>& bytes, uint32_t encoding, int32_t version = 10,
                                       bool* failed = nullptr)
    {
        ScriptAmfReader reader(toplevel, bytes.data(), uint32_t(bytes.size()), encoding, version);
        std::vector<razuvez::Atom> values;
        razuvez::Atom value = razuvez::undefinedAtom;
        // Ends at the end of the message as well as at a fault, so the number of values alone does
        // not tell the two apart; failed() does.
        while (reader.readValue(value)) {
            // Must come before the next readValue(), whose allocations could otherwise lead to
            // this value being collected.
            kept->push(&value, 1);
            values.push_back(value);
        }
        if (failed)
            *failed = reader.failed();
        return values;
    }

    // Bytes that yield no value give undefined, the same as a message that holds undefined. Values
    // after the first are read and kept, but not returned.
    razuvez::Atom readOne(const std::string& hex, uint32_t encoding = 0)
    {
        const std::vector<razuvez::Atom> values = readAll(fromHex(hex), encoding);
        return values.empty() ? razuvez::undefinedAtom : values[0];
    }

    // One writer takes all the values, so a repeated object can become a reference within a call.
    // Each call starts a new writer, and references do not reach across calls.
    std::string written(std::initializer_list<razuvez::Atom> values, uint32_t encoding, bool remoting = false,
                        int32_t version = 10)
    {
        ScriptAmfWriter writer(toplevel, encoding, remoting, version);
        for (razuvez::Atom value : values)
            writer.writeValue(value);
        return toHex(writer.bytes());
    }

    razuvez::Atom text(const char* utf8) { return core->newStringFromUtf8CString(utf8)->toAtom(); }
    razuvez::String* name(const char* latin1) { return core->internLatin1(latin1); }

    razuvez::ArrayObject* arrayOf(std::initializer_list<razuvez::Atom> elements)
    {
        razuvez::ArrayObject* array = razuvez::ArrayClass::of(toplevel)->newArray(0);
        uint32_t i = 0;
        for (razuvez::Atom element : elements)
            array->setByIndex(i++, element);
        return array;
    }

    // The class itself goes in as the receiver in slot 0. The argument count of 0 does not include
    // it.
    razuvez::Atom construct(uint32_t classId)
    {
        razuvez::VmObject* classObject = toplevel->builtinClass(classId);
        razuvez::Atom argv[1] = {classObject->toAtom()};
        return classObject->construct(0, argv);
    }

    std::unique_ptr<RecordingErrors> errors;
    razuvez::ArrayObject* kept = nullptr;
    std::optional<TVgc::GCRoot> keptRoot;
};

// The five primitives have the same bytes in both columns. Only the object and the array change
// with encoding 3, where they begin with 11, the hex form of marker 17.
TEST_F(ScriptAmfCodecTest, WritesPrimitivesInAmf0AndObjectsInTheOwnersEncoding)
{
    const struct {
        const char* name;
        std::string amf0;
        std::string amf3;
    } cases[] = {
        {"number", "003ff0000000000000", "003ff0000000000000"},
        {"string", "02000161", "02000161"},
        {"null", "05", "05"},
        {"undefined", "06", "06"},
        {"boolean", "0101", "0101"},
        {"object {a:1}", "03000161003ff0000000000000000009", "110a0b010361040101"},
        {"array [1,\"b\"]", "0800000002000130003ff000000000000000013102000162000009", "110905010401060362"},
    };
    ASSERT_FALSE(raised([&] {
        // Paired with the table by index, so the two lists must keep the same order and length.
        // The object comes from the very bytes expected of it in AMF0, which makes that row a
        // round trip.
        const razuvez::Atom values[] = {
            razuvez::intAtom(1), text("a"), razuvez::nullObjectAtom, razuvez::undefinedAtom, razuvez::trueAtom,
            readOne("03000161003ff0000000000000000009"), arrayOf({razuvez::intAtom(1), text("b")})->toAtom(),
        };
        for (size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_EQ(written({values[i]}, 0), cases[i].amf0) << cases[i].name;
            EXPECT_EQ(written({values[i]}, 3), cases[i].amf3) << cases[i].name;
        }
    }).raised);
    EXPECT_TRUE(errors->texts.empty());
}

TEST_F(ScriptAmfCodecTest, StringsPast65535BytesTakeTheLongMarker)
{
    // 65535 is the largest length that 16 bits can hold. At that length the prefix is 3 bytes and
    // the output (65535 + 3) * 2 = 131076 digits; one byte more needs a 5-byte prefix, giving
    // (65536 + 5) * 2 = 131082.
    for (const size_t length : {size_t(65535), size_t(65536)}) {
        std::string hex;
        ASSERT_FALSE(raised([&] { hex = written({text(std::string(length, 'z').c_str())}, 3); }).raised);
        EXPECT_EQ(hex.substr(0, 2), length == 65535 ? "02" : "0c");
        EXPECT_EQ(hex.size(), 2 * (length + (length == 65535 ? 3 : 5)));
    }
}

TEST_F(ScriptAmfCodecTest, AnObjectMetAgainInTheMessageIsAReference)
{
    std::string amf0;
    std::string amf3;
    razuvez::Atom first = razuvez::undefinedAtom;
    razuvez::Atom second = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        // The same atom is passed twice on purpose. Two equal but separate objects would be
        // written inline twice.
        const razuvez::Atom object = readOne("03000009");
        amf0 = written({object, object}, 0);
        amf3 = written({object, object}, 3);
        const std::vector<razuvez::Atom> back = readAll(fromHex(amf0), 0);
        first = back.at(0);
        second = back.at(1);
    }).raised);
    EXPECT_EQ(amf0, "03000009" "070000");
    // AMF3 references: object 0 of the session's table.
    EXPECT_EQ(amf3, "110a0b0101" "110a00");
    // Compares atoms, hence identity: the reference must lead back to the first object and not to
    // an equal copy.
    EXPECT_EQ(first, second);
}

// Past 65535 objects a 16-bit index would wrap onto object 0: later
// objects are written inline, earlier ones stay references.
TEST_F(ScriptAmfCodecTest, ObjectsPastTheSixteenBitIndexAreWrittenInline)
{
    std::vector<uint8_t> bytes;
    bool sameAgain = false;
    ASSERT_FALSE(raised([&] {
        razuvez::ArrayObject* array = razuvez::ArrayClass::of(toplevel)->newArray(0);
        // The last element is object 65537, two past the largest 16-bit index of 65535. Cut to 16
        // bits it would read as 1, which is element 0.
        const uint32_t count = 65537;
        for (uint32_t i = 0; i < count; ++i)
            array->setByIndex(i, readOne("03000009"));
        // The array is object 0, element i object i + 1.
        array->setByIndex(count, array->getByIndex(count - 1));
        // Element 1 is object 2, well within the range, so here a reference with index 2 is
        // expected.
        array->setByIndex(count + 1, array->getByIndex(1));
        ScriptAmfWriter writer(toplevel, 0, false, 10);
        writer.writeValue(array->toAtom());
        bytes = writer.bytes();
        const razuvez::Atom back = readAll(bytes, 0).at(0);
        razuvez::ArrayObject* read = razuvez::atomObject(back)->asArrayObject();
        // Reading back shows both sides: the early element is shared again, while the late one
        // comes back as two separate objects because it was written out twice.
        sameAgain = read->getByIndex(count + 1) == read->getByIndex(1)
                    && read->getByIndex(count) != read->getByIndex(count - 1);
    }).raised);
    // ... "65537" inline object, "65538" reference 2, then the end marker.
    const std::string tail = toHex(std::vector<uint8_t>(bytes.end() - 24, bytes.end()));
    EXPECT_EQ(tail, "0005" "3635353337" "03000009" "0005" "3635353338" "070002" "000009");
    EXPECT_TRUE(sameAgain);
}

TEST_F(ScriptAmfCodecTest, DenseArraysAreStrictOnlyOnRemoting)
{
    // The three rows hold the same elements. Without remoting the members go out under their
    // names, and a named member forces that form on remoting too, since a list of bare values has
    // no place for its name.
    const struct {
        const char* name;
        bool remoting;
        bool named;
        const char* hex;
    } cases[] = {
        {"remoting, indices only", true, false, "0a00000003003ff000000000000006020001" "62"},
        {"not remoting", false, false, "0800000003" "0001" "30003ff0000000000000" "0001" "32020001" "62" "000009"},
        {"remoting, a named member", true, true,
         "0800000003" "0001" "30003ff0000000000000" "0001" "32020001" "62" "0001" "6b05" "000009"},
    };
    for (const auto& c : cases) {
        std::string hex;
        ASSERT_FALSE(raised([&] {
            // The function element goes as undefined, and is no member.
            const razuvez::Atom function = toplevel->getPublicProperty(readOne("03000009"), name("toString"));
            razuvez::ArrayObject* array = arrayOf({razuvez::intAtom(1), function, text("b")});
            if (c.named)
                toplevel->setPublicProperty(array->toAtom(), name("k"), razuvez::nullObjectAtom);
            hex = written({array->toAtom()}, 0, c.remoting);
        }).raised) << c.name;
        EXPECT_EQ(hex, c.hex) << c.name;
    }
}

TEST_F(ScriptAmfCodecTest, DocumentsDatesAndDictionariesTakeTheirForms)
{
    std::string documentText;
    std::string amf0Document;
    std::string amf3Document;
    std::string date;
    std::string dictionaryOld;
    std::string dictionaryNew;
    ASSERT_FALSE(raised([&] {
        const razuvez::Atom document =
            PlayerToplevel::from(toplevel)->newXmlDocument(core->newStringFromUtf8CString("<a/>"));
        // The expected bytes are built from the VM's own text of the document, so the test does
        // not depend on how XML is printed.
        documentText = razuvez::StringUtf8View(core->convertToString(document)).c_str();
        amf0Document = written({document}, 0);
        // The document is written twice, so that the second one has to come out as a reference.
        amf3Document = written({document, document}, 3);
        date = written({razuvez::DateClass::of(toplevel)->newDate(0)->toAtom()}, 0);
        const razuvez::Atom dictionary = construct(razuvez::builtin::classes::zephyl_utils_Dictionary);
        toplevel->setPublicProperty(dictionary, name("k"), razuvez::intAtom(2));
        // The same dictionary is written for two content versions, with the version as the only
        // difference between the calls.
        dictionaryOld = written({dictionary}, 3, false, 9);
        dictionaryNew = written({dictionary}, 3, false, 10);
    }).raised);
    std::string textHex = toHex(std::vector<uint8_t>(documentText.begin(), documentText.end()));
    // Eight hex digits for a 32-bit length and the closing zero. A text of 4 bytes gives
    // "00000004".
    char amf0Length[9];
    std::snprintf(amf0Length, sizeof amf0Length, "%08zx", documentText.size());
    char amf3Length[3];
    // The length is doubled with the low bit set, so 4 bytes give 4 * 2 + 1 = 9, or "09". Two
    // digits suffice up to 127 bytes, so a longer document would need another format here.
    std::snprintf(amf3Length, sizeof amf3Length, "%02zx", documentText.size() * 2 + 1);
    EXPECT_EQ(amf0Document, "0f" + std::string(amf0Length) + textHex);
    EXPECT_EQ(amf3Document, "1107" + std::string(amf3Length) + textHex + "110700");
    // 0 ms, and the zone's offset at that time in 16 bits after it.
    EXPECT_EQ(date.substr(0, 18), "0b0000000000000000");
    // 22 digits are 11 bytes: 9 checked above and 2 for the zone offset, which depends on the
    // machine and is therefore not compared.
    EXPECT_EQ(date.size(), 22u);
    // Content of version 9 knew no dictionary: an anonymous object.
    EXPECT_EQ(dictionaryOld, "110a0b01036b040201");
    // Only the start is compared: marker 17, then the byte by which a dictionary differs from the
    // plain object above.
    EXPECT_EQ(dictionaryNew.substr(0, 4), "1111");
}

TEST_F(ScriptAmfCodecTest, ReadsWhatServersSend)
{
    std::string json;
    double hugeDate = 0;
    bool plainObjectForUnknownAlias = false;
    ASSERT_FALSE(raised([&] {
        const std::vector<razuvez::Atom> values = readAll(
            fromHex("02" "0007" "5f726573756c74" "003ff0000000000000" "05"
                    "03" "0004636f6465" "020002" "6f6b" "000009"
                    "11" "0a0b01" "0361" "0401" "01"
                    "0b" "4341c37937e08000" "0000"
                    "10" "0009" "67616d652e4865726f" "0002" "6870" "004008000000000000" "000009"),
            3);
        // Guards the fixed indices below. A failure here leaves only the lambda, so the checks
        // after it still run on the initial values.
        ASSERT_EQ(values.size(), 7u);
        json = razuvez::StringUtf8View(core->convertToString(values[0])).c_str();
        json += "," + std::string(razuvez::StringUtf8View(core->convertToString(values[1])).c_str());
        json += "," + std::string(razuvez::StringUtf8View(
                                      core->convertToString(toplevel->getPublicProperty(values[3], name("code"))))
                                      .c_str());
        json += "," + std::string(
                          razuvez::StringUtf8View(core->convertToString(toplevel->getPublicProperty(values[4], name("a"))))
                              .c_str());
        hugeDate = razuvez::DateObject::fromAtom(values[5])->time();
        // The number may come back as an integer atom or as a double, and both are accepted.
        plainObjectForUnknownAlias = toplevel->getPublicProperty(values[6], name("hp")) == razuvez::intAtom(3)
                                     || core->convertToNumber(toplevel->getPublicProperty(values[6], name("hp"))) == 3;
    }).raised);
    EXPECT_EQ(json, "_result,1,ok,1");
    EXPECT_TRUE(std::isnan(hugeDate)) << "1e16 ms is past what a Date holds";
    EXPECT_TRUE(plainObjectForUnknownAlias);
    EXPECT_TRUE(errors->texts.empty());
}

// What the server sends that cannot be read is reported for the owner,
// the value cleared and the message ended; nothing grows from a count.
TEST_F(ScriptAmfCodecTest, FaultyValuesAreReportedAndEndTheMessage)
{
    // Each opening piece has its closing piece, so these messages are well formed and can only
    // fail for their depth. 257 levels are one too many, and 256 must still be read.
    const std::string deep0 = repeated("030001" "61", 257) + repeated("000009", 257);
    const std::string deep3 = "11" + repeated("0a0b01" "0361", 257) + "01";
    const std::string ok0 = repeated("030001" "61", 256) + "05" + repeated("000009", 256);
    const struct {
        const char* name;
        std::string hex;
        uint32_t encoding;
        int32_t version;
        // Counts the values read before the fault. Rows that start with a good value expect 1, so
        // what was read earlier is kept. The version 9 vector row has another good value after the
        // fault, which must not be read.
        size_t valuesRead;
        const char* error;
    } cases[] = {
        {"AMF0 nesting past 256", "0100" + deep0, 0, 10, 1, "2006"},
        {"AMF3 nesting past 256", "0100" + deep3, 3, 10, 1, "2006"},
        {"AMF0 nesting of 256", ok0 + "0101", 0, 10, 2, nullptr},
        {"a vector for version 9", "0101" "11" "0d05" "00" "00000001" "00000002" "0100", 3, 9, 1, "2006"},
        {"a vector for version 10", "11" "0d05" "00" "00000001" "00000002", 3, 10, 1, nullptr},
        {"a dictionary for version 9", "11" "1101" "00", 3, 9, 0, "2006"},
        {"an ECMA count of 2^32 - 1, no members", "08ffffffff000009" "0101", 0, 10, 2, nullptr},
        {"a strict count past the bytes", "0affffffff05", 0, 10, 0, "2030"},
        {"a reference to nothing", "070000", 0, 10, 0, "2006"},
        {"a string past the bytes", "020005616263", 0, 10, 0, "2030"},
    };
    for (const auto& c : cases) {
        // The recorder lives for the entire test, so it is emptied for each row or errors would
        // add up.
        errors->texts.clear();
        // No row expects 99, so it cannot be mistaken for a result if the read raises before
        // assigning it.
        size_t count = 99;
        bool failed = false;
        const std::vector<uint8_t> bytes = fromHex(c.hex);
        ASSERT_FALSE(raised([&] { count = readAll(bytes, c.encoding, c.version, &failed).size(); }).raised) << c.name;
        EXPECT_EQ(count, c.valuesRead) << c.name;
        EXPECT_EQ(failed, c.error != nullptr) << c.name;
        if (c.error) {
            // Exactly one report per message: the fault ends the reading, so no further errors may
            // follow from it. Only the error number is looked for, not the full wording.
            ASSERT_EQ(errors->texts.size(), 1u) << c.name;
            EXPECT_NE(errors->texts[0].find(c.error), std::string::npos) << c.name << ": " << errors->texts[0];
        } else {
            EXPECT_TRUE(errors->texts.empty()) << c.name;
        }
    }
}

TEST_F(ScriptAmfCodecTest, AValueThatRaisesSpoilsTheMessage)
{
    std::vector<uint8_t> bytes;
    bool wrote = true;
    bool after = true;
    ASSERT_FALSE(raised([&] {
        razuvez::Atom deep = readOne("03000009");
        // Wraps the object 300 times, well past the nesting limit of 256. It is built through
        // properties because the reader would refuse a message that deep.
        for (int i = 0; i < 300; ++i) {
            const razuvez::Atom outer = readOne("03000009");
            // The inner object is stored under the outer one before the next round allocates;
            // readOne() also keeps each object in the test's root.
            toplevel->setPublicProperty(outer, name("a"), deep);
            deep = outer;
        }
        ScriptAmfWriter writer(toplevel, 0, false, 10);
        writer.writeValue(text("f"));
        wrote = writer.writeValue(deep);
        // A plain number could be written at any time, so its refusal shows that the failure
        // sticks to the writer.
        after = writer.writeValue(razuvez::intAtom(1));
        bytes = writer.bytes();
    }).raised);
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(after);
    // Only the text written before the fault remains. The partly written nested object must leave
    // no bytes behind, or a receiver would get a broken message.
    EXPECT_EQ(toHex(bytes), "02000166");
    ASSERT_EQ(errors->texts.size(), 1u);
    // The writer catches the error and reports it, which is why nothing is raised above and why
    // the caller has to look at the returned flag.
    EXPECT_NE(errors->texts[0].find("2006"), std::string::npos) << errors->texts[0];
}

// The AMF3 after marker 17 is what the VM's own writer makes of the value.
TEST_F(ScriptAmfCodecTest, Amf3AgreesWithTheVmsWriter)
{
    // A bare sink for the VM's writer: it appends the bytes as they come and adds nothing of its
    // own.
    class Collected final : public razuvez::DataOutput {
    public:
        explicit Collected(razuvez::Toplevel* toplevel) : m_toplevel(toplevel) {}
        razuvez::Toplevel* streamToplevel() const override { return m_toplevel; }
        void write(const void* source, uint32_t count) override
        {
            bytes.insert(bytes.end(), static_cast<const uint8_t*>(source), static_cast<const uint8_t*>(source) + count);
        }
        std::vector<uint8_t> bytes;

    private:
        razuvez::Toplevel* m_toplevel;
    };
    std::string ours;
    std::string vms;
    ASSERT_FALSE(raised([&] {
        const razuvez::Atom value = readOne("0300016f0300017302000178000009" "00016e004008000000000000" "000009");
        // Adds an array with a number, a text and null, so the comparison also covers a nested
        // array next to the members read from the bytes.
        toplevel->setPublicProperty(value, name("list"),
                                    arrayOf({razuvez::intAtom(1), text("b"), razuvez::nullObjectAtom})->toAtom());
        ours = written({value}, 3);
        Collected output(toplevel);
        // A new session starts with empty reference tables, as the writer in written() does. A
        // used one could produce references where the other side writes values inline.
        razuvez::Amf3Session session(toplevel);
        razuvez::Amf3Writer(session, output).writeValue(value);
        vms = toHex(output.bytes);
    }).raised);
    // The one difference is the leading marker 17, hex 11, which switches from AMF0 to AMF3 and is
    // not part of the AMF3 data.
    EXPECT_EQ(ours, "11" + vms);
}

} // namespace
} // namespace coreplayer
