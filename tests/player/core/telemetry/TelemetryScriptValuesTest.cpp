// Script values sent to the telemetry peer and the peer's values made
// script values: each test sends through a session and reads what was
// sent back with the stream's own reader, as a peer does.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "player/core/telemetry/Amf3Array.h"
#include "player/core/telemetry/Amf3GenericObject.h"
#include "player/core/telemetry/ScriptValueSnapshot.h"
#include "player/core/telemetry/Telemetry.h"
#include "player/core/telemetry/TelemetryScriptValues.h"
#include "player/core/vm/PinnedApiClasses.h"
#include "tests/player/core/DynamicPropertyPicker.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "tests/player/core/telemetry/KeptTransport.h"
#include "tests/player/core/telemetry/TelemetryStreamText.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/ClassAliasRegistry.h"
#include "vm/core/NativeClassTable.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/StringUtf8View.h"

namespace coreplayer {
namespace {

using razuvez::Atom;

// A class that writes itself through the object streams.
constexpr const char* kWrittenDecl = R"(
package {
    import zephyl.utils.IExternalizable;
    import zephyl.utils.IDataInput;
    import zephyl.utils.IDataOutput;

    public class Written implements IExternalizable {
        public function Written();
        public function writeExternal(output:IDataOutput):void;
        public function readExternal(input:IDataInput):void;
    }
}
)";

// Runs the base class initialiser on the new object, as a script constructor does with super(),
// and adds no state of its own.
Atom writtenConstructor(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::ClassClosure::runBaseInitialiser(env, self->toAtom());
    return razuvez::undefinedAtom;
}

Atom writtenNothing(razuvez::VmObject*, razuvez::MethodEnv*) { return razuvez::undefinedAtom; }

// Stands in for both writeExternal and readExternal. The middle parameter is the stream argument
// that those methods declare; it is neither read nor written.
Atom writtenStream(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv*) { return razuvez::undefinedAtom; }

// Script initialiser of the block: it finds Object through the global scope, makes class 0 of the
// block with Object as its base, and stores it on the global as "Written". The test later fetches
// the class from there by that name.
Atom writtenScriptInit(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The global must be on the scope stack before getLex can look up Object through it.
    frame.pushScope(global->toAtom());
    const Atom object = frame.getLex(frame.publicName("Object"));
    frame.initProperty(frame.publicName("Written"), global->toAtom(), frame.newClass(0, object));
    return razuvez::undefinedAtom;
}

// Pairs the methods declared in kWrittenDecl with native functions by name. The cast to const
// void* drops the signatures, so the compiler cannot notice a function whose parameters don't fit
// its method; a changed declaration needs a matching change here.
const std::map<std::string, const void*>& writtenCode()
{
    static const std::map<std::string, const void*> code = {
        {"Written_iinit", reinterpret_cast<const void*>(&writtenConstructor)},
        {"Written_cinit", reinterpret_cast<const void*>(&writtenNothing)},
        {"Written_writeExternal", reinterpret_cast<const void*>(&writtenStream)},
        {"Written_readExternal", reinterpret_cast<const void*>(&writtenStream)},
        {"Written_init", reinterpret_cast<const void*>(&writtenScriptInit)},
    };
    return code;
}

// Runs each test against a live session on a recording transport. sent() is the main path: script
// value to stream value, through the session to bytes, and back through the reader.
// fromAmf3Value() then takes the tests the rest of the way to a script value. The position in seen
// separates one reading from the next.
class TelemetryScriptValuesTest : public PlayerVmCoreFixture {
protected:
    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        session.start();
        // What starting the session wrote.
        sentRecords();
    }

    // The records the session wrote since the last call.
    std::vector<std::unique_ptr<Amf3Value>> sentRecords()
    {
        // The session buffers its records, so without this flush the newest ones would be missing
        // from transport.sent.
        session.flush();
        // seen counts the bytes already handed to the reader. The transport keeps everything it
        // was sent, and starting from zero again would return old records a second time.
        std::vector<uint8_t> fresh(transport.sent.begin() + long(seen), transport.sent.end());
        seen = transport.sent.size();
        return text.values(fresh);
    }

