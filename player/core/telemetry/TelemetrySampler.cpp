/*
 * Numbers script methods and collects their names for the peer. methodId() gives a new method the
 * next number and appends its name to a pending buffer, which sendMethodNameMap() sends and
 * empties. The peer can pair names with numbers because both grow in the same order.
 */
#include "player/core/telemetry/TelemetrySampler.h"

#include "player/core/telemetry/Telemetry.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"

namespace coreplayer {
namespace {

// The stream overhead of a name map.
constexpr size_t kNameMapOverhead = 128;

} // namespace

TelemetrySampler::TelemetrySampler(razuvez::VmCore* core) : m_core(core) {}

TelemetrySampler::~TelemetrySampler() = default;

void TelemetrySampler::setSession(Telemetry* session)
{
    if (!m_session)
        m_session = session;
}

int32_t TelemetrySampler::methodId(razuvez::MethodInfo* method)
{
    // A null from the table means an unknown method, which is why the numbers start at 1: a stored
    // 0 would look like a missing entry.
    if (void* known = m_methodIds.get(method))
        return int32_t(reinterpret_cast<intptr_t>(known));
    const int32_t id = m_nextId++;
    m_methodIds.put(method, reinterpret_cast<void*>(intptr_t(id)));
    const std::string name = methodName(method);
    m_nameMap.insert(m_nameMap.end(), name.begin(), name.end());
    // The zero byte ends the name. Methods 1 and 2 named "f" and "g" leave the bytes f, 0, g, 0,
    // and an empty name still adds its zero, so the count stays in step with the numbers.
    m_nameMap.push_back(0);
    return id;
}

void TelemetrySampler::sendMethodNameMap()
{
    if (m_nameMap.empty())
        return;
    if (m_session && m_session->connected())
        m_session->sendBytes(".sampler.methodNameMap", m_nameMap.data(), int32_t(m_nameMap.size()));
    m_nameMap.clear();
}

// Without a core the answer is 0, since captureStack() uses m_core unchecked.
int32_t TelemetrySampler::callDepth() { return m_core ? captureStack(m_stack, kStackCapacity) : 0; }

size_t TelemetrySampler::memorySize() const
{
    size_t size = sizeof(*this) + 16 * size_t(m_methodIds.capacity());
    // Counts the buffer's capacity, which clear() leaves in place: a capacity of 1000 adds 1128
    // bytes, even with no names pending.
    if (m_nameMap.capacity())
        size += m_nameMap.capacity() + kNameMapOverhead;
    return size;
}

int32_t TelemetrySampler::captureStack(razuvez::MethodInfo** methods, int32_t capacity)
{
    return m_core->collectMethodsOnStack(methods, capacity);
}

std::string TelemetrySampler::methodName(razuvez::MethodInfo* method)
{
    razuvez::String* name = razuvez::VmCore::methodDisplayName(method);
    // The view is a temporary, so its text is copied into the returned string before the
    // expression ends.
    return name ? razuvez::StringUtf8View(name).c_str() : std::string();
}

} // namespace coreplayer
