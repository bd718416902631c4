/*
 * Implements the LegacyLoadTargets interface without a script engine, so that loading code can be
 * tested by the calls it makes. A test adds named objects and passes their atoms on; a callback
 * decodes the atom to the object's place in a deque and, where there is an event to show, appends
 * a line to the journal. Queries are answered from the objects' fields or from public maps the
 * test fills in beforehand. The journal belongs to the test and is held by reference, so it must
 * outlive this object.
 */
#pragma once

// The older engine as a test plays it: objects are numbered atoms with a
// name, a kind and a sandbox; clips are movies by path; a target value's
// level is its integer. What reaches the engine is written to a journal.

#include <functional>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "player/core/legacy/LegacyLoadTargets.h"

namespace coreplayer {

class RecordingLegacyTargets : public LegacyLoadTargets {
public:
    enum Kind { kPlain, kXml, kLoadVars, kNetConnection };
    // The reference count starts at 0 and moves only through retainObject and releaseObject, so
    // balanced use ends at 0. It is not clamped: one release too many shows as -1.
    struct Object {
        std::string name;
        Kind kind = kPlain;
        SecurityContext* context = nullptr;
        int32_t references = 0;
        std::function<void()> onCall;
    };

    explicit RecordingLegacyTargets(std::vector<std::string>& journal) : m_journal(journal) {}

    ScriptAtom add(std::string name, Kind kind = kPlain, SecurityContext* context = nullptr)
    {
        Object& made = m_objects.emplace_back();
        made.name = std::move(name);
        made.kind = kind;
        made.context = context;
        // The size is read after the object is stored, so numbers start at 1 and 0 is left to mean
        // no object.
        return atomOf(int32_t(m_objects.size()));
    }
    // Atoms no test added are plain objects of their number.
    static ScriptAtom atomOf(int32_t number) { return {(uint64_t(number) << 3) | ScriptAtom::kObject}; }
    // For atoms the test added itself. An unknown atom throws out_of_range here, while the engine
    // callbacks below ignore it or treat it as plain.
    Object& object(ScriptAtom atom) { return m_objects.at(numberOf(atom) - 1); }

    void retainObject(ScriptAtom atom) override { find(atom, [](Object& o) { ++o.references; }); }
    void releaseObject(ScriptAtom atom) override { find(atom, [](Object& o) { --o.references; }); }
    // An unknown atom counts as kPlain, so this and the next query answer false for it.
    bool isXmlOrLoadVars(ScriptAtom atom) override { return kindOf(atom) == kXml || kindOf(atom) == kLoadVars; }
    bool isNetConnection(ScriptAtom atom) override { return kindOf(atom) == kNetConnection; }
    SecurityContext* securityContextOf(ScriptAtom atom) override
    {
        SecurityContext* context = nullptr;
        find(atom, [&](Object& o) { context = o.context; });
        return context;
    }
    void callOnHttpStatus(ScriptAtom atom, int32_t status) override
    {
        m_journal.push_back(nameOf(atom) + ".onHTTPStatus(" + std::to_string(status) + ")");
    }
    void callOnDataUndefined(ScriptAtom atom) override { m_journal.push_back(nameOf(atom) + ".onData(undefined)"); }
    // Only the length and the stage are journalled; the bytes themselves are not looked at.
    void collectSoundTags(ScriptAtom atom, const uint8_t*, int32_t length, int32_t stage) override
    {
        m_journal.push_back(nameOf(atom) + " tags " + std::to_string(length) + " at " + std::to_string(stage));
    }
    void callOnLoad(ScriptAtom atom, bool success) override
    {
        m_journal.push_back(nameOf(atom) + ".onLoad(" + (success ? "true" : "false") + ")");
    }
    void callFunction(ScriptAtom atom, const char* function, const char* argument) override
    {
        // A null argument is written as () and an empty string as (""), so the journal tells the
        // two apart.
        m_journal.push_back(nameOf(atom) + "." + function + (argument ? "(\"" + std::string(argument) + "\")" : "()"));
        // The hook runs after the line is written, so anything it journals comes later. It lets a
        // test act in the middle of a call, as a script function might.
        find(atom, [](Object& o) {
            if (o.onCall)
                o.onCall();
        });
    }
    void reportCallProhibited(ScriptAtom atom) override
    {
        m_journal.push_back(nameOf(atom) + " NetConnection.Call.Prohibited");
    }