    // The script value sent as the value of ".x", read back by the peer.
    std::unique_ptr<Amf3Value> sent(Atom atom)
    {
        Amf3Value value;
        // EXPECT is used in this helper because a gtest ASSERT returns without a value and so
        // can't stand in a function that returns one.
        const RaisedError error = raised([&] { toAmf3Value(toplevel, atom, value); });
        EXPECT_FALSE(error.raised) << error.text;
        session.sendAmf3Value(".x", value);
        // The stream value is dropped before anything is read back, so what the tests compare
        // comes from the bytes alone.
        value.destroy();
        std::vector<std::unique_ptr<Amf3Value>> records = sentRecords();
        EXPECT_EQ(records.size(), 1u);
        // An empty value lets the caller's own checks fail instead of reading past the end of an
        // empty vector.
        if (records.empty())
            return std::make_unique<Amf3Value>();
        // The record has two sealed members, name at index 0 and value at index 1.
        const auto* record = static_cast<const Amf3GenericObject*>(records[0]->payload.object);
        auto member = std::make_unique<Amf3Value>();
        // The records are destroyed when this function returns, so the member is copied into a
        // value that the caller owns.
        Amf3Value::copy(*member, *record->sealedValue(1));
        return member;
    }

    std::string sentText(Atom atom) { return telemetry_test::valueText(*sent(atom)); }

    Atom object()
    {
        auto* objectClass =
            static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::builtin::classes::Object));
        return objectClass->constructObject()->toAtom();
    }
    razuvez::String* name(const char* text) { return core->internLatin1(text); }
    Atom get(Atom object, const char* member) { return toplevel->getPublicProperty(object, name(member)); }
    void set(Atom object, const char* member, Atom value) { toplevel->setPublicProperty(object, name(member), value); }
    // The view is a temporary that lasts until the end of the full expression, long enough for its
    // characters to be copied into the returned string.
    std::string textOf(Atom value) { return razuvez::StringUtf8View(core->convertToString(value)).c_str(); }

    // Declared before the session, which is built on it: members are destroyed in reverse order,
    // so the transport outlives the session.
    telemetry_test::KeptTransport transport;
    Telemetry session{transport};
    telemetry_test::StreamText text;
    size_t seen = 0;
    // The blocks are fixture members, so code loaded by a test outlives the locals of the test
    // body.
    razuvez::CompiledBlock pickerBlock;
    razuvez::CompiledBlock writtenBlock;
};

