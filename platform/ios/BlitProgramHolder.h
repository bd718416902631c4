#pragma once

// The display context's blit programs as one of its GL resources: a lost
// context deletes them, a new one starts without them.

#include "platform/ios/BlitProgramSet.h"
#include "player/core/player/GLResourceNode.h"

namespace vyr {

class GLDisplayContext;

class BlitProgramHolder : public coreplayer::GLResourceNode {
public:
    explicit BlitProgramHolder(GLDisplayContext& context);

    void release() override;
    bool restore() override;

    BlitProgramSet& programs() { return m_programs; }

private:
    GLDisplayContext& m_context;
    BlitProgramSet m_programs;
};

} // namespace vyr
