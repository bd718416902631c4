/*
 * Makes flow signatures through factories that set just the fields their kind uses. Whether a
 * stream id is present is kept apart from its value, so id 0 differs from none.
 */
#include "player/net/rtmfp/FlowSignature.h"

namespace coreplayer::rtmfp {

FlowSignature* FlowSignature::makeStreamSignature(int32_t flag, uint64_t streamId)
{
    auto* signature = new FlowSignature;
    signature->m_kind = kStream;
    signature->m_flag = flag;
    signature->m_value = streamId;
    signature->m_hasValue = true;
    return signature;
}

FlowSignature* FlowSignature::makeConnectionSignature(int32_t flag)
{
    auto* signature = new FlowSignature;
    signature->m_kind = kStream;
    signature->m_flag = flag;
    return signature;
}

FlowSignature* FlowSignature::makeGroupReference(uint64_t number)
{
    auto* signature = new FlowSignature;
    // The has-value mark stays unset, so streamId() refuses a group reference; its number is read
    // through value().
    signature->m_kind = kGroupReference;
    signature->m_value = number;
    return signature;
}

bool FlowSignature::streamId(uint64_t* id) const
{
    if (!m_hasValue)
        return false;
    if (id)
        *id = m_value;
    return true;
}

bool FlowSignature::setKind(int32_t kind)
{
    if (m_kind != kNone || kind == kStream)
        return false;
    m_kind = kind;
    return true;
}

} // namespace coreplayer::rtmfp
