// The verbose switches narrowed to the methods the configured rules name.

#include "vm/abc/PoolObject.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

// Presents a MethodInfo in the form the recogniser asks for. It borrows the pointer and lives only
// for one query.
class RecognisedMethodInfo final : public RecognisedMethod {
public:
    explicit RecognisedMethodInfo(MethodInfo* method) : m_method(method) {}

    uint64_t number() override
    {
        const PoolObject* pool = m_method->pool();
        // With a pool base of 1000, method 7 is number 1007; a method without a pool counts from
        // 0.
        return uint64_t(int64_t(pool ? pool->methodIdBase() : 0) + m_method->methodId());
    }
    String* qualifiedName() override { return m_method->qualifiedName(); }

private:
    MethodInfo* m_method;
};

} // namespace

bool VmCore::isVerbose(uint32_t mask, MethodInfo* method)
{
    if (!isVerbose(mask))
        return false;
    // With no method or no rules there is nothing to narrow by, so the mask alone decides.
    if (!method || !m_config.verboseOnlyRules)
        return true;
    m_methodRecogniser.parseOnce(m_config.verboseOnlyRules, m_console);
    RecognisedMethodInfo recognised(method);
    return m_methodRecogniser.recognises(recognised);
}

} // namespace razuvez
