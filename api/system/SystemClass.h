#pragma once

// The static natives of System: the player's memory figures, the
// collector's controls, the code-page switch, the clipboard shortcut, the
// process's exit and the debugger's pause. A worker's player has no IME
// and no clipboard, and its exit ends the worker rather than the process.

#include <cstdint>

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
class VmObject;
} // namespace razuvez

namespace coreplayer::api {

class SystemClass {
public:
    static constexpr const char* kVmVersion = "2.1 sec cyclone";
    // The variable that lets script end the process.
    static constexpr const char* kExitSwitch = "ZEPHYL_ENABLE_EXIT";
    // The imminence a NaN stands for.
    static constexpr double kDefaultImminence = 0.75;

    static void setClipboard(razuvez::ClassClosure*, razuvez::String* text, razuvez::MethodEnv* env);
    static bool useCodePage(razuvez::ClassClosure*, razuvez::MethodEnv* env);
    static void setUseCodePage(razuvez::ClassClosure*, bool value, razuvez::MethodEnv* env);
    static void exit(razuvez::ClassClosure*, uint32_t code, razuvez::MethodEnv* env);
    static razuvez::String* vmVersion(razuvez::ClassClosure*, razuvez::MethodEnv* env);
    static void pause(razuvez::ClassClosure*, razuvez::MethodEnv* env);
    static void resume(razuvez::ClassClosure*, razuvez::MethodEnv* env);
    static void gc(razuvez::ClassClosure*, razuvez::MethodEnv* env);
    static void pauseForGCIfCollectionImminent(razuvez::ClassClosure*, double imminence, razuvez::MethodEnv* env);
    static void disposeXML(razuvez::ClassClosure*, razuvez::VmObject* node, razuvez::MethodEnv* env);
    static double totalMemoryNumber(razuvez::ClassClosure*, razuvez::MethodEnv* env);
    static double freeMemory(razuvez::ClassClosure*, razuvez::MethodEnv* env);
    static double privateMemory(razuvez::ClassClosure*, razuvez::MethodEnv* env);
    static double processCPUUsage(razuvez::ClassClosure*, razuvez::MethodEnv* env);

    // totalMemory's answer for a totalMemoryNumber: the number when a uint
    // holds it whole, else 0.
    static uint32_t totalMemoryFrom(double bytes);
};

} // namespace coreplayer::api
