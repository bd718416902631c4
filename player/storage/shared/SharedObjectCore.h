#pragma once

// One open shared object as the store keeps it: its identity, its file
// places, its flags and the serialised bytes last seen, with the flush,
// clear, size and close of the script's calls. The data themselves belong
// to the object the core stands for, which writes and reads the data
// section through the virtual operations.

#include <cstdint>
#include <string>

#include "player/storage/shared/SharedObjectPaths.h"

namespace coreplayer {

class FileManager;
class SharedObjectStore;

class SharedObjectCore {
public:
    enum Flags : uint16_t {
        kPersistedLocally = 1,
        kPersistedOnServer = 2,
        kLocal = 4,
        kSecure = 8,
    };
    // 2 of the file's last two characters: a.sol is written as a.sxx.
    static constexpr const char* kTemporarySuffix = "xx";

    SharedObjectCore(SharedObjectStore& store, FileManager& files);
    virtual ~SharedObjectCore();
    SharedObjectCore(const SharedObjectCore&) = delete;
    SharedObjectCore& operator=(const SharedObjectCore&) = delete;

    // What getLocal found: the name without one leading "/", the places,
    // the flags and whether the opening context is trusted (its files then
    // live under the first root).
    void open(const std::string& name, const SharedObjectPlaces& places, uint16_t flags, bool trusted,
        const std::string& creatorUrl);

    const std::string& name() const { return m_name; }
    const std::string& key() const { return m_key; }
    const std::string& remoteUri() const { return m_remoteUri; }
    const SharedObjectPlaces& places() const { return m_places; }
    uint16_t flags() const { return m_flags; }
    bool isLocal() const { return (m_flags & kLocal) != 0; }
    bool isDirty() const { return m_dirty; }
    void markDirty() { m_dirty = true; }
    uint32_t serverWord() const { return m_serverWord; }
    bool inCallback() const { return m_inCallback; }
    void setInCallback(bool value) { m_inCallback = value; }
    bool closeDeferred() const { return m_closeDeferred; }
    void setCloseDeferred(bool value) { m_closeDeferred = value; }
    double sendInterval() const { return m_sendInterval; }
    void setSendInterval(double milliseconds) { m_sendInterval = milliseconds; }

    // Loads the file once, after creation; a file found only under the
    // older layout is written under the current one and removed.
    void readFile(const std::string& olderLayoutPath);
    // True when the data reached the disk or nothing changed.
    bool flush(bool unlimited, double minimumDiskSpace);
    // Empty data, the file deleted.
    bool clear();
    // The file's length, 0 for data without a property.
    uint32_t size();
    // Flushes a persistent object; nothing while the player goes away.
    void close();
    // Leaves the store: closed, unlinked, the object it stood for told.
    // True when nothing owns the core any more: the caller deletes it.
    bool detach();
    // Leaves the store without a word to the disk, as when the data are gone.
    void abandon();
    // Whether the object it stands for, and its data, outlive the collection
    // being swept.
    virtual bool ownerReachable() const { return true; }

    // The whole file's bytes; empty set when no property was written.
    bool serialize(std::string& bytes, bool& empty);
    // Sets the dirty flag when the bytes differ from the last ones.
    void detectChange();

protected:
    // Answers whether a property was written.
    virtual bool writeData(std::string& section) = 0;
    virtual void readData(const std::string& file, size_t start, size_t end) = 0;
    // With replace, the data become a new empty object.
    virtual void createData(bool replace) = 0;
    virtual void afterRead() {}
    // The object the core stands for forgets it; true when it owned the core.
    virtual bool forgetOwner() { return false; }
    // A data section that could not be written makes no file.
    virtual bool lastWriteFailed() const { return false; }
    virtual bool playerGoingAway() const { return false; }

private:
    void loadFile(const std::string& olderLayoutPath);
    // Replaces the file through its temporary sibling, or deletes both.
    bool writeFile(const std::string& bytes, bool deleteInstead);
    bool deleteFiles(const std::string& target, const std::string& temporary);
    std::string targetPath() const;
    static std::string temporaryPathFor(const std::string& target);

    SharedObjectStore* m_store;
    FileManager& m_files;
    std::string m_name;
    std::string m_key;
    std::string m_remoteUri;
    std::string m_creatorUrl;
    SharedObjectPlaces m_places;
    uint16_t m_flags = 0;
    bool m_trusted = false;
    uint32_t m_serverWord = 0;
    double m_sendInterval = 0;
    std::string m_lastBytes;
    bool m_hasLastBytes = false;
    bool m_dirty = false;
    bool m_inCallback = false;
    bool m_closeDeferred = false;
    bool m_detached = false;
};

} // namespace coreplayer
