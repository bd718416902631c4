#pragma once

// What a script FileStream works through: a task of the player that opened
// it, so that the player's teardown reaches it, and the byte source and sink
// of the typed reads and writes. The engine reaches its script object only
// while attached; detached, it raises nothing and tells nothing. A detached
// and cancelled engine is deleted by the player's task list.

#include <cstdint>

#include "player/core/player/PlayerAsyncTask.h"
#include "vm/builtins/bytes/DataInput.h"
#include "vm/builtins/bytes/DataOutput.h"

namespace coreplayer::api {

class FileStreamObject;

class FileStreamEngine : public PlayerAsyncTask, public razuvez::DataInput, public razuvez::DataOutput {
public:
    // The open flags of the modes, as the file manager takes them.
    enum OpenFlags : uint32_t {
        kRead = 0x01,
        kWrite = 0x02,
        kCreate = 0x10,
        kTruncate = 0x20,
        kAppend = 0x40,
    };

    FileStreamEngine(CorePlayer* player, FileStreamObject* owner);
    ~FileStreamEngine() override;

    razuvez::Toplevel* streamToplevel() const override;
    uint32_t available() override { return bytesAvailable(); }

    // At most 2^32 - 1.
    virtual uint32_t bytesAvailable() = 0;
    virtual void setPosition(uint64_t value) = 0;
    virtual uint64_t position() const = 0;
    virtual void truncate() = 0;
    // Raises when buffered bytes cannot be written; the stream then stays open.
    virtual void close() = 0;
    // The close of a stream nobody can hear from: a failure is logged.
    virtual void closeQuietly() = 0;
    // Only an asynchronous stream reads ahead, and keeps its script object
    // alive for its listeners.
    virtual void setReadAhead(uint64_t bytes) {}
    virtual void listenersChanged() {}

    bool isClosed() const { return m_closed; }
    uint32_t openFlags() const { return m_openFlags; }
    bool attached() const { return m_owner != nullptr; }

    // The script object lets go of the engine and the engine of it.
    void detach();
    // Detached, closed without a word, cancelled: the task list deletes it.
    void release();

    void onCancel() override;
    void onPlayerGone() override;

protected:
    FileStreamObject* m_owner;
    bool m_closed = false;
    uint32_t m_openFlags = 0;
};

} // namespace coreplayer::api
