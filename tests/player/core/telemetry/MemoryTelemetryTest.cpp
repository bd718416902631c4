// The memory telemetry of a VM core, read back by the peer: method ids
// and their names, stack ids and the stacks behind them, creations sent in
// batches with their sizes and types, frees at once, the raw-allocation
// threshold, the store of stacks capped, the addresses' exact bytes, and
// the collector's two observers when the call-stack sampler is there too.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "player/core/player/TelemetrySettings.h"
#include "player/core/telemetry/TelemetryNestedRecords.h"
#include "player/core/telemetry/MemoryTelemetrySampler.h"
#include "player/core/telemetry/PlayerTelemetry.h"
#include "player/core/telemetry/Telemetry.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "tests/player/core/telemetry/KeptTelemetrySocket.h"
#include "tests/player/core/telemetry/KeptTransport.h"
#include "tests/player/core/telemetry/TelemetryStreamText.h"
#include "vm/core/Sampler.h"
#include "vm/gc/GC.h"
#include "vm/gc/MemoryObserver.h"

namespace coreplayer {
namespace {

// A sampler whose script call stack the test sets: method k is named "m<k>".
class StackedSampler : public MemoryTelemetrySampler {
public:
    using MemoryTelemetrySampler::MemoryTelemetrySampler;
    // Set before a call that captures the stack. Element 0 is the innermost frame, and the numbers
    // may repeat, as in recursion. Left empty, the object is created with no script running and
    // its record has stackid 0.
    std::vector<int> frames;

protected:
    // Fills no more than capacity entries but answers capacity + 1 for a deeper stack, so the
    // caller can tell a cut stack from one that just fits. With room for 128, 128 frames answer
    // 128 and 130 frames answer 129.
    int32_t captureStack(razuvez::MethodInfo** methods, int32_t capacity) override
    {
        const int32_t count = int32_t(frames.size());
        // The pointers are only tokens and must not be dereferenced. Shifting by 4 keeps them
        // distinct and shaped like aligned addresses: method 3 becomes 0x30, and methodName shifts
        // it back.
        for (int32_t i = 0; i < std::min(count, capacity); ++i)
            methods[i] = reinterpret_cast<razuvez::MethodInfo*>(uintptr_t(frames[size_t(i)]) << 4);
        return count > capacity ? capacity + 1 : count;
    }
    // Undoes the shift of captureStack, so 0x30 gives "m3". It has to be overridden along with
    // captureStack, because no real method stands behind these pointers.
    std::string methodName(razuvez::MethodInfo* method) override
    {
        return "m" + std::to_string(reinterpret_cast<uintptr_t>(method) >> 4);
    }
};

// Each test makes its sampler with make(), feeds it objects, and reads what went out with
// records(). The session writes into a kept transport instead of a socket, so both raw bytes and
// decoded text can be checked.
class MemoryTelemetryTest : public PlayerVmCoreFixture {
protected:
    // The last call drops what the session writes on starting, so the first records() of a test
    // holds only what the test itself caused.
    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        session.start();
        records();
    }
    // The sampler was built on the core and watches its collector, so it has to go before the base
    // fixture takes these down.
    void TearDown() override
    {
        sampler.reset();
        PlayerVmCoreFixture::TearDown();
    }

    // Starts object tracking only; raw allocations need startAllocationTracing as well. The
    // reference is good until the sampler is reset or make is called again.
    StackedSampler& make(size_t stackStoreBytes = MemoryTelemetrySampler::kDefaultStackStoreBytes)
    {
        sampler = std::make_unique<StackedSampler>(core, stackStoreBytes);
        sampler->startObjectTracking(&session);
        return *sampler;
    }

