// Flow signatures and their bytes, the byte-buffer codec, and the barriers
// of Flow Sync messages.

#include <gtest/gtest.h>

#include "player/net/rtmfp/ByteBufferCodec.h"
#include "player/net/rtmfp/FlowSignature.h"
#include "player/net/rtmfp/FlowSignatureCodec.h"
#include "player/net/rtmfp/FlowSyncTable.h"
#include "player/net/rtmfp/SyncedFlow.h"
#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/ClibHooks.h"
#include "tests/player/net/rtmfp/base/CryptoTestBytes.h"
#include "tests/vm/gc/HeapFixture.h"

namespace coreplayer::rtmfp {
namespace {

// Returns no bytes both when the codec refuses and when the encoding is empty, so a test that must
// tell the two apart calls encode itself. The codec's buffer belongs to the caller and is freed
// once copied.
Bytes encoded(SignatureCodec& codec, const RefObject* signature)
{
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (!codec.encode(signature, &bytes, &length))
        return {};
    Bytes copy = bytes ? Bytes(bytes, bytes + length) : Bytes{};
    clibFree(bytes);
    return copy;
}

// Null means the codec refused the bytes. Otherwise the caller holds a reference and gives it back
// through the codec's release.
FlowSignature* decoded(FlowSignatureCodec& codec, const Bytes& bytes)
{
    RefObject* signature = nullptr;
    return codec.decode(bytes.data(), uint32_t(bytes.size()), &signature) ? static_cast<FlowSignature*>(signature)
                                                                          : nullptr;
}

// Stands in for a real flow and keeps the modes it is set to in order, so a test can see a hold
// that was lifted again before it could look.
class RecordingFlow : public SyncedFlow {
public:
    explicit RecordingFlow(int32_t mode) : mode(mode) {}
    int32_t deliveryMode() const override { return mode; }
    bool setDeliveryMode(int32_t next) override
    {
        modes.push_back(next);
        mode = next;
        return true;
    }
    int32_t mode;
    std::vector<int32_t> modes;
};

class FlowSignatureTest : public TVgc::HeapFixture {};

TEST_F(FlowSignatureTest, SignaturesEncodeToTheirBytes)
{
    FlowSignatureCodec codec;
    FlowSignature* withFlag = FlowSignature::makeConnectionSignature(1);
    // The flags byte 0x04 says that a stream id follows, here 5. The flag of the connection
    // signature above is the lowest bit, 0x01, with nothing after it.
    FlowSignature* stream = FlowSignature::makeStreamSignature(0, 5);
    FlowSignature* control = FlowSignature::makeEmptySignature();
    control->setKind(FlowSignature::kGroupControl);
    // 128 needs two bytes at seven bits each: 0x81 has its top bit set to say that more follows
    // and carries 1, then 0x00 carries 0, and 1 * 128 + 0 = 128.
    FlowSignature* reference = FlowSignature::makeGroupReference(128);
    FlowSignature* empty = FlowSignature::makeEmptySignature();
    EXPECT_EQ(encoded(codec, withFlag), (Bytes{'T', 'C', 0x01}));
    EXPECT_EQ(encoded(codec, stream), (Bytes{'T', 'C', 0x04, 0x05}));
    EXPECT_EQ(encoded(codec, control), (Bytes{'G', 'C'}));
    EXPECT_EQ(encoded(codec, reference), (Bytes{'G', 'R', 0x81, 0x00}));
    EXPECT_EQ(encoded(codec, empty), Bytes{});
    EXPECT_EQ(encoded(codec, nullptr), Bytes{});
    for (FlowSignature* signature : {withFlag, stream, control, reference, empty})
        codec.release(signature);
}

TEST_F(FlowSignatureTest, BytesDecodeToSignaturesOrAreRefused)
{
    FlowSignatureCodec codec;
    struct Case {
        const char* what;
        Bytes bytes;
        bool groups;
        // A kind of -1 stands for a group reference, which has a number instead of a stream id.
        int32_t kind;  // 0: refused
        bool hasId;
        // The stream id, or the group's number for a reference; 0 where there is neither.
        uint64_t value;
        int32_t flag;
    } cases[] = {
        {"a stream id", {'T', 'C', 0x04, 0x05}, false, 1, true, 5, 0},
        {"no stream id", {'T', 'C', 0x00}, false, 1, false, 0, 0},
        {"the flag and bytes after", {'T', 'C', 0x01, 0x99}, false, 1, false, 0, 1},
        {"a stream id promised, none there", {'T', 'C', 0x04}, false, 0, false, 0, 0},
        {"no flags byte", {'T', 'C'}, false, 0, false, 0, 0},
        {"group control, groups off", {'G', 'C'}, false, 0, false, 0, 0},
        {"group control", {'G', 'C'}, true, 2, false, 0, 0},
        {"data forward", {'F', 'C'}, true, 3, false, 0, 0},
        {"data back", {'F', 'D'}, true, 4, false, 0, 0},
        {"data back, groups off", {'F', 'D'}, false, 0, false, 0, 0},
        {"a group reference, groups off", {'G', 'R', 0x81, 0x00}, false, -1, false, 128, 0},
        {"a group reference cut short", {'G', 'R', 0x81}, true, 0, false, 0, 0},
        {"one byte", {'T'}, true, 0, false, 0, 0},
        {"an unknown tag", {'X', 'Y', 0}, true, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The switch governs the control and data tags GC, FC and FD. A GR reference decodes with
        // groups off too, as its row expects.
        codec.groupsEnabled = c.groups;
        FlowSignature* signature = decoded(codec, c.bytes);
        if (c.kind == 0) {
            EXPECT_EQ(signature, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(signature, nullptr) << c.what;
        EXPECT_EQ(signature->kind(), c.kind) << c.what;
        // Starts at 0 because streamId may find nothing to write, and the value is compared below
        // in that case as well.
        uint64_t id = 0;
        EXPECT_EQ(signature->streamId(&id), c.hasId) << c.what;
        uint64_t number = 0;
        EXPECT_EQ(codec.groupReference(signature, &number), c.kind == -1) << c.what;
        EXPECT_EQ(c.kind == -1 ? number : id, c.value) << c.what;
        EXPECT_EQ(signature->flag(), c.flag) << c.what;
        codec.release(signature);
    }
}

TEST_F(FlowSignatureTest, AKindIsSetOnceAndNeverToAStreamFlows)
{
    FlowSignature* signature = FlowSignature::makeEmptySignature();
    // A stream kind is refused even while no kind is set, and the refusal leaves the signature
    // open for the group kind that follows.
    EXPECT_FALSE(signature->setKind(FlowSignature::kStream));
    EXPECT_TRUE(signature->setKind(FlowSignature::kGroupDataForward));
    // The first kind stays: a second call is refused and changes nothing.
    EXPECT_FALSE(signature->setKind(FlowSignature::kGroupDataBack));
    EXPECT_EQ(signature->kind(), FlowSignature::kGroupDataForward);
    signature->release();
}

TEST_F(FlowSignatureTest, TheByteBufferCodecKeepsBytesAsTheyAre)
{
    ByteBufferCodec codec;
    RefObject* signature = nullptr;
    // The zero in the middle would cut the bytes short if the codec went by a terminator instead
    // of the length.
    const Bytes bytes = {'a', 0, 'b'};
    ASSERT_TRUE(codec.decode(bytes.data(), 3, &signature));
    EXPECT_EQ(encoded(codec, signature), bytes);
    codec.release(signature);
    ByteBuffer empty;
    // Both outputs start with values that are neither null nor 0, so the checks show that encoding
    // an empty buffer writes them.
    uint8_t* out = reinterpret_cast<uint8_t*>(1);
    uint32_t length = 9;
    ASSERT_TRUE(codec.encode(&empty, &out, &length));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(codec.encode(nullptr, &out, &length));
    uint64_t number = 0;
    // Plain bytes have no form for group references, so the codec can neither read one nor make
    // one.
    EXPECT_FALSE(codec.groupReference(&empty, &number));
    EXPECT_FALSE(codec.makeGroupReference(1, &signature));
}

TEST_F(FlowSignatureTest, BarriersHoldFlowsUntilTheLastArrives)
{
    auto* table = new FlowSyncTable;
    RecordingFlow* flows[4] = {new RecordingFlow(0), new RecordingFlow(0), new RecordingFlow(0), new RecordingFlow(0)};
    // The arguments are the barrier's id and the number of flows it waits for: 7 and 3.
    EXPECT_TRUE(table->syncFlow(flows[0], 7, 3));
    EXPECT_TRUE(table->syncFlow(flows[1], 7, 3));
    EXPECT_EQ(flows[0]->mode, SyncedFlow::kHold);
    EXPECT_EQ(flows[1]->mode, SyncedFlow::kHold);
    // One reference is the test's and one the table's, which keeps a held flow alive until its
    // barrier opens.
    EXPECT_EQ(flows[0]->refCount(), 2);
    EXPECT_TRUE(table->syncFlow(flows[2], 7, 3));
    for (int i = 0; i < 3; ++i) {
        // The record shows the hold (2) and then the mode the flow had before (0). The table's
        // reference goes with it, so the count is back to 1.
        EXPECT_EQ(flows[i]->modes, (std::vector<int32_t>{2, 0})) << i;
        EXPECT_EQ(flows[i]->refCount(), 1) << i;
    }
    EXPECT_EQ(table->barrierCount(), 0);
    // A fourth flow with the same id starts a new barrier.
    EXPECT_TRUE(table->syncFlow(flows[3], 7, 3));
    EXPECT_EQ(table->barrierCount(), 1);
    EXPECT_EQ(flows[3]->mode, SyncedFlow::kHold);

    // A barrier of one releases at once.
    RecordingFlow* single = new RecordingFlow(0);
    EXPECT_TRUE(table->syncFlow(single, 8, 1));
    // Even a barrier that is complete with its first flow sets the hold and then lifts it, so both
    // changes appear.
    EXPECT_EQ(single->modes, (std::vector<int32_t>{2, 0}));
    // A flow already delivering as messages complete is counted, not held.
    RecordingFlow* eager = new RecordingFlow(1);
    EXPECT_TRUE(table->syncFlow(eager, 9, 2));
    EXPECT_TRUE(eager->modes.empty());
    // Only flows whose barriers have opened are released here. The fourth flow still waits in the
    // table and is looked at once more after the table is gone.
    for (RecordingFlow* flow : {flows[0], flows[1], flows[2], single})
        flow->release();
    table->release();
    // The table going gave the held flow its mode back.
    EXPECT_EQ(flows[3]->mode, SyncedFlow::kInOrder);
    flows[3]->release();
    eager->release();
}

} // namespace
} // namespace coreplayer::rtmfp