TEST_F(TelemetryScriptValuesTest, ValuesWithoutAnObjectTakeTheirStreamForms)
{
    // A method closure serves as the function value; it has no stream form and is expected as
    // null.
    const Atom function = get(object(), "toString");
    // An AMF3 integer has 29 bits with its sign, from -268435456 to 268435455. (1 << 28) - 1 =
    // 268435455 is the largest that stays an integer, while 1 << 31 = 2147483648 is outside the
    // range and goes as a double, shown by the suffix d. Undefined has no form of its own here and
    // reads back as null.
    const struct {
        Atom value;
        const char* sent;
    } cases[] = {
        {razuvez::undefinedAtom, "null"},
        {razuvez::nullObjectAtom, "null"},
        {razuvez::trueAtom, "true"},
        {razuvez::intAtom(-5), "-5"},
        {razuvez::intAtom(int64_t(1) << 31), "2147483648d"},
        {razuvez::intAtom((int64_t(1) << 28) - 1), "268435455"},
        {core->atomFromDouble(0.5), "0.5d"},
        {core->newStringFromUtf8CString("t\xc3\xa9")->toAtom(), "\"t\xc3\xa9\""},
        {function, "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sentText(c.value), c.sent) << c.sent;
}

TEST_F(TelemetryScriptValuesTest, AnObjectThatRefersToItselfIsWrittenOnceAndReadBackReferringToItself)
{
    const Atom self = object();
    set(self, "me", self);
    set(self, "n", razuvez::intAtom(7));
    // Marks where the bytes of this record begin, so that the search below doesn't look at what
    // SetUp sent.
    const size_t before = transport.sent.size();
    const std::unique_ptr<Amf3Value> back = sent(self);
    ASSERT_EQ(back->type, kAmf3Object);
    auto* read = static_cast<Amf3GenericObject*>(back->payload.object);
    // Both members were set on a plain Object, so they travel as dynamic members and the traits
    // name none.
    EXPECT_EQ(read->traits().memberCount(), 0);
    EXPECT_TRUE(read->traits().isDynamic());
    EXPECT_EQ(read->dynamicCount(), 2u);
    // The second meeting is the object reference 10 00 (index 0 of the
    // record's value: the record itself took an index before it).
    const std::vector<uint8_t> written(transport.sent.begin() + long(before), transport.sent.end());
    // After the object marker, a clear low bit means a reference and the remaining bits are the
    // index: 0x02 >> 1 = 1. The surrounding record holds index 0 and the object itself index 1.
    const std::vector<uint8_t> reference = {kAmf3Object, 0x02};
    EXPECT_NE(std::search(written.begin(), written.end(), reference.begin(), reference.end()), written.end());

    Atom made = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { made = fromAmf3Value(*back, toplevel); }).raised);
    // Checked with ASSERT because the property reads below need an object.
    ASSERT_TRUE(razuvez::isObjectAtom(made));
    // Equal atoms mean the same object: the reference must resolve to the object being built, not
    // to a copy of it.
    EXPECT_EQ(get(made, "me"), made);
    EXPECT_EQ(get(made, "n"), razuvez::intAtom(7));
}

TEST_F(TelemetryScriptValuesTest, AnArrayIsDenseUpToItsFirstFunctionAndAssociativeAfter)
{
    // Indices 0 and 1 form the dense part. The function at index 2 ends it, so the 3 at index 3
    // travels under the name "3" although it is an ordinary element.
    razuvez::ArrayObject* array = razuvez::ArrayClass::of(toplevel)->newArray(4);
    array->setByIndex(0, razuvez::intAtom(1));
    array->setByIndex(1, razuvez::intAtom(2));
    array->setByIndex(2, get(object(), "toString"));
    array->setByIndex(3, razuvez::intAtom(3));
    set(array->toAtom(), "", razuvez::intAtom(9));
    const std::unique_ptr<Amf3Value> back = sent(array->toAtom());
    ASSERT_EQ(back->type, kAmf3Array);
    EXPECT_EQ(telemetry_test::valueText(*back), "[1,2]");
    auto* read = static_cast<Amf3Array*>(back->payload.object);
    std::vector<std::string> names;
    // The associative part is read from its start, names and values in turn: each name is followed
    // by its value, which has to be read before the next name is asked for.
    read->associative().rewind(0);
    while (const char* member = read->nextAssociativeName()) {
        Amf3Value element;
        read->associativeReader().readValue(element);
        names.push_back(std::string(member) + "=" + telemetry_test::valueText(element));
    }
    EXPECT_EQ(names, std::vector<std::string>{"3=3"}) << "the function and the empty name are left out";

    Atom made = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { made = fromAmf3Value(*back, toplevel); }).raised);
    // The name "3" becomes index 3 again. Index 2 was never sent, so it is a hole, which joins as
    // the empty text between two commas.
    EXPECT_EQ(textOf(made), "1,2,,3");
}