    // Flushes the session and gives each record once: a second call without new writing returns an
    // empty list. One decoder reads the whole stream piece by piece, so calls must not skip bytes.
    std::vector<std::string> records()
    {
        session.flush();
        // Only the bytes behind the mark are decoded; the mark then moves to the end of what was
        // sent.
        std::vector<uint8_t> fresh(transport.sent.begin() + long(seen), transport.sent.end());
        seen = transport.sent.size();
        std::vector<std::string> written = text.read(fresh);
        // The session's own figures are not the memory telemetry's.
        std::erase_if(written, [](const std::string& record) { return record.find(".tlm.") != std::string::npos; });
        return written;
    }
    // The records of one name (every record for the empty name), without their times.
    static std::vector<std::string> named(const std::vector<std::string>& written, const std::string& name)
    {
        std::vector<std::string> found;
        for (const std::string& record : written) {
            // The closing quote is part of the match, so ".memory.stackIdMap" does not also find
            // ".memory.stackIdMap.overflow".
            if (!name.empty() && record.find("name=\"" + name + "\"") == std::string::npos)
                continue;
            std::string kept = record;
            // Times differ from run to run and would spoil whole-record comparisons. The field is
            // cut together with the comma behind it, so "time=12,size=48" leaves "size=48"; this
            // counts on another field following the time.
            const size_t time = kept.find("time=");
            if (time != std::string::npos)
                kept.erase(time, kept.find(',', time) + 1 - time);
            found.push_back(kept);
        }
        return found;
    }
    // A string-sized collector block standing for a string.
    void* block(size_t size = 48) { return gc->allocate(size, 0); }
    // Gives an address as the decoder prints it. The eight bytes are reinterpreted as a double,
    // not converted to one, and 17 significant digits keep any two addresses apart; the final d
    // marks a double in the text.
    static std::string id(const void* pointer)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.17gd", std::bit_cast<double>(uint64_t(reinterpret_cast<uintptr_t>(pointer))));
        return text;
    }

    // Declared before the session, which is built on it and must be destroyed first.
    telemetry_test::KeptTransport transport;
    Telemetry session{transport};
    telemetry_test::StreamText text;
    // How many bytes of transport.sent records() has already decoded.
    size_t seen = 0;
    // Empty until make() is called, and reset early by tests that check what the collector does
    // without it.
    std::unique_ptr<StackedSampler> sampler;
};

TEST_F(MemoryTelemetryTest, AnAddressTravelsAsTheDoubleMarkerAndItsOwnEightBytes)
{
    MemoryDeallocationRecord record(7, AddressId{0x0000000100A2B3C8ull});
    session.sendValue(".memory.deleteObject", &record);
    session.flush();
    // 5 is the AMF3 marker of a double, and the address follows with its highest byte first:
    // 0x0000000100A2B3C8 becomes 00 00 00 01 00 A2 B3 C8. Raw bytes are searched because decoded
    // text would not show their order.
    const std::vector<uint8_t> expected = {5, 0x00, 0x00, 0x00, 0x01, 0x00, 0xA2, 0xB3, 0xC8};
    EXPECT_NE(std::search(transport.sent.begin(), transport.sent.end(), expected.begin(), expected.end()),
              transport.sent.end());
}

TEST_F(MemoryTelemetryTest, MethodsShareIdsAndEachNameIsSentOnceAfterTheFirstRecordWithIt)
{
    StackedSampler& memory = make();
    memory.frames = {2, 1};
    void* first = block();
    memory.objectCreated(first, TVgc::kStringTypeWord);
    // The outer method 1 is shared with the first stack, the inner one is new: a second stack id
    // is due, but only one more method id.
    memory.frames = {3, 1};
    void* second = block();
    memory.objectCreated(second, TVgc::kStringTypeWord);
    memory.flushEvents();
    const std::vector<std::string> written = named(records(), "");
    // Both creations come first, then the names, then the stacks, all from one flush. The checks
    // below rely on that order.
    ASSERT_EQ(written.size(), 4u);
    EXPECT_NE(written[0].find(".memory.objectAllocation{id=" + id(first) + ",size=48,stackid=1,type=\"[class String]\"}"),
              std::string::npos)
        << written[0];
    EXPECT_NE(written[1].find("stackid=2"), std::string::npos) << written[1];
    // m2 and m1 take 1 and 2, m3 takes 3; the names go in that order.
    EXPECT_EQ(written[2], ".value{name=\".sampler.methodNameMap\",value=bytes[9]}");
    // Each stack is written as its depth followed by its method ids. {2,1} becomes 2,1,2 and {3,1}
    // becomes 2,3,2, where the last 2 in both is the id of m1.
    EXPECT_EQ(written[3], ".value{name=\".memory.stackIdMap\",value=uints[2,1,2,2,3,2]}");
    // A stack not seen before, but made of known methods: it needs a stack id and no name.
    memory.frames = {1, 3};
    memory.objectCreated(block(), TVgc::kStringTypeWord);
    memory.flushEvents();
    EXPECT_EQ(named(records(), ".sampler.methodNameMap").size(), 0u) << "no new names";
}

