#pragma once

// The core of a script SharedObject: its data section is the script object's
// "data" in the object's encoding (AMF0 names and values, or AMF3 with one
// set of reference tables for the whole section), each property followed by
// its flag byte. A section that cannot be read leaves the data empty.

#include <cstdint>
#include <functional>
#include <string>

#include "player/storage/shared/SharedObjectCore.h"

#include "vm/core/Atom.h"

namespace razuvez {
class String;
class Toplevel;
class VmObject;
} // namespace razuvez

namespace coreplayer {
class CorePlayer;
}

namespace coreplayer::api {

class SharedObjectObject;

class ScriptSharedObjectCore final : public SharedObjectCore {
public:
    ScriptSharedObjectCore(SharedObjectStore& store, FileManager& files, SharedObjectObject* owner, CorePlayer& player);
    ~ScriptSharedObjectCore() override;

    SharedObjectObject* owner() const { return m_owner; }
    static std::string utf8Of(razuvez::String* text);

protected:
    bool writeData(std::string& section) override;
    bool readData(const std::string& file, size_t start, size_t end) override;
    void logLine(const std::string& line) override;
    void createData(bool replace) override;
    bool forgetOwner() override;
    bool ownerReachable() const override;
    bool playerGoingAway() const override;
    bool lastWriteFailed() const override { return m_writeFailed; }

    // Remote synchronisation (ScriptSharedObjectCoreSync.cpp).
    double clockMilliseconds() const override;
    bool dispatchStatus(const std::string& code, const std::string& level) override;
    bool writeChangeValue(const std::string& name, bool amf3, std::string& value) override;
    void beginSyncList() override;
    bool applyRemoteChange(const std::string& name, bool reject, const std::string& bytes, size_t start, size_t end,
        bool amf3Message) override;
    bool acknowledgeChange(const std::string& name) override;
    void callHandler(const std::string& bytes, size_t start, size_t end) override;
    bool clearRemoteData() override;
    bool deleteRemoteVariable(const std::string& name) override;
    void endSyncList(bool tell) override;

private:
    uint8_t flagByteOf(razuvez::Toplevel* toplevel, razuvez::Atom name) const;
    razuvez::Atom nameAtom(const std::string& name) const;
    // An entry of the sync list: "code", and "name" when given.
    void listSyncEntry(const char* code, const std::string* name, const razuvez::Atom* oldValue);
    razuvez::Atom readChangeValue(const std::string& bytes, size_t start, size_t end, bool amf3Message);
    // The work in a try frame; what it raises is the object's uncaught
    // error. False when it raised or the VM is gone.
    bool guarded(const std::function<void(razuvez::Toplevel*)>& work);

    // The script data can be read only while the player's VM core lives.
    razuvez::Toplevel* liveToplevel() const;
    void writeProperties(razuvez::Toplevel* toplevel, razuvez::VmObject* data, uint8_t encoding, std::string& section,
        bool& wrote);
    void readProperties(razuvez::Toplevel* toplevel, razuvez::VmObject* data, const std::string& file, size_t start,
        size_t end);

    SharedObjectObject* m_owner;
    CorePlayer& m_player;
    bool m_writeFailed = false;
};

} // namespace coreplayer::api
