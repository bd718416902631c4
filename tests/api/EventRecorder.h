#pragma once

// A script listener of a test's own: the method `on` of a small block's
// class Recorder, bound to its instance, which keeps every event it hears.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "api/library/ApiScriptSupport.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/vm/builtins/CompiledBlock.h"

namespace coreplayer::api {

// The events the running test's recorder heard, and how it keeps them from
// the collector.
inline std::vector<razuvez::VmObject*>* recordedEvents = nullptr;
inline std::function<void(razuvez::VmObject*)> holdRecordedEvent;

inline razuvez::Atom recordingListenerOn(razuvez::VmObject*, razuvez::VmObject* event, razuvez::MethodEnv*)
{
    recordedEvents->push_back(event);
    if (holdRecordedEvent)
        holdRecordedEvent(event);
    return razuvez::undefinedAtom;
}

inline razuvez::Atom recordingScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    defineClass(frame, global->toAtom(), 0);
    return razuvez::undefinedAtom;
}

inline constexpr const char* kRecordingBlock = R"(
import zephyl.events.Event;
package {
    public class Recorder {
        public function Recorder();
        public function on(e:Event):void;
    }
}
)";

// A fixture whose listeners of its own append what they hear to heard.
template <typename Base>
class RecordingFixture : public Base {
protected:
    ~RecordingFixture() override { holdRecordedEvent = nullptr; }

    razuvez::Atom recorder()
    {
        if (!m_recorderClass) {
            const std::map<std::string, const void*> code = {
                {"Recorder_init", reinterpret_cast<const void*>(&recordingScript)},
                {"Recorder_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
                {"Recorder_iinit", reinterpret_cast<const void*>(&superOnlyInstanceInit)},
                {"Recorder_on", reinterpret_cast<const void*>(&recordingListenerOn)},
            };
            razuvez::VmObject* global = nullptr;
            const RaisedError loaded = this->raised([&] {
                global = m_recorderBlock.load(this->toplevel, "Recorder.decl", kRecordingBlock, code, 0,
                                              this->core->apiDomainEnv());
            });
            EXPECT_FALSE(loaded.raised) << loaded.text;
            m_recorderClass = razuvez::atomObject(this->get(global->toAtom(), "Recorder"));
        }
        razuvez::Atom argv[1] = {m_recorderClass->toAtom()};
        const razuvez::Atom made = this->hold(razuvez::atomObject(m_recorderClass->construct(0, argv)))->toAtom();
        recordedEvents = &heard;
        holdRecordedEvent = [this](razuvez::VmObject* event) { this->hold(event); };
        return this->hold(razuvez::atomObject(this->get(made, "on")))->toAtom();
    }

    std::vector<razuvez::VmObject*> heard;

private:
    razuvez::CompiledBlock m_recorderBlock;
    razuvez::VmObject* m_recorderClass = nullptr;
};

} // namespace coreplayer::api