TEST_F(MemoryTelemetryTest, ANameMapMadeWhileTheSessionIsDownIsDropped)
{
    StackedSampler& memory = make();
    memory.frames = {5};
    // Asking for an id is enough to queue the method's name; no object has to be created.
    memory.methodId(reinterpret_cast<razuvez::MethodInfo*>(uintptr_t(5) << 4));
    // The stop comes between queueing the name and sending the map, so the map finds no running
    // session. The pending bytes must then be gone rather than kept for a later session.
    session.stop();
    memory.sendMethodNameMap();
    EXPECT_EQ(memory.pendingNameBytes(), 0u);
}

TEST_F(MemoryTelemetryTest, CallDepthCountsTo128AndAnswers129Beyond)
{
    StackedSampler& memory = make();
    for (const auto& [frames, depth] : {std::pair{0, 0}, {3, 3}, {128, 128}, {130, 129}}) {
        // Every frame is the same method, which shows that the depth counts frames and not
        // distinct methods.
        memory.frames.assign(size_t(frames), 4);
        EXPECT_EQ(memory.callDepth(), depth) << frames;
    }
}

TEST_F(MemoryTelemetryTest, TheSameStackHasOneIdAndADeepOneEndsInTheMarker)
{
    StackedSampler& memory = make();
    // Deeper than the 128 frames that are kept, and all of one method, so every id in the entry is
    // 1.
    memory.frames.assign(200, 9);
    memory.objectCreated(block(), TVgc::kStringTypeWord);
    memory.objectCreated(block(), TVgc::kStringTypeWord);
    memory.flushEvents();
    const std::vector<std::string> written = records();
    const std::vector<std::string> created = named(written, ".memory.newObject");
    ASSERT_EQ(created.size(), 2u);
    for (const std::string& record : created)
        EXPECT_NE(record.find("stackid=1,"), std::string::npos) << record;
    const std::vector<std::string> maps = named(written, ".memory.stackIdMap");
    ASSERT_EQ(maps.size(), 1u);
    // The entry says 128 frames: 127 ids and, in the last place, 4294967295 to tell that the stack
    // went on. A cut stack thus takes no more room than a full one.
    std::string expected = "uints[128";
    for (int i = 0; i < 127; ++i)
        expected += ",1";
    expected += ",4294967295]";
    EXPECT_NE(maps[0].find(expected), std::string::npos) << maps[0];
    // The first creation stores the stack and the second finds it, which makes one hit.
    EXPECT_EQ(memory.stackHits(), 1u);
}

TEST_F(MemoryTelemetryTest, StacksPastOneBlockOfStoreAreAllSentOnceAndFoundAgain)
{
    // 2400 stacks of 128 frames (129 words each) fill more than one block
    // of 300,000 words: the first block's words go before the second opens.
    constexpr int kStacks = 2400;
    StackedSampler& memory = make();
    memory.frames.assign(128, 1);
    std::vector<std::string> created;
    std::vector<uint32_t> words;
    // Collects creations and stack words as they appear. It runs after each creation because a
    // full block is written in the middle of the loop, before any flushEvents.
    const auto take = [&] {
        for (const std::string& record : records()) {
            if (record.find("name=\".memory.newObject\"") != std::string::npos)
                created.push_back(record);
            const size_t at = record.find("value=uints[");
            if (record.find("name=\".memory.stackIdMap\"") == std::string::npos || at == std::string::npos)
                continue;
            // 12 is the length of "value=uints[", so reading starts at the first number. Each pass
            // takes a number and skips the character behind it; after the closing bracket no
            // number follows and the loop ends.
            std::istringstream list(record.substr(at + 12));
            for (uint32_t word = 0; list >> word; list.ignore(1))
                words.push_back(word);
        }
    };
    for (int k = 0; k < kStacks; ++k) {
        // Only the innermost frame changes, running from 2 to 2401. It never meets the 1 of the
        // other frames, so every stack is new.
        memory.frames[0] = k + 2;
        memory.objectCreated(block(), TVgc::kStringTypeWord);
        take();
    }
    // The very first stack again, whose words went out with the first block. It must still be
    // found and answer id 1.
    memory.frames[0] = 2;
    memory.objectCreated(block(), TVgc::kStringTypeWord);
    memory.flushEvents();
    take();

    // 2400 entries of 129 words are 309,600 words. The repeated stack adds none, and a lost or
    // doubled entry would change the sum.
    ASSERT_EQ(words.size(), size_t(kStacks) * 129);
    std::set<uint32_t> innermost;
    for (size_t at = 0; at < words.size(); at += 129) {
        ASSERT_EQ(words[at], 128u) << "entry " << at / 129;
        // The word behind the depth is the id of the innermost method, the one frame that differs.
        // As many different ids as stacks means none was sent twice in place of another.
        innermost.insert(words[at + 1]);
    }
    EXPECT_EQ(innermost.size(), size_t(kStacks)) << "each stack once";
    ASSERT_EQ(created.size(), size_t(kStacks) + 1);
    // Ids run on across the two blocks: the 2400th stack has id 2400 although it lies in the
    // second.
    EXPECT_NE(created[kStacks - 1].find("stackid=" + std::to_string(kStacks) + ","), std::string::npos);
    EXPECT_NE(created[kStacks].find("stackid=1,"), std::string::npos) << created[kStacks];
    EXPECT_EQ(memory.storedStacks(), uint64_t(kStacks));
}