    // The event, its arguments, and the clip when it is one of the test's.
    bool broadcastLoadEvent(ScriptAtom, const char* name, ScriptAtom clip, const LoadEventArguments& arguments) override
    {
        // A progress event of 10 out of 20 for a clip named a reads as the event's name followed
        // by 10/20 for a.
        std::string line = name;
        switch (arguments.kind) {
        case LoadEventArguments::kProgress:
            line += " " + std::to_string(arguments.loaded) + "/" + std::to_string(arguments.total);
            break;
        case LoadEventArguments::kStatus:
            line += " " + std::to_string(arguments.status);
            break;
        case LoadEventArguments::kError:
            line += std::string(" ") + arguments.errorCode + " " + std::to_string(arguments.status);
            break;
        case LoadEventArguments::kNone:
            break;
        }
        if (known(clip))
            line += " for " + nameOf(clip);
        m_journal.push_back(line);
        // Set listenerAlive to false to answer as if the listener had gone away during the event.
        return listenerAlive;
    }
    // Takes ownership of the listener and keeps it for the test to inspect. A second move destroys
    // the one held before.
    void moveListenerToClip(LoadTarget& clip, std::unique_ptr<LoadListener> listener) override
    {
        m_journal.push_back((nameOfTarget ? nameOfTarget(clip) : std::string("a clip")) + " takes the listener");
        clipListener = std::move(listener);
    }

    // Uses find so that asking for an unknown path does not add it to the map. The path must not
    // be null, since it is turned into a string.
    PlayerMovie* movieOfClip(const char* path) override
    {
        const auto found = clips.find(path);
        return found == clips.end() ? nullptr : found->second;
    }
    // Only the presence of the path counts: one mapped to a null movie is reachable although
    // movieOfClip gives null. The security context plays no part.
    bool reachesClip(const char* path, SecurityContext*) override { return clips.count(path) != 0; }
    ScriptAtom clipObjectOf(PlayerMovie* movie) override
    {
        const auto found = clipObjects.find(movie);
        return found == clipObjects.end() ? ScriptAtom::undefined() : found->second;
    }

    // An integer value is its own level; anything else gives -1.
    int32_t levelNumber(ScriptAtom value) override { return value.kind() == ScriptAtom::kInteger ? value.asInt() : -1; }
    ScriptThread* clipAtPath(ScriptAtom, SecurityContext*) override { return nullptr; }
    ScriptPlayer* movieOfTarget(ScriptAtom) override { return nullptr; }
    StreamDownloadSource* streamSourceOf(ScriptAtom) override { return nullptr; }
    int32_t levelOfSoundObject(ScriptAtom) override { return -1; }

    // Clips by path, and the objects of movies' root clips.
    std::map<std::string, PlayerMovie*> clips;
    std::map<const PlayerMovie*, ScriptAtom> clipObjects;
    // Optional: when it is not set, the journal says a clip in place of the target's name.
    std::function<std::string(LoadTarget&)> nameOfTarget;
    std::unique_ptr<LoadListener> clipListener;
    bool listenerAlive = true;

private:
    static int32_t numberOf(ScriptAtom atom)
    {
        // The kind is checked first because the upper bits of other atoms are not an object
        // number.
        return atom.kind() == ScriptAtom::kObject ? int32_t(atom.bits >> 3) : 0;
    }
    bool known(ScriptAtom atom) const
    {
        const int32_t number = numberOf(atom);
        return number > 0 && size_t(number) <= m_objects.size();
    }
    template <typename Visit>
    void find(ScriptAtom atom, Visit visit)
    {
        // Does nothing for an unknown atom, so callers set their default answer first and let the
        // visit overwrite it.
        if (known(atom))
            visit(m_objects[size_t(numberOf(atom)) - 1]);
    }
    Kind kindOf(ScriptAtom atom)
    {
        Kind kind = kPlain;
        find(atom, [&](Object& o) { kind = o.kind; });
        return kind;
    }
    std::string nameOf(ScriptAtom atom)
    {
        // An atom the test did not add is still journalled, as object 7 for number 7; an atom that
        // is no object at all reads object 0.
        return known(atom) ? m_objects[size_t(numberOf(atom)) - 1].name : "object " + std::to_string(numberOf(atom));
    }

    std::vector<std::string>& m_journal;
    // A deque, because adding at the end leaves references to earlier objects valid. References
    // from object() survive a later add, and so does the object whose onCall adds another.
    std::deque<Object> m_objects;
};

} // namespace coreplayer
