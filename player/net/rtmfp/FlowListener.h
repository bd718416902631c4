#pragma once

// Where the library reports what happens to flows and to start-up chunks
// nobody here claims: a far end opened a flow, a message arrived, a flow
// ended or failed, a send flow can take data again, a hello named another
// endpoint, an answer came for a tag no session uses, a flow's far address
// moved. Every body does nothing unless it says otherwise.

#include <sys/socket.h>

#include <cstdint>

#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

class Flow;
class SocketAddress;

class FlowListener : public RefObject {
public:
    ~FlowListener() override;

    // The listener reads the flow's signature and accepts or refuses it
    // during the call.
    virtual void onIncomingFlow(Flow* flow) {}
    virtual void onMessage(Flow* flow, uintptr_t userContext, const uint8_t* bytes, uint32_t length,
                           uint64_t firstSequence, uint32_t fragmentCount)
    {
    }
    virtual void onFlowFinished(Flow* flow, uintptr_t userContext, bool abnormal) {}
    // Whether the listener wants the next such call.
    virtual bool onWritable(Flow* flow, uintptr_t userContext) { return false; }
    virtual void onFlowException(Flow* flow, uintptr_t userContext, uint64_t code) {}
    // An initiator hello for a discriminator that is not this end's; the
    // interface is -1 for every interface.
    virtual void helloForOtherEndpoint(const uint8_t* discriminator, uint32_t discriminatorLength, const uint8_t* tag,
                                       uint32_t tagLength, const SocketAddress& farAddress, int32_t interfaceHandle)
    {
    }
    virtual void unknownTag(const uint8_t* tag, uint32_t tagLength, const SocketAddress& farAddress) {}
    virtual void onRecvFlowAddressChanged(Flow* flow, uintptr_t userContext) {}
    virtual void onSendFlowAddressChanged(Flow* flow, uintptr_t userContext) {}
};

} // namespace coreplayer::rtmfp
