#include "player/core/vm/CodeContextScope.h"

#include "player/core/vm/PlayerCodeContext.h"
#include "vm/core/VmCore.h"

namespace coreplayer {

CodeContextScope::CodeContextScope(razuvez::VmCore* core, PlayerCodeContext* context) : m_core(core)
{
    m_link.previous = core->frameLinkHead();
    m_link.envOrContext = razuvez::AotFrameLink::contextWord(context);
    m_link.defaultXmlNamespace = core->publicNamespace();
    core->setFrameLinkHead(&m_link);
}

// A catch below this scope has already cut the links back to its own frame,
// which lies above this one: putting back the link this one found is right in
// both cases.
CodeContextScope::~CodeContextScope() { m_core->setFrameLinkHead(m_link.previous); }

} // namespace coreplayer
