#pragma once

// The static natives of VXCommand, XMLUI and CustomActions. A command
// becomes a "VXCommand:" request the player queues for its host; only the
// host's own five commands may be sent by content that may not script the
// page the player sits in. The authoring tool's classes raise 2013 here,
// after their null checks.

#include <cstdint>

namespace razuvez {
class ArrayObject;
class ClassClosure;
class MethodEnv;
class String;
}

namespace coreplayer::api {

class HostCommandClass {
public:
    // Compared with their case: "Quit" is not exempt.
    static bool isHostCommand(const char* command);

    static void vxcommand(razuvez::ClassClosure*, razuvez::String* command, razuvez::String* args,
                          razuvez::MethodEnv* env);

    [[noreturn]] static void authoringOnly(razuvez::MethodEnv* env);
    static razuvez::String* getProperty(razuvez::ClassClosure*, razuvez::String* name, razuvez::MethodEnv* env);
    static void setProperty(razuvez::ClassClosure*, razuvez::String* name, razuvez::String* value,
                            razuvez::MethodEnv* env);
    static void accept(razuvez::ClassClosure*, razuvez::MethodEnv* env);
    static void cancel(razuvez::ClassClosure*, razuvez::MethodEnv* env);
    static void installActions(razuvez::ClassClosure*, razuvez::String* name, razuvez::String* data,
                               razuvez::MethodEnv* env);
    static void uninstallActions(razuvez::ClassClosure*, razuvez::String* name, razuvez::MethodEnv* env);
    static razuvez::ArrayObject* actionsList(razuvez::ClassClosure*, razuvez::MethodEnv* env);
    static razuvez::String* getActions(razuvez::ClassClosure*, razuvez::String* name, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