TEST_F(MemoryTelemetryTest, AnObjectFreedBeforeTheBatchIsSentWithTheSizeOfItsFreeAfterItsDeletion)
{
    StackedSampler& memory = make();
    void* object = block(64);
    memory.objectCreated(object, TVgc::kStringTypeWord);
    // The creation still waits in the batch here, while the deletion is written at once. The peer
    // therefore sees the deletion first.
    TVgc::GC::freeObject(object);
    const std::vector<std::string> deleted = named(records(), ".memory.deleteObject");
    EXPECT_EQ(deleted, std::vector<std::string>{".value{name=\".memory.deleteObject\",value=.memory.deallocation{id=" +
                                                id(object) + "}}"});
    // The block is gone by now, so its size can no longer be asked of the collector; the 64 has to
    // have been kept when it was freed.
    memory.flushEvents();
    const std::vector<std::string> created = named(records(), ".memory.newObject");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_NE(created[0].find("size=64,"), std::string::npos) << created[0];
    memory.flushEvents();
    EXPECT_TRUE(records().empty()) << "nothing more of it";
}

TEST_F(MemoryTelemetryTest, RawAllocationsAreRecordedFromTheThresholdOn)
{
    StackedSampler& memory = make();
    memory.startAllocationTracing(&session, 1024);
    // Only the addresses of these arrays matter. The sizes told below are made up and much larger
    // than the 16 bytes behind them.
    alignas(16) static uint8_t below[16];
    alignas(16) static uint8_t at[16];
    // One byte under the threshold, then exactly on it: the threshold itself counts as large
    // enough.
    memory.allocated(below, 1023);
    memory.allocated(at, 1024);
    memory.flushEvents();
    // A raw allocation has no script type and gets a fixed type name instead. Its stackid is 0
    // because frames was left empty.
    EXPECT_EQ(named(records(), ".memory.newObject"),
              std::vector<std::string>{".value{name=\".memory.newObject\",value=.memory.objectAllocation{id=" + id(at) +
                                       ",size=1024,stackid=0,type=\"[Internal Object]\"}}"});
    memory.freed(below, 1023);
    memory.freed(at, 1024);
    // Two frees, one deletion: a block whose creation was not recorded gets no deletion either.
    EXPECT_EQ(named(records(), ".memory.deleteObject").size(), 1u);
}

TEST_F(MemoryTelemetryTest, WhatIsMadeWhileTheBatchIsSentIsNotRecorded)
{
    // A small buffer hands the records to the transport while the batch is sent.
    session.setBufferLength(256);
    StackedSampler& memory = make();
    memory.startAllocationTracing(&session, 1024);
    for (int i = 0; i < 8; ++i)
        memory.objectCreated(block(), TVgc::kStringTypeWord);
    // Counts the writes of the transport, not the objects made: only the first write makes any.
    int madeMeanwhile = 0;
    // Runs inside flushEvents, while the sampler is still sending its batch. It creates both a
    // script object and a raw allocation over the threshold, so both ways into the batch are
    // tried.
    transport.onWrite = [&] {
        if (madeMeanwhile++ > 0)
            return;
        memory.objectCreated(block(), TVgc::kStringTypeWord);
        memory.allocated(block(), 4096);
    };
    memory.flushEvents();
    // Cleared before records(), whose flush writes to the transport again.
    transport.onWrite = nullptr;
    ASSERT_GT(madeMeanwhile, 0) << "the transport was written during the batch";
    // Just the eight from before the flush. The second flush then shows that the two made
    // meanwhile were left out, not put off to the next batch.
    EXPECT_EQ(named(records(), ".memory.newObject").size(), 8u);
    memory.flushEvents();
    EXPECT_TRUE(named(records(), ".memory.newObject").empty());
}

