#pragma once

// A script ByteArray as a file load fills it or a save empties it, held
// while the core keeps it. A length the array refuses is reported as the
// file reference's uncaught error.

#include <memory>

#include "player/net/file/FileBytes.h"

namespace razuvez {
class ByteArrayObject;
}

namespace coreplayer::api {

class FileReferenceObject;
class ScriptObjectHold;

class ScriptFileBytes final : public FileBytes {
public:
    ScriptFileBytes(FileReferenceObject* reporter, razuvez::ByteArrayObject* array);
    ~ScriptFileBytes() override;

    razuvez::ByteArrayObject* array() const { return m_array; }

    uint32_t length() const override;
    uint32_t position() const override;
    void setPosition(uint32_t position) override;
    bool setLength(uint32_t length) override;
    void writeBytes(const uint8_t* bytes, uint32_t count) override;
    void readBytes(uint8_t* into, uint32_t count) override;

private:
    FileReferenceObject* m_reporter;
    razuvez::ByteArrayObject* m_array;
    std::unique_ptr<ScriptObjectHold> m_hold;
};

} // namespace coreplayer::api
