#pragma once

// The engine of a stream opened with open: every call works on the file at
// once, on the player's thread, through a block of 4096 bytes that never
// crosses a multiple of 4096 in the file. Small writes gather in the block
// and reach the file when it fills or at the player's next turn of its
// message queue, so that a run of them costs one platform write; requests
// above a block go straight to the file.
//
// Where the platform file stands: after a read block it is at the block's
// end, with a write block at the block's start, else at the position.

#include <cstdint>
#include <memory>

#include "api/filesystem/FileStreamEngine.h"
#include "player/storage/FileStream.h"

namespace TVgc {
class GC;
}

namespace coreplayer {
class FileManager;
}

namespace coreplayer::api {

class SyncFileStreamEngine final : public FileStreamEngine {
public:
    static constexpr uint32_t kBlockBytes = 4096;

    SyncFileStreamEngine(CorePlayer* player, FileStreamObject* owner);
    ~SyncFileStreamEngine() override;

    // False with the manager's last error id when the file cannot be opened;
    // missing parent folders of a writable stream are made first.
    bool open(FileManager& files, const char* path, uint32_t flags, int32_t& error);

    uint32_t bytesAvailable() override;
    // EOFError 2030 when fewer bytes are available or the file ends early.
    void read(void* destination, uint32_t count) override;
    // IOError with the platform's error id when the bytes cannot be written.
    void write(const void* source, uint32_t count) override;
    void setPosition(uint64_t value) override;
    uint64_t position() const override { return m_position; }
    void truncate() override;
    void close() override;
    void closeQuietly() override;

    // What the deferred flush notice does on the player's thread.
    void flushDeferred();

private:
    // The number of bytes delivered, 0 when the file gave none.
    uint32_t readSome(uint8_t* destination, uint32_t count);
    uint32_t writeSome(const uint8_t* source, uint32_t count);
    uint32_t writeStraight(const uint8_t* source, uint32_t count);
    void startWriteBlock();
    void postDeferredFlush();
    // Buffered bytes to the file and the file synchronised; false, with the
    // block and the position as they were, when they could not be written.
    bool writeBlock();
    // writeBlock, raising IOError on failure after dropping the block.
    void flush();
    void seekFile(uint64_t offset);
    void refreshSize();
    void clearBlock() { m_blockIndex = m_blockFill = 0; }
    // The platform's error id of a failed write; a refusal for want of
    // free space leaves none, and is the volume's being full.
    int32_t writeError() const;
    [[noreturn]] void raiseIOError(int32_t error);
    void closeFile();

    std::unique_ptr<FileStream> m_file;
    uint64_t m_position = 0;
    uint64_t m_size = 0;
    uint32_t m_blockIndex = 0;
    uint32_t m_blockFill = 0;
    bool m_dirty = false;
    bool m_flushPosted = false;
    TVgc::GC* m_gc;
    uint8_t m_block[kBlockBytes];
};

} // namespace coreplayer::api