TEST_F(TelemetryScriptValuesTest, ADictionaryIsADictionaryFromVersion10AndAPlainObjectBelow)
{
    Atom dictionary = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        auto* dictionaryClass = static_cast<razuvez::ClassClosure*>(
            toplevel->builtinClasses()->getOrCreateClass(razuvez::builtin::classes::zephyl_utils_Dictionary));
        // argv[0] holds the class itself and is not counted, which is why the argument count is 0
        // with an array of one.
        Atom argv[1] = {dictionaryClass->toAtom()};
        dictionary = dictionaryClass->construct(0, argv);
    }).raised);
    razuvez::atomObject(dictionary)->setByAtom(razuvez::intAtom(4), core->newStringFromUtf8CString("four")->toAtom());
    // The version is consulted at each conversion, so the same dictionary can be sent first as
    // version 9 and then as version 10 without being made anew.
    movie.version = 9;
    const std::unique_ptr<Amf3Value> below = sent(dictionary);
    ASSERT_EQ(below->type, kAmf3Object);
    auto* plain = static_cast<Amf3GenericObject*>(below->payload.object);
    EXPECT_EQ(plain->traits().memberCount(), 0);
    // The single entry, key 4, becomes one dynamic member of a plain object.
    EXPECT_EQ(plain->dynamicCount(), 1u);

    movie.version = 10;
    const std::unique_ptr<Amf3Value> from10 = sent(dictionary);
    ASSERT_EQ(from10->type, kAmf3Dictionary);
    Atom made = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { made = fromAmf3Value(*from10, toplevel); }).raised);
    EXPECT_EQ(textOf(razuvez::atomObject(made)->getByAtom(name("4")->toAtom())), "four") << "the key went as its text";
}

TEST_F(TelemetryScriptValuesTest, AnAliasedClassGoesWithItsAliasAndSealedMembersAndComesBackAsItself)
{
    const Atom pointClass = toplevel->apiClass(pinnedApi::zephyl_geom_Point)->toAtom();
    // The alias has to be in place before the first conversion. It supplies the class name in the
    // stream, and on the way back it leads from that name to the class.
    toplevel->classAliases()->registerAlias(name("vyr.Point"), razuvez::atomObject(pointClass),
                                            toplevel->runningDomainEnv());
    Atom point = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        // Two arguments follow the class in argv[0], so the count passed to construct is 2.
        Atom argv[3] = {pointClass, razuvez::intAtom(3), razuvez::intAtom(4)};
        point = razuvez::atomObject(pointClass)->construct(2, argv);
    }).raised);
    const std::unique_ptr<Amf3Value> back = sent(point);
    ASSERT_EQ(back->type, kAmf3Object);
    // In the serialiser's order of the members; length has no setter.
    const std::string written = telemetry_test::valueText(*back);
    // Either order of x and y is accepted, but nothing besides them: length, which can only be
    // read, must not appear.
    EXPECT_TRUE(written == "vyr.Point{x=3,y=4}" || written == "vyr.Point{y=4,x=3}") << written;
    Atom made = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { made = fromAmf3Value(*back, toplevel); }).raised);
    // Checks the class as well as the text, since a plain object with x and y would not be a
    // Point.
    EXPECT_TRUE(toplevel->isApiInstance(razuvez::atomObject(made), pinnedApi::zephyl_geom_Point));
    EXPECT_EQ(textOf(made), "(x=3, y=4)");
}

