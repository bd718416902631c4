// AMF0 over older-engine values: the bytes of each kind as a golden table,
// string lengths at the 16-bit edge, references and cycles, both array
// forms, dates with their zone word, XML documents, shared-object data and
// dirty records, tag headers, reads past the end, the nesting limit, the
// 16-bit reference limit, a writer that cannot grow, and an outside judge:
// a decoder in Python written from the wire format reads what the writer
// wrote for generated graphs, and its view must be the reader's.

#include "../PlayerFixture.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariableIterator.h"
#include "player/core/legacy/amf/AmfZeroStream.h"
#include "player/core/legacy/date/DateNatives.h"
#include "player/core/legacy/xml/XMLDocumentRecord.h"
#include "player/swf/ScriptValueStack.h"
#include "player/core/util/StringRep16.h"
#include "player/core/util/ZephylString16.h"
#include "vm/builtins/date/TimeZoneScope.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

using Bytes = std::vector<uint8_t>;

// The standard string takes its own copy before the player's buffer is freed. A null copy reads as
// empty text.
std::string utf8(ScriptAtom value)
{
    char* copy = value.seen().toUtf8Copy();
    std::string out = copy ? copy : "";
    TVgc::systemFree(copy);
    return out;
}

// Keeps the objects a test makes in m_kept until the test ends, and offers helpers that write a
// value, read it back and print it in a comparable form.
class AmfZeroStreamTest : public PlayerFixture {
protected:
    void TearDown() override
    {
        // Kept atoms are let go before the base teardown runs, so none is still held while the
        // player side is taken down.
        for (ScriptAtom& slot : m_kept)
            slot.clear();
        m_kept.clear();
        PlayerFixture::TearDown();
    }

    // The new slot begins as undefined so that assign() has a valid old value to replace. The
    // argument comes back unchanged, which allows wrapping a creation call.
    ScriptAtom kept(ScriptAtom value)
    {
        m_kept.emplace_back(ScriptAtom::undefined());
        m_kept.back().assign(value);
        return value;
    }

    // Strings and numbers are not put in m_kept; of these makers only object() and array() do
    // that.
    ScriptAtom text(const std::string& units) { return ScriptAtom::fromStringChars(ZephylString16::fromCString(*player, units.c_str(), 7)); }
    ScriptAtom number(double x) { return ScriptAtom::fromDouble(*player, x); }
    ScriptAtom object() { return kept(ScriptAtom::newObject(*player)); }
    ScriptAtom array() { return kept(ScriptAtom::newArray(*player)); }
    // The target must be an object, as the pointer is used unchecked. Flags of 0 leave the member
    // enumerable, so view() shows it.
    void set(ScriptAtom target, const char* name, ScriptAtom value)
    {
        target.asObject()->setVariable(player->internAtom(name), value, 0);
    }

    // Each call uses a fresh writer, so reference numbers start again at 0. Tests that expect a
    // write error must build their own writer, because this one reports any error as a failure.
    Bytes written(ScriptAtom value, bool strictArrays = false)
    {
        AmfZeroStream writer(*player, strictArrays);
        writer.writeValue(value, true);
        EXPECT_FALSE(writer.error());
        return Bytes(writer.stream().data(), writer.stream().data() + writer.stream().position());
    }

    // The value read back, kept by the fixture.
    ScriptAtom read(const Bytes& bytes, bool* error = nullptr)
    {
        // The error is only handed out and not checked here, so damaged input can go through the
        // same helper.
        AmfZeroStream reader(*player, bytes.data(), int32_t(bytes.size()), false);
        ScriptAtom value = ScriptAtom::undefined();
        reader.readValue(value);
        if (error)
            *error = reader.error();
        // The slot takes hold of the value before the local one is cleared; in the other order
        // nothing would hold it in between.
        kept(value);
        value.clear();
        return m_kept.back();
    }

    // The canonical line of a value, as the Python judge prints it.
    std::string view(ScriptAtom value)
    {
        // Numbering starts afresh for each view, so two graphs of the same shape give the same
        // line even though their objects differ.
        std::vector<ScriptObject*> seen;
        return viewOf(value, seen);
    }

