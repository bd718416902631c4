// The debugger's reads of the older engine's clips: the focus object's
// properties it mirrors and changes, and a clip's variables, children,
// properties and parent, over a small display list of named clips.

#include "DebuggerSessionFixture.h"

#include <list>
#include <map>

#include "player/core/debugger/LegacyDebuggerAnnouncer.h"
#include "player/core/debugger/LegacyDebuggerQueries.h"
#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/display/DisplayList.h"
#include "player/swf/TagTestSupport.h"

namespace coreplayer::debugger_test {
namespace {

// _level0 holds "a" at (10, 20), which holds "b", and "c".
constexpr const char* kMovie = "movie version 7\n"
                               "sprite 2\n  frame\nend\n"
                               "sprite 3\n  place 2 depth 1 name \"b\"\n  frame\n  frame\nend\n"
                               "place 3 depth 1 name \"a\" matrix translate 10px 20px\n"
                               "place 2 depth 2 name \"c\"\nframe\n";

// One variable record as the debugger reads it; numbers and texts keep
// their text, objects and clips their id.
struct OlderRecord {
    uint64_t parent = 0;
    std::string name;
    uint16_t type = 0;
    uint32_t flags = 0;
    std::string text;
    uint64_t id = 0;
};

std::vector<OlderRecord> olderRecordsOf(const Bytes& payload)
{
    PayloadFields fields(payload);
    std::vector<OlderRecord> records;
    while (!fields.done()) {
        OlderRecord record;
        record.parent = fields.u64();
        record.name = fields.text();
        record.type = fields.u16();
        record.flags = fields.u32();
        switch (record.type) {
        case 0:
        case 2:
            record.text = fields.text();
            break;
        case 1:
            record.text = fields.u8() ? "true" : "false";
            break;
        case 3:
            record.id = fields.u64();
            fields.u32();
            fields.u32();
            record.text = fields.text();
            break;
        case 4:
            record.id = fields.u64();
            fields.u32();
            fields.u32();
            record.text = fields.text();
            break;
        default:
            break;
        }
        records.push_back(record);
    }
    return records;
}

const OlderRecord* recordNamed(const std::vector<OlderRecord>& records, const std::string& name)
{
    for (const OlderRecord& record : records)
        if (record.name == name)
            return &record;
    return nullptr;
}

class LegacyDebuggerQueriesTest : public test::TagFixture, public DebuggerSessionRig {
protected:
    void SetUp() override
    {
        test::TagFixture::SetUp();
        setUpRig();
        openAndAnswer();
        announcer.emplace(*player, *session);
        queries.emplace(*player, *announcer);
        announcer->hook();
        session->setOlderEngineHandler(&*queries);
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        nextLevel = 0;
        root = startOn(list, kMovie, false);
        list->setRootMovie(root);
        player->setMovies(&root->scriptSide());
        clipA = holdClip(root->displayNode()->firstChild());
        clipB = holdClip(root->displayNode()->firstChild()->firstChild());
    }

    void TearDown() override
    {
        for (ScriptAtom& slot : held)
            slot.clear();
        held.clear();
        // The clips outlive the hook: the movie holds them to the end.
        session->setOlderEngineHandler(nullptr);
        queries.reset();
        announcer.reset();
        tearDownRig();
        test::TagFixture::TearDown();
    }

    ScriptObject* holdClip(SObject* node)
    {
        ScriptObject* object = ScriptClipObject::forThread(*player, *node->thread());
        held.emplace_back(ScriptAtom::undefined());
        held.back().setObject(object);
        return object;
    }

    static uint64_t idOf(const ScriptObject* object) { return LegacyDebuggerAnnouncer::idOf(object->debugId()); }

    // What the debugger heard after sending the request, served until
    // `count` frames came, then until a short quiet.
    std::vector<Frame> sendAndHear(uint32_t type, const Bytes& payload, size_t count)
    {
        client.send(type, payload);
        std::vector<Frame> frames;
        serveUntil([&] {
            while (std::optional<Frame> frame = client.next(1))
                frames.push_back(*frame);
            return frames.size() >= count;
        });
        for (int round = 0; round < 5; ++round) {
            session->poll();
            while (std::optional<Frame> frame = client.next(20))
                frames.push_back(*frame);
        }
        return frames;
    }

    // The frames of one type; the root clip's "$version" is announced when
    // its object is first made.
    static std::vector<Frame> ofType(const std::vector<Frame>& frames, uint32_t type)
    {
        std::vector<Frame> kept;
        for (const Frame& frame : frames)
            if (frame.type == type)
                kept.push_back(frame);
        return kept;
    }

