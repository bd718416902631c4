#pragma once

// One open shared object as the store keeps it: its identity, its file
// places, its flags and the serialised bytes last seen, with the flush,
// clear, size and close of the script's calls. The data themselves belong
// to the object the core stands for, which writes and reads the data
// section through the virtual operations.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player/storage/shared/SharedObjectPaths.h"

namespace coreplayer {

class FileManager;
class SharedObjectConnection;
class SharedObjectMessageReader;
class SharedObjectMessageWriter;
class SharedObjectStore;
struct SharedObjectMessageHeader;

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
    // Added to the name of a file that cannot be read, which is kept so
    // that the next save does not write over what it held.
    static constexpr const char* kUnreadableSuffix = ".unreadable";
    // A variable's change flag: changed here and not yet sent; sent and
    // awaiting the server's success. Both: changed again since it was sent.
    static constexpr uint8_t kChanged = 1;
    static constexpr uint8_t kSent = 2;

    SharedObjectCore(SharedObjectStore& store, FileManager& files);
    virtual ~SharedObjectCore();
    SharedObjectCore(const SharedObjectCore&) = delete;
    SharedObjectCore& operator=(const SharedObjectCore&) = delete;

    // What getLocal found: the name without one leading "/", the places,
    // the flags and whether the opening context is trusted (its files then
    // live under the first root).
    void open(const std::string& name, const SharedObjectPlaces& places, uint16_t flags, bool trusted,
        const std::string& creatorUrl);

    // A remote object: its URI without streaming prefix, and the root URL of
    // the opening context, against which URIs are resolved.
    void openRemote(const std::string& remoteUri, const std::string& rootUrl);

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

    // ---- Remote synchronisation (SharedObjectCoreRemote.cpp) --------------------------

    SharedObjectConnection* connection() const { return m_connection; }
    uint32_t version() const { return m_version; }
    bool awaitingAcknowledgement() const { return m_awaitingAcknowledgement; }
    bool initialSyncPending() const { return m_initialSyncPending; }
    bool remoteChangesPending() const { return m_remoteChangesPending; }
    // The variable's change flag, 0 when it has none.
    uint8_t changeFlag(const std::string& name) const;
    // A variable the script marked changed: bit 0 set, the object dirty
    // and, unless local, with changes to send.
    void noteDataChanged(const std::string& name);
    // What a file's flag byte restores: 1 marks a change still to send.
    void restoreChangeFlag(const std::string& name, uint8_t flagByte);
    // False, after a "SharedObject.UriMismatch" status, when the
    // connection's URI names another object; false for a local object.
    bool connect(SharedObjectConnection& connection, const std::optional<std::string>& parameters);
    // The changed variables as one message, unless an acknowledgement is
    // awaited; without force only when the send interval has passed.
    void sendPendingChanges(bool force);
    // A handler call for every copy: the handler name and arguments as
    // AMF0 values.
    void sendHandlerCall(const std::string& arguments);
    // A message of the connection this object is connected through.
    void receive(const SharedObjectMessageHeader& header, uint8_t messageType, SharedObjectMessageReader& reader,
        const std::string& bytes);
    // A getRemote asked for this object with another local persistence.
    void dispatchBadPersistence() { reportStatus("SharedObject.BadPersistence", "error"); }
    // A status event of the object; an error nobody heard goes on to the
    // connection.
    void reportStatus(const std::string& code, const std::string& level);
    // The connection is forgotten; changes sent but not acknowledged are
    // sent again over the next one.
    void disconnect();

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
    // False when the bytes are damaged: nothing of them was loaded.
    virtual bool readData(const std::string& file, size_t start, size_t end) = 0;
    // With replace, the data become a new empty object.
    virtual void createData(bool replace) = 0;
    virtual void afterRead() {}
    // The object the core stands for forgets it; true when it owned the core.
    virtual bool forgetOwner() { return false; }
    // A data section that could not be written makes no file.
    virtual bool lastWriteFailed() const { return false; }
    virtual bool playerGoingAway() const { return false; }
    // A line of the player's diagnostic log; a core without a player has none.
    virtual void logLine(const std::string& line) {}

    // The player's clock in milliseconds, which paces automatic sends.
    virtual double clockMilliseconds() const { return 0; }
    // A status event of the object ("code", "level"); whether anyone heard it.
    virtual bool dispatchStatus(const std::string&, const std::string&) { return false; }
    // The value a change request carries for the variable: AMF0, or, with
    // amf3, the switch marker and one AMF3 value. False when it cannot be
    // written.
    virtual bool writeChangeValue(const std::string&, bool, std::string&) { return false; }
    // What a received message does to the data; each answers whether it
    // listed an entry for the sync list. The change's value is bytes
    // [start, end).
    virtual void beginSyncList() {}
    virtual bool applyRemoteChange(const std::string&, bool, const std::string&, size_t, size_t, bool) { return false; }
    virtual bool acknowledgeChange(const std::string&) { return false; }
    virtual void callHandler(const std::string&, size_t, size_t) {}
    virtual bool clearRemoteData() { return false; }
    virtual bool deleteRemoteVariable(const std::string&) { return false; }
    // The sync list reaches the script when it holds entries or always is set.
    virtual void endSyncList(bool) {}

private:
    void handleSyncEvents(uint8_t messageType, SharedObjectMessageReader& reader, const std::string& bytes);
    bool handleChange(uint8_t messageType, const std::string& bytes, size_t start, size_t end, bool& sentNamed);
    bool handleSuccess(const std::string& bytes, size_t start, size_t end);
    bool handleDelete(const std::string& bytes, size_t start, size_t end, bool& sentNamed);
    void handleStatus(const std::string& bytes, size_t start, size_t end);
    void writeChangeRequests(SharedObjectMessageWriter& writer, bool amf3);
    bool beginMessage(SharedObjectMessageWriter& writer, bool& amf3) const;
    void sendMessage(const SharedObjectMessageWriter& writer, bool amf3);
    void setChangeFlag(const std::string& name, uint8_t flag);
    std::string resolvedUri(const std::string& uri) const;

    void loadFile(const std::string& olderLayoutPath);
    // Moves the file aside and says so in the log.
    void keepUnreadable(const std::string& path);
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
    std::string m_rootUrl;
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

    SharedObjectConnection* m_connection = nullptr;
    uint32_t m_version = 0;
    double m_lastSendTime = 0;
    // Names in the order they were first marked.
    std::vector<std::pair<std::string, uint8_t>> m_changeFlags;
    bool m_awaitingAcknowledgement = false;
    bool m_initialSyncPending = true;
    bool m_remoteChangesPending = false;
};

} // namespace coreplayer