    // An object that refers to itself through "me" prints as o#0{me=@0}. The number after # is the
    // order of first meeting, and @ points back to it.
    std::string viewOf(ScriptAtom value, std::vector<ScriptObject*>& seen)
    {
        const ScriptAtom v = value.seen();
        char digits[40];
        ScriptObject* o = v.asObject();
        if (!o) {
            switch (v.valueKind()) {
            // Integers and doubles print alike because the stream holds only doubles: an integer 5
            // comes back as the double 5. Seventeen digits are enough to tell any two doubles
            // apart.
            case ScriptAtom::kIntegerKind:
            case ScriptAtom::kNumberKind:
                std::snprintf(digits, sizeof digits, "%.17g", v.toNumber(*player));
                return std::string("n") + digits;
            case ScriptAtom::kBooleanKind: return v == ScriptAtom::fromBool(true) ? "t" : "f";
            case ScriptAtom::kNullKind: return "N";
            case ScriptAtom::kStringKind:
            case ScriptAtom::kNameKind: {
                // The length counts UTF-8 bytes, so "ann" gives s3:ann and an accented letter may
                // count as two. With the length in front, commas or brackets inside a string
                // cannot be mistaken for structure.
                const std::string s = utf8(v);
                return "s" + std::to_string(s.size()) + ":" + s;
            }
            default: return "U";
            }
        }
        for (size_t i = 0; i < seen.size(); ++i)
            if (seen[i] == o)
                return "@" + std::to_string(i);
        // Dates return before they are entered in seen, so they take no number, and a date met
        // twice is printed in full both times.
        if (o->kind() == ScriptObject::kDateKind) {
            double t = 0;
            o->dateValue(t);
            std::snprintf(digits, sizeof digits, "%.17g", t);
            return std::string("d") + digits;
        }
        // Entered before the members are walked, so that a cycle finds its start instead of
        // recursing without end. The number is taken now because nested objects will lengthen the
        // list.
        seen.push_back(o);
        const std::string id = std::to_string(seen.size() - 1);
        // A document takes a number, but its nodes are not walked; its serialised text stands for
        // them. The string object only serves to turn UTF-16 into UTF-8.
        if (o->kind() == XMLNodeRecord::kDocumentKind) {
            std::u16string out;
            static_cast<XMLDocumentRecord*>(XMLNodeRecord::of(o))->writeDocument(out);
            return "x#" + id + ":" + utf8(ScriptAtom::fromString(StringRep16::create(gc, out.data(), uint32_t(out.size()), false)));
        }
        std::string inner;
        ScriptVariableIterator walk;
        walk.init(o, false);
        for (ScriptVariable* record = walk.next(); record; record = walk.next()) {
            // Hidden members such as a class link are left out, which lets a typed object and its
            // source compare equal.
            if (record->flags() & ScriptVariable::kDontEnum)
                continue;
            inner += (inner.empty() ? "" : ",") + utf8(record->nameAtom()) + "=" + viewOf(record->value, seen);
        }
        // The length is printed beside the members, since a named member like "x" does not count
        // towards it.
        if (o->kind() == ScriptObject::kArrayKind)
            return "a#" + id + "[" + std::to_string(o->getLength()) + ";" + inner + "]";
        return "o#" + id + "{" + inner + "}";
    }

private:
    // Growth may move the slots, so the helpers return atoms by value and not by reference into
    // this vector.
    std::vector<ScriptAtom> m_kept;
};