    // The focus reports among the frames: property index → value text.
    static std::map<uint16_t, std::string> focusReports(const std::vector<Frame>& frames, uint64_t id)
    {
        std::map<uint16_t, std::string> reports;
        for (const Frame& frame : frames) {
            EXPECT_EQ(frame.type, 1u);
            PayloadFields fields(frame.payload);
            EXPECT_EQ(fields.u64(), id);
            const uint16_t index = fields.u16();
            reports[index] = fields.text();
        }
        return reports;
    }

    std::optional<LegacyDebuggerAnnouncer> announcer;
    std::optional<LegacyDebuggerQueries> queries;
    std::list<ScriptAtom> held;
    DisplayList* list = nullptr;
    ScriptPlayer* root = nullptr;
    ScriptObject* clipA = nullptr;
    ScriptObject* clipB = nullptr;
};

// All 22 properties on the first 14, nothing while nothing changes, and
// all 22 again on a second 14 with the same id, its last values reset.
// _focusrect (17) reads the stage's default, on.
TEST_F(LegacyDebuggerQueriesTest, SetFocusReportsEveryPropertyAndAgainOnASecondSetFocus)
{
    const Bytes request = Payload().u64(idOf(clipA)).bytes();
    std::map<uint16_t, std::string> reports = focusReports(sendAndHear(14, request, 22), idOf(clipA));
    ASSERT_EQ(reports.size(), 22u);
    const std::map<uint16_t, std::string> expected = {
        {0, "10"},    {1, "20"},       {2, "100"}, {3, "100"}, {4, "1"},       {5, "2"},  {6, "100"},
        {7, "true"},  {11, "/a"},      {12, "2"},  {13, "a"},  {14, ""},       {16, "0"}, {17, "true"},
        {18, "5"},    {19, "MEDIUM"},
    };
    for (const auto& [index, text] : expected)
        EXPECT_EQ(reports[index], text) << "property " << index;

    EXPECT_TRUE(sendAndHear(23, {}, 0).empty()) << "no property changed";
    reports = focusReports(sendAndHear(14, request, 22), idOf(clipA));
    EXPECT_EQ(reports.size(), 22u);
}

// Message 12 changes the focus object, whatever object its id names, and
// the changed property is reported; an id the player never announced
// focuses nothing.
TEST_F(LegacyDebuggerQueriesTest, SetPropertyChangesTheFocusObjectWhateverIdItNames)
{
    sendAndHear(14, Payload().u64(idOf(clipA)).bytes(), 22);
    const std::vector<Frame> frames =
        sendAndHear(12, Payload().u64(idOf(clipB)).u16(0).text("number").text("35").bytes(), 1);
    const std::map<uint16_t, std::string> reports = focusReports(frames, idOf(clipA));
    ASSERT_TRUE(reports.count(0));
    EXPECT_EQ(reports.at(0), "35");
    EXPECT_EQ(player->getNumericProperty(root->displayNode()->firstChild(), CorePlayer::kPropertyX), 35);
    EXPECT_EQ(player->getNumericProperty(root->displayNode()->firstChild()->firstChild(), CorePlayer::kPropertyX), 0)
        << "the clip the id names is left alone";

    const std::vector<Frame> quality = sendAndHear(12, Payload().u64(0).u16(19).text("string").text("low").bytes(), 1);
    EXPECT_EQ(focusReports(quality, idOf(clipA)).at(19), "LOW");

    EXPECT_TRUE(sendAndHear(14, Payload().u64(0x1234).bytes(), 0).empty());
    EXPECT_TRUE(sendAndHear(12, Payload().u64(0).u16(0).text("number").text("1").bytes(), 0).empty());
}

// 25 with flags 2 on a clip: the clip's own record, its variables, its
// named child clips, its 22 properties as "_" and the property's name, and
// "_parent".
TEST_F(LegacyDebuggerQueriesTest, GetVariableWithMembersListsAClipsVariablesChildrenPropertiesAndParent)
{
    clipA->setVariable(player->internAtom("count"), ScriptAtom::fromInt(7), 0);
    clipA->setVariable(player->internAtom("label"), ScriptAtom::fromUtf8(*player, "seven", 7), ScriptVariable::kDontEnum);
    const std::vector<Frame> frames = ofType(sendAndHear(25, Payload().u64(idOf(clipA)).text("").u32(2).bytes(), 1), 30);
    ASSERT_EQ(frames.size(), 1u);
    const std::vector<OlderRecord> records = olderRecordsOf(frames[0].payload);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].parent, idOf(clipA));
    EXPECT_EQ(records[0].type, 4u);
    EXPECT_EQ(records[0].id, idOf(clipA));

