#pragma once

// The older engine's TextSnapshot (class 1067, kind 26): a view on the
// static texts of one clip, addressed by depths from its display list's
// root, for counting, reading, searching, hit-testing and selecting
// characters. Indexes count across all the snapshot's text from 0; an end
// argument is exclusive except for getTextRunInfo's. Other argument counts,
// and objects of another kind, leave the result undefined.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class TextSnapshotNatives {
public:
    static constexpr uint32_t kClassId = 1067;
    static constexpr uint8_t kTextSnapshotKind = 26;
    enum Method : uint64_t {
        kConstructor = 0,
        kCharCount = 1,
        kSetSelected = 2,
        kGetSelected = 3,
        kGetText = 4,
        kGetSelectedText = 5,
        kHitTestTextNearPos = 6,
        kFindText = 7,
        kSetSelectColor = 8,
        kGetTextRunInfo = 9,
    };

    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