// Takes ints so that characters, hex bytes and computed lengths can be mixed in one list; each
// keeps its low 8 bits.
Bytes bytesOf(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

TEST_F(AmfZeroStreamTest, WritesEachKindAsItsMarker)
{
    struct Case {
        const char* what;
        ScriptAtom value;
        Bytes bytes;
    };
    const ScriptAtom empty = object();
    // An atom put together by hand: a number above the three tag bits and the handle tag below. It
    // points to no script object and is expected to be written as undefined.
    const ScriptAtom handle{(uint64_t(0x1000) << 3) | ScriptAtom::kObjectHandle};
    // Doubles are big-endian. For 5 the leading 0x4014 holds exponent 0x401, which is 1025 - 1023
    // = 2, and a fraction of 0.25, so 1.25 * 4. The empty object is just its marker, an empty name
    // and the end byte 9.
    const Case cases[] = {
        {"5", number(5), bytesOf({0x00, 0x40, 0x14, 0, 0, 0, 0, 0, 0})},
        {"-0.5", number(-0.5), bytesOf({0x00, 0xbf, 0xe0, 0, 0, 0, 0, 0, 0})},
        {"true", ScriptAtom::fromBool(true), bytesOf({0x01, 0x01})},
        {"false", ScriptAtom::fromBool(false), bytesOf({0x01, 0x00})},
        {"undefined", ScriptAtom::undefined(), bytesOf({0x06})},
        {"null", ScriptAtom::null(), bytesOf({0x05})},
        {"a clip's handle", handle, bytesOf({0x06})},
        {"\"ab\"", text("ab"), bytesOf({0x02, 0x00, 0x02, 'a', 'b'})},
        {"{}", empty, bytesOf({0x03, 0x00, 0x00, 0x09})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c.value), c.bytes) << c.what;
}

TEST_F(AmfZeroStreamTest, StringsPastSixteenBitsGetTheLongMarker)
{
    // 65535 is the largest length two bytes can hold, giving 1 + 2 bytes before the text. One
    // character more needs four length bytes, hence 1 + 4.
    for (const size_t size : {size_t(65535), size_t(65536)}) {
        const Bytes bytes = written(text(std::string(size, 'q')));
        const bool isLong = size == 65536;
        EXPECT_EQ(bytes[0], isLong ? 12 : 2);
        EXPECT_EQ(bytes.size(), size + (isLong ? 5 : 3));
        EXPECT_EQ(utf8(read(bytes)).size(), size);
    }
}

TEST_F(AmfZeroStreamTest, AnObjectMetAgainIsAReference)
{
    const ScriptAtom self = object();
    set(self, "me", self);
    const Bytes bytes = written(self);
    // Marker 3, the name "me" with its length, then marker 7 with index 0, which is the outer
    // object itself; an empty name and 9 close it.
    EXPECT_EQ(bytes, bytesOf({0x03, 0x00, 0x02, 'm', 'e', 0x07, 0x00, 0x00, 0x00, 0x00, 0x09}));
    const ScriptAtom back = read(bytes);
    ScriptVariable* me = back.asObject()->getVariableByName("me");
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->value.asObject(), back.asObject());
    // The next message starts without references.
    EXPECT_EQ(self.asObject()->amfIndex(), -1);
}

TEST_F(AmfZeroStreamTest, DigitOnlyArraysAreStrictWhenAsked)
{
    const ScriptAtom list = array();
    for (int32_t i = 0; i < 3; ++i)
        list.asObject()->push(number(i + 1), 0);
    // The strict form is a count followed by bare values. The other form repeats the count, names
    // each value by its index as text ("0", "1", "2") and needs an end mark.
    Bytes strict = bytesOf({0x0a, 0, 0, 0, 3});
    Bytes ecma = bytesOf({0x08, 0, 0, 0, 3});
    for (int32_t i = 0; i < 3; ++i) {
        Bytes value = written(number(i + 1));
        strict.insert(strict.end(), value.begin(), value.end());
        ecma.insert(ecma.end(), {0x00, 0x01, uint8_t('0' + i)});
        ecma.insert(ecma.end(), value.begin(), value.end());
    }
    ecma.insert(ecma.end(), {0x00, 0x00, 0x09});
    EXPECT_EQ(written(list, true), strict);
    EXPECT_EQ(written(list, false), ecma);
    set(list, "x", number(1));
    // One named member rules out the strict form even when it is asked for, as that form has no
    // room for names. The length stays 3, because "x" is not an index.
    EXPECT_EQ(written(list, true)[0], 8);
    EXPECT_EQ(view(read(written(list, true))), "a#0[3;0=n1,1=n2,2=n3,x=n1]");
}