    struct Expected {
        const char* name;
        uint16_t type;
        uint32_t flags;
        const char* text;
    };
    const Expected expected[] = {
        {"count", 0, 0, "7"},       {"label", 2, ScriptVariable::kDontEnum, "seven"},
        {"b", 4, 0, nullptr},       {"__x", 0, 0, "10"},
        {"__y", 0, 0, "20"},        {"__visible", 1, 0, "true"},
        {"__target", 2, 0, "/a"},   {"__name", 2, 0, "a"},
        {"__currentframe", 0, 0, "1"}, {"__ymouse", 0, 0, nullptr},
        {"_parent", 4, 0, nullptr},
    };
    for (const Expected& want : expected) {
        SCOPED_TRACE(want.name);
        const OlderRecord* record = recordNamed(records, want.name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->parent, idOf(clipA));
        EXPECT_EQ(record->type, want.type);
        EXPECT_EQ(record->flags, want.flags);
        if (want.text)
            EXPECT_EQ(record->text, want.text);
    }
    EXPECT_EQ(recordNamed(records, "b")->id, idOf(clipB));
    EXPECT_EQ(recordNamed(records, "_parent")->id, idOf(ScriptClipObject::forThread(*player, *root)));
    EXPECT_EQ(records.size(), 1u + 2u + 1u + 22u + 1u);

    // A named variable alone, without members.
    const std::vector<Frame> one = ofType(sendAndHear(25, Payload().u64(idOf(clipA)).text("count").u32(0).bytes(), 1), 30);
    ASSERT_EQ(one.size(), 1u);
    const std::vector<OlderRecord> single = olderRecordsOf(one[0].payload);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].name, "count");
    EXPECT_EQ(single[0].text, "7");
}

// A plain object's members carry their own flags; a missing name answers
// with no record.
TEST_F(LegacyDebuggerQueriesTest, GetVariableOnAnObjectListsItsVariablesAndAMissingNameNone)
{
    ScriptObject* object = ScriptObject::create(*player, 0);
    held.emplace_back(ScriptAtom::undefined());
    held.back().setObject(object);
    object->setVariable(player->internAtom("shown"), ScriptAtom::fromBool(false), ScriptVariable::kReadOnly);
    object->setVariable(player->internAtom("nothing"), ScriptAtom::null(), 0);
    clipA->setVariable(player->internAtom("friend"), ScriptAtom::fromObject(object), 0);

    const std::vector<Frame> frames = sendAndHear(25, Payload().u64(idOf(clipA)).text("friend").bytes(), 1);
    ASSERT_EQ(frames.size(), 1u);
    const std::vector<OlderRecord> records = olderRecordsOf(frames[0].payload);
    ASSERT_EQ(records.size(), 3u) << "flags absent read as 2: the object and its two variables";
    EXPECT_EQ(records[0].type, 3u);
    EXPECT_EQ(records[0].id, idOf(object));
    EXPECT_EQ(records[0].text, "Object");
    EXPECT_EQ(records[1].parent, idOf(object));
    EXPECT_EQ(records[1].name, "shown");
    EXPECT_EQ(records[1].flags, uint32_t(ScriptVariable::kReadOnly));
    EXPECT_EQ(records[1].text, "false");
    EXPECT_EQ(records[2].name, "nothing");
    EXPECT_EQ(records[2].type, 5u);

    const std::vector<Frame> missing = sendAndHear(25, Payload().u64(idOf(object)).text("absent").u32(2).bytes(), 1);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].type, 30u);
    EXPECT_TRUE(missing[0].payload.empty());
}

// A clip's object, once made, goes to an unsquelched debugger as an object
// (3) and with its target path (13).
TEST_F(LegacyDebuggerQueriesTest, AClipsObjectIsAnnouncedWithItsTargetPath)
{
    SObject* c = root->displayNode()->firstChild()->nextSibling();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(ofType(sendAndHear(24, Payload().u32(0).bytes(), 1), 29).size(), 1u);
    ScriptObject* object = holdClip(c);
    const std::vector<Frame> frames = sendAndHear(23, {}, 2);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].type, 3u);
    EXPECT_EQ(frames[0].payload, Payload().u64(idOf(object)).bytes());
    EXPECT_EQ(frames[1].type, 13u);
    EXPECT_EQ(frames[1].payload, Payload().u64(idOf(object)).text("_level0.c").bytes());
}

} // namespace
} // namespace coreplayer::debugger_test