TEST_F(MemoryTelemetryTest, NewStacksPastTheStoreHaveTheMarkerAloneAndAreCounted)
{
    // Room for one stack of one frame: its depth and its id.
    StackedSampler& memory = make(8);
    memory.frames = {1};
    memory.objectCreated(block(), TVgc::kStringTypeWord);
    // The store's 8 bytes, two words of four, are taken by the first stack, so this one finds no
    // room.
    memory.frames = {2};
    memory.objectCreated(block(), TVgc::kStringTypeWord);
    memory.frames = {1};
    memory.objectCreated(block(), TVgc::kStringTypeWord);
    memory.flushEvents();
    const std::vector<std::string> written = records();
    const std::vector<std::string> created = named(written, ".memory.newObject");
    ASSERT_EQ(created.size(), 3u);
    EXPECT_NE(created[0].find("stackid=1,"), std::string::npos);
    // In place of an id the record has the same marker that ends a cut stack. It prints with a d
    // because AMF3 integers have only 29 bits and larger numbers travel as doubles.
    EXPECT_NE(created[1].find("stackid=4294967295d,"), std::string::npos) << created[1];
    EXPECT_NE(created[2].find("stackid=1,"), std::string::npos) << "a stored stack keeps its id";
    // Only the stored stack is in the map. The one without room is told by the overflow count
    // alone.
    EXPECT_EQ(named(written, ".memory.stackIdMap"),
              std::vector<std::string>{".value{name=\".memory.stackIdMap\",value=uints[1,1]}"});
    EXPECT_EQ(named(written, ".memory.stackIdMap.overflow"),
              std::vector<std::string>{".value{name=\".memory.stackIdMap.overflow\",value=1}"});
    EXPECT_EQ(memory.stackOverflows(), 1u);
}

TEST_F(MemoryTelemetryTest, TheCollectorTellsTheCallStackSamplerFirstAndTheMemoryTelemetrySecond)
{
    {
        // Made first and destroyed last, at the end of the block, so the memory sampler comes and
        // goes while this one is observing.
        razuvez::Sampler callStacks(core);
        StackedSampler& memory = make();
        // With two observers the collector holds a third object that stands for both; it is
        // neither of them.
        TVgc::MemoryObserver* both = gc->memoryObserver();
        ASSERT_NE(both, nullptr);
        EXPECT_NE(both, static_cast<TVgc::MemoryObserver*>(&callStacks));
        EXPECT_NE(both, static_cast<TVgc::MemoryObserver*>(&memory));
        EXPECT_TRUE(both->samplesCallStack()) << "the call-stack sampler's wish holds";
        void* object = block();
        // Told to the joint observer and not to the sampler, so the record below proves that it
        // passes the creation on.
        both->scriptObjectCreated(object, TVgc::kStringTypeWord);
        memory.flushEvents();
        EXPECT_EQ(named(records(), ".memory.newObject").size(), 1u);
        sampler.reset();
        // Once one of the two leaves, the joint observer is gone too and the collector points
        // straight at the one that remains. The pointer both must not be used from here on.
        EXPECT_EQ(gc->memoryObserver(), static_cast<TVgc::MemoryObserver*>(&callStacks));
    }
    EXPECT_EQ(gc->memoryObserver(), nullptr);
}

TEST_F(MemoryTelemetryTest, AddressesAreSentOnlyOnceTheMainMovieStartsTheAllocationCategories)
{
    TelemetrySettings settings;
    settings.scriptObjectAllocationTraces = true;
    PlayerTelemetry telemetry(*player, session, settings);
    EXPECT_EQ(telemetry.memorySampler(), nullptr) << "not in the default categories";
    // The null stands for a main movie whose tag has no password digest. This call, not the
    // constructor, makes the sampler.
    telemetry.startDetailedMetrics(nullptr);
    ASSERT_NE(telemetry.memorySampler(), nullptr);
    EXPECT_TRUE(telemetry.memorySampler()->tracksObjects());
    // The core is given the same sampler, so both sides speak of one object.
    EXPECT_EQ(core->memorySampler(), telemetry.memorySampler());

    // The same steps with the setting left off and a session of its own, to show that starting the
    // detailed metrics is not enough.
    TelemetrySettings none;
    Telemetry other{transport};
    other.start();
    PlayerTelemetry plain(*player, other, none);
    plain.startDetailedMetrics(nullptr);
    EXPECT_EQ(plain.memorySampler(), nullptr) << "without the setting";
}