TEST_F(AmfZeroStreamTest, DatesCarryTheirZoneWord)
{
    struct Case {
        const char* zone;
        Bytes zoneWord;
    };
    // The word is a signed count of minutes west of UTC. Both cities are on summer time at the
    // tested moment: Berlin at UTC+2 gives -120, or 0xff88, and New York at UTC-4 gives 240, or
    // 0x00f0.
    const Case cases[] = {{"UTC", bytesOf({0x00, 0x00})}, {"Europe/Berlin", bytesOf({0xff, 0x88})},
                          {"America/New_York", bytesOf({0x00, 0xf0})}};
    for (const Case& c : cases) {
        const razuvez::TimeZoneScope zone(c.zone);
        const ScriptAtom date = object();
        DateNatives::bindTimeValue(date.asObject(), 1.0e12);
        const Bytes bytes = written(date);
        Bytes expected = bytesOf({0x0b});
        const Bytes time = written(number(1.0e12));
        // Skips the number marker, since a date holds the bare 8 bytes of its time after its own
        // marker.
        expected.insert(expected.end(), time.begin() + 1, time.end());
        expected.insert(expected.end(), c.zoneWord.begin(), c.zoneWord.end());
        EXPECT_EQ(bytes, expected) << c.zone;
        double back = 0;
        EXPECT_TRUE(read(bytes).asObject()->dateValue(back));
        EXPECT_EQ(back, 1.0e12);
    }
}

// An invalid date has no zone offset at its time; it travels as NaN with a
// zone word of 0 rather than a conversion of NaN to a 16-bit number.
TEST_F(AmfZeroStreamTest, AnInvalidDateCarriesZoneWordZero)
{
    // A zone whose offset is never 0 in current use, so a zero word can only come from the
    // handling of NaN.
    const razuvez::TimeZoneScope zone("Europe/Berlin");
    const ScriptAtom date = object();
    DateNatives::bindTimeValue(date.asObject(), std::nan(""));
    const Bytes bytes = written(date);
    // One marker, eight bytes of time and two of zone. The check must stop the test on failure,
    // because the last two bytes are cut out below.
    ASSERT_EQ(bytes.size(), 11u);
    EXPECT_EQ(bytes[0], 0x0b);
    EXPECT_EQ(Bytes(bytes.end() - 2, bytes.end()), bytesOf({0x00, 0x00}));
    double back = 0;
    EXPECT_TRUE(read(bytes).asObject()->dateValue(back));
    // NaN is unequal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(back));
}

TEST_F(AmfZeroStreamTest, XmlDocumentsTravelAsText)
{
    const ScriptAtom owner = object();
    XMLDocumentRecord::create(*player, text("<a b=\"c\"><d/></a>").asText(), owner.asObject());
    const Bytes bytes = written(owner);
    // The expected text is the serialised form, not the source: the empty element gains a space
    // before its slash. That makes 18 bytes, and the length field takes four.
    const std::string xml = "<a b=\"c\"><d /></a>";
    Bytes expected = bytesOf({0x0f, 0, 0, 0, int(xml.size())});
    expected.insert(expected.end(), xml.begin(), xml.end());
    EXPECT_EQ(bytes, expected);
    const ScriptAtom back = read(bytes);
    EXPECT_EQ(back.asObject()->kind(), XMLNodeRecord::kDocumentKind);
    EXPECT_EQ(view(back), "x#0:" + xml);
}

// Read in a domain, dates and documents are instances of the global's
// classes; a class the global does not hold yet leaves the prototype out.
TEST_F(AmfZeroStreamTest, DatesReadInADomainAreInstancesOfDate)
{
    // The global is found through the current security context, so it is set before the lookup and
    // reset at the end.
    player->security().currentContext = player->defaultSecurityContext();
    ScriptObject* global = LegacyGlobalObject::current(*player);
    ASSERT_NE(global, nullptr);
    ScriptObject* date = global->getVariableByName("Date")->value.asObject();
    const ScriptAtom sent = object();
    DateNatives::bindTimeValue(sent.asObject(), 5.0e11);
    const ScriptAtom back = read(written(sent));
    ScriptVariable* link = back.asObject()->getVariableByName("__proto__");
    ASSERT_NE(link, nullptr);
    // Compared by pointer: the date read back must link to the very prototype object that the
    // global's Date holds.
    EXPECT_EQ(link->value.asObject(), date->getVariableByName("prototype")->value.asObject());

    const ScriptAtom owner = object();
    XMLDocumentRecord::create(*player, text("<a/>").asText(), owner.asObject());
    const ScriptAtom document = read(written(owner));
    EXPECT_EQ(document.asObject()->getVariableByName("__proto__"), nullptr) << "no XML class on the global yet";
    player->security().currentContext = nullptr;
}

