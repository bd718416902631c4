#pragma once

// The core of a script SharedObject: its data section is the script object's
// "data" in the object's encoding (AMF0 names and values, or AMF3 with one
// set of reference tables for the whole section), each property followed by
// its flag byte. A section that cannot be read leaves the data empty.

#include <cstdint>
#include <string>

#include "player/storage/shared/SharedObjectCore.h"

namespace razuvez {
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

protected:
    bool writeData(std::string& section) override;
    void readData(const std::string& file, size_t start, size_t end) override;
    void createData(bool replace) override;
    bool forgetOwner() override;
    bool ownerReachable() const override;
    bool playerGoingAway() const override;
    bool lastWriteFailed() const override { return m_writeFailed; }

private:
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