TEST_F(TelemetryScriptValuesTest, TheDynamicPropertyWriterChoosesTheDynamicMembers)
{
    razuvez::VmObject* global = nullptr;
    ASSERT_FALSE(raised([&] {
        // Loading runs the block's script, and the returned global is where the Picker class is
        // found.
        global = pickerBlock.load(toplevel, "Picker.decl", picker::kPickerDecl, picker::pickerCode());
    }).raised);
    ASSERT_NE(global, nullptr);
    Atom writer = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        const Atom pickerClass = get(global->toAtom(), "Picker");
        Atom argv[1] = {pickerClass};
        writer = razuvez::atomObject(pickerClass)->construct(0, argv);
    }).raised);
    // The writer is a property of the ObjectEncoding class and not of one stream, so it applies to
    // every conversion until it is reset.
    razuvez::VmObject* encoding = toplevel->builtinClass(razuvez::builtin::classes::zephyl_net_ObjectEncoding);
    set(encoding->toAtom(), "dynamicPropertyWriter", writer);
    // The value of pick names the member that the writer is to emit. With "chosen" there, the peer
    // should receive chosen=1, and neither pick nor spare.
    const Atom value = object();
    set(value, "pick", core->newStringFromUtf8CString("chosen")->toAtom());
    set(value, "spare", razuvez::intAtom(2));
    // The object has to be sent while the writer is installed. The property goes back to null
    // right after, so that reading the value back happens without it.
    const std::unique_ptr<Amf3Value> back = sent(value);
    set(encoding->toAtom(), "dynamicPropertyWriter", razuvez::nullObjectAtom);
    Atom made = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { made = fromAmf3Value(*back, toplevel); }).raised);
    EXPECT_EQ(get(made, "chosen"), razuvez::intAtom(1));
    // A member left out of the stream reads as undefined on the new object.
    EXPECT_EQ(get(made, "spare"), razuvez::undefinedAtom);
    EXPECT_EQ(get(made, "pick"), razuvez::undefinedAtom);
}

TEST_F(TelemetryScriptValuesTest, AnXmlDocumentTravelsAsOneBothWays)
{
    Atom document = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { document = toplevel->newXmlDocument(name("<a b=\"1\"/>")); }).raised);
    const std::unique_ptr<Amf3Value> back = sent(document);
    ASSERT_EQ(back->type, kAmf3XmlDocument);
    Atom made = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { made = fromAmf3Value(*back, toplevel); }).raised);
    ASSERT_TRUE(razuvez::isObjectAtom(made));
    EXPECT_TRUE(toplevel->isApiInstance(razuvez::atomObject(made), pinnedApi::zephyl_xml_XMLDocument));
    // The text comes from serialising the parsed document again, hence the space before the slash
    // that the source text doesn't have.
    EXPECT_EQ(textOf(made), "<a b=\"1\" />");
}

TEST_F(TelemetryScriptValuesTest, DatesOutsideWhatADateHoldsComeBackInvalid)
{
    // A script date holds whole milliseconds up to 8.64e15 either side of the epoch. So 1.5e12 +
    // 0.75 loses its fraction, 8.7e15 and infinity become NaN, and negative zero becomes plain
    // zero.
    const struct {
        double sent;
        double made;
    } cases[] = {{1.5e12 + 0.75, 1.5e12}, {-0.0, 0.0}, {8.7e15, NAN}, {INFINITY, NAN}};
    for (const auto& c : cases) {
        Amf3Value value;
        // The stream date is made directly instead of through sent(), because a script date could
        // not carry these times in the first place.
        value.setObject(kAmf3Date, new Amf3Date(c.sent), true);
        Atom made = razuvez::undefinedAtom;
        ASSERT_FALSE(raised([&] { made = fromAmf3Value(value, toplevel); }).raised);
        const double time = core->convertToNumber(get(made, "time"));
        // NaN compares unequal to everything, itself included, so the invalid dates need a check
        // of their own.
        if (std::isnan(c.made)) {
            EXPECT_TRUE(std::isnan(time)) << c.sent;
        } else {
            EXPECT_EQ(time, c.made) << c.sent;
            // -0.0 == 0.0 holds, so the comparison above can't tell the two zeros apart; the sign
            // bit can.
            EXPECT_FALSE(std::signbit(time)) << c.sent;
        }
    }
}

