// AudioDeviceManager: the device chooses its audio output itself, so no
// device can be listed or selected and no manager is handed out.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;

// Static getters receive the class closure and take no notice of it, so the answer is the same for
// every caller.
bool audioDevicesSupported(razuvez::ClassClosure*, razuvez::MethodEnv*) { return false; }

razuvez::VmObject* audioDeviceManagerInstance(razuvez::ClassClosure*, razuvez::MethodEnv*) { return nullptr; }

// Gives null rather than an empty array, so a caller has to test the result before reading a
// length from it.
razuvez::VmObject* audioDeviceNames(razuvez::VmObject*, razuvez::MethodEnv*) { return nullptr; }

// The 0 stands for no real device: the names are null, so it must not be used to look one up.
int32_t selectedAudioDevice(razuvez::VmObject*, razuvez::MethodEnv*) { return 0; }

// The index is neither checked nor kept. After a script sets 3, the getter still answers 0.
void selectAudioDevice(razuvez::VmObject*, int32_t, razuvez::MethodEnv*) {}

// The first list ties natives to method indices, the second the class's initializers. A function's
// receiver must fit its method: a class closure for the static ones, an object for the others.
const ApiBindings kAudioDeviceManagerBindings{
    {
        native<&audioDevicesSupported>(methods::zephyl_media_AudioDeviceManager_static_isSupported_get),
        native<&audioDeviceManagerInstance>(methods::zephyl_media_AudioDeviceManager_static_getInstance),
        native<&audioDeviceNames>(methods::zephyl_media_AudioDeviceManager_deviceNames_get),
        native<&selectedAudioDevice>(methods::zephyl_media_AudioDeviceManager_selectedDeviceIndex_get),
        native<&selectAudioDevice>(methods::zephyl_media_AudioDeviceManager_selectedDeviceIndex_set),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_media_AudioDeviceManager>>(methods::AudioDeviceManager_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_AudioDeviceManager_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_media_AudioDeviceManager_iinit),
    }};

} // namespace

} // namespace coreplayer::api