TEST_F(MemoryTelemetryTest, ThePlayersAllocationTracesStopAtTheTickAfterItsConnectionIsLost)
{
    // Setting the component factory reads these shared settings and makes the player's telemetry
    // from them. They are put back to the defaults right after, so that no other test finds them.
    TelemetrySettings::companion().host = "peer.example";
    TelemetrySettings::companion().scriptObjectAllocationTraces = true;
    auto* factory = new telemetry_test::KeptSocketFactory;
    player->setComponentFactory(factory);
    TelemetrySettings::companion() = TelemetrySettings();
    PlayerTelemetry* telemetry = player->playerTelemetry();
    ASSERT_NE(telemetry, nullptr);
    ASSERT_NE(factory->socket, nullptr);
    telemetry->startDetailedMetrics(nullptr);
    MemoryTelemetrySampler* memory = telemetry->memorySampler();
    ASSERT_NE(memory, nullptr);
    // One tick with the connection up: tracking has to survive it, or the check after the loss
    // would prove nothing.
    player->doPlay(false);
    EXPECT_TRUE(memory->tracksObjects()) << "while the peer is there";

    // Plays the peer closing the connection. The session is down at once, but the sampler is
    // stopped only by the next tick.
    factory->socket->onClosed();
    ASSERT_FALSE(player->telemetrySession()->connected());
    player->doPlay(false);
    EXPECT_FALSE(memory->tracksObjects());
    EXPECT_FALSE(memory->tracesAllocations());
    // Stopping does not destroy the sampler, so the pointers held by the core and by this test
    // stay good.
    EXPECT_EQ(core->memorySampler(), memory) << "stopped, still the core's";
    // A further tick with the connection still down changes nothing.
    player->doPlay(false);
    EXPECT_FALSE(memory->tracksObjects());
}

TEST_F(MemoryTelemetryTest, ATextureUploadCarriesItsRowsAndItsAddressOnlyWithTheAllocationCategories)
{
    // Four rows of 16 bytes, 64 in all, for a picture 4 wide and 4 high. The array's address also
    // serves as the texture's identity, so no real texture is needed.
    static const uint8_t pixels[16 * 4] = {};
    const void* texture = &pixels[0];
    TelemetrySettings settings;
    settings.gpuCapture = true;
    {
        PlayerTelemetry telemetry(*player, session, settings);
        telemetry.startDetailedMetrics(nullptr);
        // Drops what starting the metrics wrote, leaving only the two calls below to compare.
        records();
        recordCall<RectangleTexture3D_uploadRecord>(&telemetry, ".3d.as.RectangleTexture.Upload",
                                                    RecordedObject{texture}, TelemetryBytes{pixels, sizeof pixels},
                                                    16, 1, 4, 4, false);
        recordCall<RectangleTexture3D_disposeRecord>(&telemetry, ".3d.as.RectangleTexture.dispose",
                                                     RecordedObject{texture}, true);
        // The texture's address is held back as textureId 0 while the allocation traces are off.
        // The pixel bytes are sent all the same.
        EXPECT_EQ(named(records(), ""),
                  (std::vector<std::string>{
                      ".value{name=\".3d.as.RectangleTexture.Upload\",value=RectangleTexture3D_upload{textureId=0,"
                      "srcdata=bytes[64],srcbytesperline=16,srcformat=1,srcw=4,srch=4,inverted=false}}",
                      ".value{name=\".3d.as.RectangleTexture.dispose\",value=RectangleTexture3D_dispose{textureId=0,"
                      "disposedByGC=true}}",
                  }));
    }
    settings.scriptObjectAllocationTraces = true;
    // Made after the block above has ended, so the player has one telemetry at a time.
    PlayerTelemetry tracing(*player, session, settings);
    tracing.startDetailedMetrics(nullptr);
    records();
    recordCall<RectangleTexture3D_disposeRecord>(&tracing, ".3d.as.RectangleTexture.dispose",
                                                 RecordedObject{texture}, false);
    const std::vector<std::string> disposed = named(records(), ".3d.as.RectangleTexture.dispose");
    ASSERT_EQ(disposed.size(), 1u);
    // Only the absence of 0 is checked, because the address differs from run to run.
    EXPECT_EQ(disposed[0].find("textureId=0,"), std::string::npos) << disposed[0];
}

} // namespace
} // namespace coreplayer