// A class that writes itself has no stream form without an alias: the
// conversion fails with ArgumentError 2004 wherever the object sits, and
// leaves no stream object, table or record of the C heap behind (the
// program's leak check at its exit finds any).
TEST_F(TelemetryScriptValuesTest, AClassThatWritesItselfWithoutAnAliasFailsTheConversionAndLeaksNothing)
{
    razuvez::VmObject* global = nullptr;
    ASSERT_FALSE(raised([&] { global = writtenBlock.load(toplevel, "Written.decl", kWrittenDecl, writtenCode()); }).raised);
    ASSERT_NE(global, nullptr);
    const Atom writtenClass = get(global->toAtom(), "Written");
    Atom written = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        Atom argv[1] = {writtenClass};
        written = razuvez::atomObject(writtenClass)->construct(0, argv);
    }).raised);
    hold(razuvez::atomObject(written));
    // Makes an array of the elements at indices 0, 1, 2 and so on, without holes.
    const auto arrayOf = [&](std::initializer_list<Atom> elements) {
        razuvez::ArrayObject* array = razuvez::ArrayClass::of(toplevel)->newArray(0);
        uint32_t i = 0;
        for (Atom element : elements)
            array->setByIndex(i++, element);
        return hold(array)->toAtom();
    };
    // This object meets the failure through a dynamic member, with the harmless member n beside
    // it.
    const Atom member = hold(razuvez::atomObject(object()))->toAtom();
    set(member, "n", razuvez::intAtom(1));
    set(member, "w", written);
    // The array at index 0 converts before the failing element at index 1 is met, so there is
    // already a converted part to give back when the error comes.
    razuvez::VectorBaseObject* vector = razuvez::VectorClass::of(toplevel)->newVector(nullptr, 2);
    vector->setByIndex(0, arrayOf({razuvez::intAtom(1)}));
    vector->setByIndex(1, written);
    hold(vector);
    // Each case puts the unaliased object at a different depth. Elements of arrays and vectors are
    // converted while the value is made; dynamic members are visited only when it is written. For
    // the last two cases toAmf3Value() alone therefore raises nothing, and only the snapshot,
    // which also writes, shows the error.
    const struct {
        const char* label;
        Atom value;
        // Whether the object is met while the value is made, not while it
        // is written.
        bool madeAtOnce;
    } cases[] = {
        {"alone", written, true},
        {"in an array after a member", arrayOf({razuvez::intAtom(1), written}), true},
        {"in arrays", arrayOf({arrayOf({written})}), true},
        {"in a vector", vector->toAtom(), true},
        {"a dynamic member", member, false},
        {"a member in an array", arrayOf({member}), false},
    };
    // The loop has to run before the alias is registered further down, because the failure depends
    // on the class having none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string answer;
        {
            // The snapshot lives in a block of its own, so a failed one is destroyed in each round
            // before the second conversion starts.
            ScriptValueSnapshot snapshot;
            Atom thrown = razuvez::undefinedAtom;
            // take() reports the failure by returning false and storing the thrown value; the
            // script error does not pass through to the test.
            EXPECT_FALSE(snapshot.take(toplevel, c.value, thrown));
            answer = textOf(thrown);
        }
        EXPECT_EQ(answer, "ArgumentError: Error #2004");
        // The second way in, without a snapshot: here the error is raised to the caller, who still
        // owns the value passed in.
        if (c.madeAtOnce) {
            Amf3Value value;
            const RaisedError error = raised([&] { toAmf3Value(toplevel, c.value, value); });
            EXPECT_TRUE(error.raised);
            EXPECT_NE(error.text.find("Error #2004"), std::string::npos) << error.text;
            // A failed conversion must not leave a half-made object in the caller's value.
            EXPECT_EQ(value.type, kAmf3Empty) << "the value stays empty";
            value.destroy();
        }
    }

    // With an alias it goes as the alias, without members.
    toplevel->classAliases()->registerAlias(name("vyr.Written"), razuvez::atomObject(writtenClass),
                                            toplevel->runningDomainEnv());
    // The same instance that failed above now succeeds, so the alias alone decides.
    ScriptValueSnapshot snapshot;
    Atom thrown = razuvez::undefinedAtom;
    ASSERT_TRUE(snapshot.take(toplevel, written, thrown)) << textOf(thrown);
    EXPECT_EQ(telemetry_test::valueText(snapshot.value()), "vyr.Written{}");
}

} // namespace
} // namespace coreplayer
