#pragma once

#include "vm/gc/RCObject.h"

namespace razuvez {

class CompiledRegExp;

// The collector object through which RegExp objects and the core's pattern
// cache share one compiled pattern; the last of them to go frees it.
class CompiledRegExpHolder : public TVgc::RCObject {
public:
    // Takes ownership.
    static CompiledRegExpHolder* create(TVgc::GC* gc, CompiledRegExp* compiled);
    ~CompiledRegExpHolder() override;

    CompiledRegExp* compiled() const { return m_compiled; }

private:
    explicit CompiledRegExpHolder(CompiledRegExp* compiled) : m_compiled(compiled) {}

    CompiledRegExp* m_compiled;
};

} // namespace razuvez