// A registered class's constructor, which counts the objects it runs on.
int32_t g_constructed = 0;
// The handler receives nothing but the call, so it reports through globals that the test reads
// afterwards.
ScriptObject* g_constructedOn = nullptr;
void countConstruction(NativeCallInfo* call)
{
    ++g_constructed;
    g_constructedOn = call->thisValue.asObject();
}

TEST_F(AmfZeroStreamTest, TypedObjectsCarryTheirRegisteredClassBothWays)
{
    player->security().currentContext = player->defaultSecurityContext();
    // The counter outlives a single run of the test, so it is set back before anything is counted.
    g_constructed = 0;
    const ScriptAtom pointClass = object();
    pointClass.asObject()->setCallHandler(countConstruction);
    const ScriptAtom prototype = object();
    set(pointClass, "prototype", prototype);
    ASSERT_TRUE(player->registerClass("Point", pointClass.asObject()));
    const ScriptAtom point = object();
    // Hidden from enumeration, so the class link chooses the typed marker but is not written as a
    // member of its own.
    point.asObject()->setVariable(player->internAtom("constructor"), pointClass, ScriptVariable::kDontEnum);
    set(point, "x", number(3));

    const Bytes typed = written(point);
    // Marker 0x10, the class name with its 16-bit length, then "x" with the double 3 and the usual
    // end. Neither the constructor nor the prototype appears in the bytes.
    EXPECT_EQ(typed, bytesOf({0x10, 0, 5, 'P', 'o', 'i', 'n', 't', 0, 1, 'x', 0, 0x40, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 9}));
    const ScriptAtom back = read(typed);
    ScriptObject* made = back.asObject();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getVariableByName("constructor")->value.asObject(), pointClass.asObject());
    EXPECT_EQ(made->getVariableByName("__proto__")->value.asObject(), prototype.asObject()) << "the class's prototype";
    EXPECT_EQ(view(back), "o#0{x=n3}");
    EXPECT_EQ(g_constructed, 1) << "the constructor runs once, after the members";
    EXPECT_EQ(g_constructedOn, made);
    EXPECT_EQ(player->actionLists().contexts.values().used(), 0) << "its answer is dropped";

    // Registering null removes the name. The bytes in typed still say "Point", so reading them
    // below meets a class the player does not know.
    player->registerClass("Point", nullptr);
    EXPECT_EQ(written(point)[0], 0x03) << "a class no longer registered writes a plain object";
    struct Case {
        int32_t version;
        bool objectPrototype;
    } cases[] = {{7, false}, {8, true}};
    // For the unknown class only the prototype link depends on the version: absent at 7, present
    // at 8. The member x arrives in both.
    for (const Case& c : cases) {
        movie.version = c.version;
        const ScriptAtom stranger = read(typed);
        ScriptVariable* link = stranger.asObject()->getVariableByName("__proto__");
        EXPECT_EQ(link != nullptr, c.objectPrototype) << "an unknown class at SWF " << c.version;
        EXPECT_EQ(view(stranger), "o#0{x=n3}");
    }
    // Still 1 after the two further reads, so an unknown class ran no constructor.
    EXPECT_EQ(g_constructed, 1);
    // Back to 7, the version at which the unknown class got no link, to show that a plain object
    // gets one there.
    movie.version = 7;
    const ScriptAtom plain = read(written(object()));
    EXPECT_NE(plain.asObject()->getVariableByName("__proto__"), nullptr) << "a plain object is an Object at any version";
    player->security().currentContext = nullptr;
}

TEST_F(AmfZeroStreamTest, ReadsPastTheEndSetTheError)
{
    struct Case {
        const char* what;
        Bytes bytes;
        std::string view;
    };
    // Cut strings and doubles fall back to empty and 0, while an object keeps the members read
    // before the end. Index 5 with no objects read yet gives undefined and is the one case that
    // sets no error.
    const Case cases[] = {
        {"a string cut short", bytesOf({0x02, 0x00, 0x03, 'a', 'b'}), "s0:"},
        {"a double cut short", bytesOf({0x00, 0x40, 0x14}), "n0"},
        {"an object without its end", bytesOf({0x03, 0x00, 0x01, 'k', 0x01, 0x01}), "o#0{k=t}"},
        {"a reference to nothing", bytesOf({0x07, 0x00, 0x05}), "U"},
    };
    for (const Case& c : cases) {
        bool error = false;
        const ScriptAtom value = read(c.bytes, &error);
        EXPECT_EQ(view(value), c.view) << c.what;
        EXPECT_EQ(error, std::string(c.what) != "a reference to nothing") << c.what;
    }
}

