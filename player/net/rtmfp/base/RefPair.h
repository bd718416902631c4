#pragma once

// Two references, either of which may be null: the element of keyed maps,
// whose first is the key and second the value. Both are retained while the
// pair lives; the accessors lend them.

#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

class RefPair : public RefObject {
public:
    RefPair(RefObject* first, RefObject* second);
    ~RefPair() override;

    RefObject* first() const { return m_first; }
    RefObject* second() const { return m_second; }

private:
    RefObject* m_first;
    RefObject* m_second;
};

} // namespace coreplayer::rtmfp
