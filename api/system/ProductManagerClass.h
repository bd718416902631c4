#pragma once

// The natives of the product installer's interface: this platform has no
// installer, so nothing is installed, running, launchable or downloaded.

#include "vm/core/Atom.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
class VmObject;
} // namespace razuvez

namespace coreplayer::api {

class ProductManagerClass {
public:
    // True unless the player keeps content from its installer.
    static bool isAllowed(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    static void construct(razuvez::VmObject* self, razuvez::String* name, bool shared, razuvez::MethodEnv* env);
    static bool running(razuvez::VmObject* self, razuvez::MethodEnv* env);
    static bool installed(razuvez::VmObject* self, razuvez::MethodEnv* env);
    static razuvez::String* installedVersion(razuvez::VmObject* self, razuvez::MethodEnv* env);
    static bool launch(razuvez::VmObject* self, razuvez::String* arguments, razuvez::MethodEnv* env);
    static bool doDownload(razuvez::VmObject* self, razuvez::String* title, razuvez::String* path,
                           razuvez::MethodEnv* env);
    static bool doSelfUpgrade(razuvez::VmObject* self, razuvez::String* os, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