TEST_F(AmfZeroStreamTest, NestingStopsAtTheLimitBothWays)
{
    Bytes deep;
    // Each round opens an object and the name "k" and closes nothing, so every object lies inside
    // the one before.
    for (int32_t i = 0; i < 5000; ++i)
        deep.insert(deep.end(), {0x03, 0x00, 0x01, 'k'});
    bool error = false;
    read(deep, &error);
    EXPECT_TRUE(error);

    ScriptAtom top = object();
    ScriptAtom inner = top;
    // With the top object the chain is kMaxDepth + 2 objects long, which is beyond what the writer
    // accepts.
    for (int32_t i = 0; i < AmfZeroStream::kMaxDepth + 1; ++i) {
        const ScriptAtom next = object();
        set(inner, "k", next);
        inner = next;
    }
    // Built directly because written() would count the expected error as a failure.
    AmfZeroStream writer(*player, false);
    writer.writeValue(top, true);
    EXPECT_TRUE(writer.error());
}

TEST_F(AmfZeroStreamTest, ObjectsPastTheSixteenBitReferencesAreWrittenWhole)
{
    const ScriptAtom list = array();
    const ScriptAtom first = object();
    // These objects use up the reference numbers, so whatever follows them can no longer be
    // referred to.
    for (uint32_t i = 0; i < AmfZeroStream::kMaxReferences; ++i)
        list.asObject()->push(object(), 0);
    const ScriptAtom late = object();
    set(late, "v", number(7));
    // The same object goes in twice and has to come back as two separate copies. With first added
    // after them, the length is kMaxReferences + 3 and the copies lie third and second from the
    // end.
    list.asObject()->push(late, 0);
    list.asObject()->push(late, 0);
    list.asObject()->push(first, 0);
    const Bytes bytes = written(list, true);
    const ScriptAtom back = read(bytes);
    ScriptObject* copy = back.asObject();
    const int32_t length = copy->getLength();
    ASSERT_EQ(length, int32_t(AmfZeroStream::kMaxReferences) + 3);
    ScriptObject* a = copy->getAt(length - 3).asObject();
    ScriptObject* b = copy->getAt(length - 2).asObject();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(view(ScriptAtom::fromObject(b)), "o#0{v=n7}");
}

TEST_F(AmfZeroStreamTest, AWriterThatCannotGrowKeepsItsError)
{
    AmfZeroStream writer(*player, false);
    // 400 characters cannot fit into 300 bytes. The number written next takes only 9 bytes, yet
    // the error must stay set.
    writer.stream().limitGrowth(300);
    writer.writeValue(text(std::string(400, 'z')), true);
    EXPECT_TRUE(writer.error());
    writer.writeValue(number(1), true);
    EXPECT_TRUE(writer.error());
}

TEST_F(AmfZeroStreamTest, TagHeadersHoldShortAndLongLengths)
{
    struct Case {
        int32_t length;
        bool longHeader;
        Bytes header;
    };
    // A short header packs the tag and a 6-bit length: (2 << 6) + 10 = 0x8a. In the long form
    // those six bits are all ones, giving 0x80 + 0x3f = 0xbf, and four length bytes follow.
    const Case cases[] = {{10, false, bytesOf({0x00, 0x8a})}, {100, true, bytesOf({0x00, 0xbf, 0, 0, 0, 100})}};
    for (const Case& c : cases) {
        AmfDataStream stream;
        stream.initWriter();
        // The form is chosen before the content is written, so the caller must know whether the
        // length can reach 63.
        stream.beginTag(2, c.longHeader);
        for (int32_t i = 0; i < c.length; ++i)
            stream.writeU8(uint8_t(i));
        stream.endTag();
        const Bytes bytes(stream.data(), stream.data() + stream.position());
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + int32_t(c.header.size())), c.header);
        AmfDataStream reader;
        reader.initReader(bytes.data(), int32_t(bytes.size()));
        uint32_t length = 0;
        EXPECT_EQ(reader.readTagHeader(length), 2);
        EXPECT_EQ(length, uint32_t(c.length));
    }
    AmfDataStream cut;
    cut.initWriter();
    cut.beginTag(2, false);
    // 63 is the value that marks a long header, so a short one can hold at most 62 bytes and
    // endTag() has to report an error.
    for (int32_t i = 0; i < 63; ++i)
        cut.writeU8(0);
    cut.endTag();
    EXPECT_TRUE(cut.error());
}

