#pragma once

// Where the stage view's key records go: the player, which keeps the keys
// held and passes each record on to its view.

#include "platform/ios/stage/ZephylKey.h"

namespace vyr {

class StageKeySink {
public:
    virtual void postKeyDown(ZephylKey& key) = 0;
    virtual void postKeyUp(ZephylKey& key) = 0;
    virtual void postKeyPress(ZephylKey& key) = 0;

protected:
    ~StageKeySink() = default;
};

} // namespace vyr
