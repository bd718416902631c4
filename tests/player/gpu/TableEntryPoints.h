#pragma once

// The optional entry points a test's platform offers: those of its
// context's GL table and the host's APPLE forms, by name; null for any
// other.

#include <cstring>

#include "host/eagl/AppleMultisample.h"
#include "host/eagl/GlApi.h"
#include "player/gpu/GLPlatform.h"

namespace coreplayer::gputest {

inline GLPlatform::Proc tableEntryPoint(const host::GlApi& table, const char* name)
{
    struct Entry {
        const char* name;
        GLPlatform::Proc proc;
    };
    const Entry entries[] = {
        {"glRenderbufferStorageMultisample", reinterpret_cast<GLPlatform::Proc>(table.glRenderbufferStorageMultisample)},
        {"glBlitFramebuffer", reinterpret_cast<GLPlatform::Proc>(table.glBlitFramebuffer)},
        {"glInvalidateFramebuffer", reinterpret_cast<GLPlatform::Proc>(table.glInvalidateFramebuffer)},
        {"glDiscardFramebufferEXT", reinterpret_cast<GLPlatform::Proc>(table.glDiscardFramebufferEXT)},
        {"glRenderbufferStorageMultisampleAPPLE",
         reinterpret_cast<GLPlatform::Proc>(&host::AppleMultisample::renderbufferStorage)},
        {"glResolveMultisampleFramebufferAPPLE",
         reinterpret_cast<GLPlatform::Proc>(&host::AppleMultisample::resolveFramebuffer)},
    };
    for (const Entry& entry : entries) {
        if (std::strcmp(entry.name, name) == 0)
            return entry.proc;
    }
    return nullptr;
}

} // namespace coreplayer::gputest