TEST_F(AmfZeroStreamTest, SharedObjectDataKeepsItsSyncBytes)
{
    const ScriptAtom holder = object();
    const ScriptAtom data = object();
    set(holder, "data", data);
    set(data, "score", number(12));
    set(data, "name", text("ann"));
    // Only "score" is marked as changed, so the two members are expected to carry different sync
    // bytes.
    data.asObject()->getVariableByName("score")->setSyncFlags(*data.asObject(), ScriptVariable::kChanged);
    AmfSharedObjectFields shared;
    shared.object = holder.asObject();
    shared.counter = 9;
    AmfZeroStream writer(*player, false);
    EXPECT_TRUE(writer.writeSharedObjectData(shared, true));
    const Bytes bytes(writer.stream().data(), writer.stream().data() + writer.stream().position());
    // The counter comes first in four bytes. Each member is then name, value and one sync byte, 1
    // for "score" and 0 for "name", with no object marker before them and no end mark after.
    Bytes expected = bytesOf({0, 0, 0, 9, 0x00, 0x05, 's', 'c', 'o', 'r', 'e'});
    const Bytes twelve = written(number(12));
    expected.insert(expected.end(), twelve.begin(), twelve.end());
    expected.insert(expected.end(), {0x01, 0x00, 0x04, 'n', 'a', 'm', 'e', 0x02, 0x00, 0x03, 'a', 'n', 'n', 0x00});
    EXPECT_EQ(bytes, expected);

    const ScriptAtom otherHolder = object();
    const ScriptAtom otherData = object();
    set(otherHolder, "data", otherData);
    // The receiving holder already has its data object, and the members are read into that one.
    // The size is passed along because the bytes hold no end mark.
    AmfSharedObjectFields into;
    into.object = otherHolder.asObject();
    AmfZeroStream reader(*player, bytes.data(), int32_t(bytes.size()), false);
    reader.readSharedObjectData(into, int32_t(bytes.size()), true);
    EXPECT_FALSE(reader.error());
    EXPECT_EQ(into.counter, 9u);
    EXPECT_TRUE(into.hasUnsyncedChanges);
    EXPECT_EQ(view(otherData), "o#0{score=n12,name=s3:ann}");
    EXPECT_EQ(otherData.asObject()->getVariableByName("score")->syncFlags(), 1);
    EXPECT_EQ(otherData.asObject()->getVariableByName("name")->syncFlags(), 0);
}

TEST_F(AmfZeroStreamTest, DirtyRecordsSendChangesAndRemovals)
{
    const ScriptAtom holder = object();
    const ScriptAtom data = object();
    set(holder, "data", data);
    set(data, "gone", ScriptAtom::undefined());
    set(data, "kept", number(2));
    set(data, "quiet", number(3));
    // "quiet" stays unmarked and must not show up in the output at all.
    for (const char* name : {"gone", "kept"})
        data.asObject()->getVariableByName(name)->setSyncFlags(*data.asObject(), ScriptVariable::kChanged);
    AmfSharedObjectFields shared;
    shared.object = holder.asObject();
    AmfZeroStream writer(*player, false);
    EXPECT_TRUE(writer.writeDirtyRecords(shared, true));
    const Bytes bytes(writer.stream().data(), writer.stream().data() + writer.stream().position());
    // A changed member that is undefined goes out as a removal, marker 0x0a, with just its name: 2
    // + 4 = 6 bytes. "kept" uses marker 3 and adds a 9-byte number, so its length is 15.
    Bytes expected = bytesOf({0x0a, 0, 0, 0, 6, 0x00, 0x04, 'g', 'o', 'n', 'e', 0x03, 0, 0, 0, 15, 0x00, 0x04, 'k', 'e', 'p', 't'});
    const Bytes two = written(number(2));
    expected.insert(expected.end(), two.begin(), two.end());
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(data.asObject()->getVariableByName("kept")->syncFlags(), ScriptVariable::kPending);
    // Sent records are not sent again.
    AmfZeroStream again(*player, false);
    EXPECT_FALSE(again.writeDirtyRecords(shared, true));
}

