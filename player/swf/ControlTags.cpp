#include "player/swf/ControlTags.h"

#include "player/swf/ScriptCodeTags.h"
#include "player/swf/ScriptThread.h"

namespace coreplayer {

void ControlTags::run(ScriptThread& thread, int32_t code)
{
    if (code == kShowFrame)
        ScriptCodeTags::decodeFrameAbcTags(thread);
    else if (ScriptCodeTags::isCodeTag(code))
        ScriptCodeTags::noteControlTag(thread);
}

} // namespace coreplayer