// ---- The Python judge ------------------------------------------------------------------

// Graphs from a seed: nesting, parts shared between branches, cycles,
// long strings, dates and both array forms.
TEST_F(AmfZeroStreamTest, APythonDecoderSeesWhatTheReaderSees)
{
    const razuvez::TimeZoneScope zone("UTC");
    // A fixed seed builds the same graphs in every run, so a failing index can be repeated.
    uint32_t state = 7;
    auto next = [&](uint32_t n) {
        // Unsigned arithmetic wraps by definition. The low 8 bits are dropped because in such a
        // generator they repeat after short periods.
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    std::vector<ScriptAtom> made;
    std::function<ScriptAtom(int32_t, ScriptAtom)> value = [&](int32_t depth, ScriptAtom parent) -> ScriptAtom {
        // From depth 4 on only the first seven cases remain, none of which makes a new container,
        // so the recursion ends. Above that, 5 of 12 draws open an array or object.
        switch (next(depth < 4 ? 12 : 7)) {
        case 0: return number(double(int32_t(next(2000)) - 1000));
        case 1: return number(double(next(100000)) / 7.0);
        case 2: return ScriptAtom::fromBool(next(2));
        case 3: return next(2) ? ScriptAtom::null() : ScriptAtom::undefined();
        // One draw in five gives a string past 65535 bytes, which needs the long marker. The
        // others hold a two-byte letter, so byte and character counts differ.
        case 4: return text(next(5) ? "t\xc3\xa9xt " + std::to_string(next(99)) : std::string(70000 + next(10), 'L'));
        case 5: {
            const ScriptAtom date = object();
            DateNatives::bindTimeValue(date.asObject(), double(next(1000000)) * 86400.0);
            return date;
        }
        // Returns a container made earlier in the same graph, possibly one still being filled, so
        // this case can yield shared parts as well as cycles.
        case 6: return made.empty() ? ScriptAtom::null() : made[next(uint32_t(made.size()))];
        case 7: return parent.asObject() ? parent : ScriptAtom::null();
        default: {
            const bool isArray = next(2);
            const ScriptAtom node = isArray ? array() : object();
            // Listed before its members are made, so that they can refer back to it.
            made.push_back(node);
            const uint32_t members = next(5);
            for (uint32_t i = 0; i < members; ++i) {
                const ScriptAtom member = value(depth + 1, node);
                // Two members in three are pushed. A named one makes the array unfit for the
                // strict form, so both forms turn up even when strict is asked for.
                if (isArray && next(3))
                    node.asObject()->push(member, 0);
                else
                    node.asObject()->setVariable(player->internAtom(("m" + std::to_string(i)).c_str()), member, 0);
            }
            return node;
        }
        }
    };

    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/amf0-judge-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/values.amf";
    std::string readerView;
    {
        // The block ends the stream's life, which flushes and closes the file before the judge
        // opens it.
        std::ofstream out(file, std::ios::binary);
        for (int32_t i = 0; i < 150; ++i) {
            // Each root is a message of its own, and references cannot reach into an earlier one,
            // so no container is carried over.
            made.clear();
            const ScriptAtom root = value(0, ScriptAtom::null());
            const Bytes bytes = written(root, i % 2 == 0);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            const ScriptAtom back = read(bytes);
            readerView += view(back) + "\n";
            // Compares the reader with the source graph. The judge's output is compared with the
            // reader's further down, which ties all three together.
            EXPECT_EQ(view(back), view(root)) << i;
        }
    }
    const std::string command = std::string(PYTHON3_PROGRAM) + " " + AMF0_JUDGE + " " + file;
    FILE* judge = popen(command.c_str(), "r");
    ASSERT_NE(judge, nullptr);
    std::string judged;
    char chunk[65536];
    // The pipe is read to its end before pclose() waits for the judge; a judge with much to print
    // could otherwise block on a full pipe.
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, judge)) > 0;)
        judged.append(chunk, n);
    EXPECT_EQ(pclose(judge), 0);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(judged, readerView);
    // Guards against an agreement over little or no output.
    EXPECT_GT(readerView.size(), 10000u);
}

} // namespace
} // namespace coreplayer
