/*
 * Keeps the data of a shared object and its file on disk in step. A load reads the file and
 * records the serialised bytes; a later flush serialises again and writes when the bytes differ or
 * the dirty flag is already set. Data without a property delete the file instead. Paths and flags
 * come from open, which has to run before a load or save. Closing saves first, then sends what is
 * pending and leaves the connection; detaching also breaks with store and owner.
 */
#include "player/storage/shared/SharedObjectCore.h"

#include "player/core/util/CStrings.h"
#include "player/storage/FileManager.h"
#include "player/storage/shared/AtomicFileSave.h"
#include "player/storage/shared/SharedObjectConnection.h"
#include "player/storage/shared/SharedObjectFile.h"
#include "player/storage/shared/SharedObjectMessage.h"
#include "player/storage/shared/SharedObjectStore.h"

namespace coreplayer {

SharedObjectCore::SharedObjectCore(SharedObjectStore& store, FileManager& files) : m_store(&store), m_files(files) {}

SharedObjectCore::~SharedObjectCore()
{
    // The object's own class has closed it: its data are gone by now.
    if (m_store)
        m_store->unlink(this);
}

void SharedObjectCore::open(const std::string& name, const SharedObjectPlaces& places, uint16_t flags, bool trusted,
    const std::string& creatorUrl)
{
    m_name = !name.empty() && name[0] == '/' ? name.substr(1) : name;
    m_key = places.key;
    m_places = places;
    m_flags = flags;
    m_trusted = trusted;
    m_creatorUrl = creatorUrl;
}

std::string SharedObjectCore::targetPath() const
{
    return m_trusted ? m_places.firstPath : m_places.secondPath;
}

std::string SharedObjectCore::temporaryPathFor(const std::string& target)
{
    // Without two characters to replace there is no temporary name; the empty result makes
    // readFile and deleteFiles pass over it.
    if (target.size() < 2)
        return std::string();
    return target.substr(0, target.size() - 2) + kTemporarySuffix;
}

void SharedObjectCore::readFile(const std::string& olderLayoutPath)
{
    // A save cut short leaves its temporary file; the target is still whole.
    const std::string leftover = temporaryPathFor(targetPath());
    if (!leftover.empty() && m_files.exists(leftover))
        m_files.deleteFile(leftover);
    loadFile(olderLayoutPath);
    // The copy of the bytes now matches what was loaded.
    const bool dirty = m_dirty;
    // Recording the bytes sets the dirty flag, though loading changed nothing, so the earlier
    // value is put back. A migration whose flush failed thus stays dirty and the next flush tries
    // again.
    detectChange();
    m_dirty = dirty;
}

void SharedObjectCore::loadFile(const std::string& olderLayoutPath)
{
    std::string path = m_places.existingPath;
    const bool migrate = path.empty();
    if (migrate)
        path = olderLayoutPath;
    std::string file;
    if (path.empty() || !m_files.exists(path) || !readWholeFile(m_files, path, file))
        return;
    // The next save writes over a damaged file in the current place, which
    // is therefore kept aside; the saves never write a file of the older
    // layout.
    if (file.size() >= SharedObjectFile::kMinimumLength) {
        SharedObjectFile::Body body;
        if (!SharedObjectFile::parse(file, body)) {
            if (!migrate)
                keepUnreadable(path);
            return;
        }
        m_serverWord = body.serverWord;
        // The lengths are compared too, because a C string comparison would end at a zero byte
        // inside a name. Upper and lower case count as the same; a file with another name gives
        // the object only its server word.
        if (body.name.size() == m_name.size() && equalsNoCase(body.name.c_str(), m_name.c_str())) {
            if (!readData(file, body.dataStart, body.dataEnd) && !migrate) {
                keepUnreadable(path);
                return;
            }
            afterRead();
        }
    }
    // The older file goes only once its data are safe in the new place.
    if (migrate) {
        m_dirty = true;
        // The path test keeps the file just written when both layouts lead to the same place.
        if (flush(false, 0) && path != targetPath())
            m_files.deleteFile(path);
    }
}

void SharedObjectCore::keepUnreadable(const std::string& path)
{
    const std::string keptAs = path + kUnreadableSuffix;
    if (m_files.moveItem(path, keptAs, true))
        logLine("The shared object file " + path + " cannot be read: it is kept as " + keptAs
                + " and the object starts empty.");
    else
        logLine("The shared object file " + path + " cannot be read, nor kept aside: the object starts empty.");
}

bool SharedObjectCore::serialize(std::string& bytes, bool& empty)
{
    std::string section;
    empty = !writeData(section);
    // Has to follow writeData, as it tells of that write. Failure and empty differ: empty data
    // still return true, and flush then deletes the file.
    if (lastWriteFailed())
        return false;
    return SharedObjectFile::compose(m_name, m_serverWord, section, m_places.longName, bytes);
}

void SharedObjectCore::detectChange()
{
    std::string bytes;
    bool empty = false;
    if (!serialize(bytes, empty))
        return;
    // The first successful call finds no recorded bytes and so counts as a change.
    if (m_hasLastBytes && bytes == m_lastBytes)
        return;
    m_lastBytes = std::move(bytes);
    m_hasLastBytes = true;
    m_dirty = true;
}

bool SharedObjectCore::flush(bool, double)
{
    // No storage limit applies: the minimum space and the unlimited flag
    // change nothing.
    if ((m_flags & kPersistedLocally) == 0)
        return false;
    detectChange();
    if (!m_dirty)
        return true;
    std::string bytes;
    bool empty = false;
    if (!serialize(bytes, empty) || m_places.secondPath.empty())
        return false;
    // The dirty flag alone remembers a failed write: detectChange has already recorded these bytes
    // and would find no difference next time.
    if (!writeFile(bytes, empty))
        return false;
    m_dirty = false;
    return true;
}

bool SharedObjectCore::clear()
{
    createData(true);
    // Set by hand so that the file is deleted even when the empty data equal the recorded bytes.
    // An object not persisted locally is emptied too, but flush then answers false.
    m_dirty = true;
    return flush(true, 0);
}

uint32_t SharedObjectCore::size()
{
    std::string bytes;
    bool empty = false;
    if (!serialize(bytes, empty) || empty)
        return 0;
    return static_cast<uint32_t>(bytes.size());
}

void SharedObjectCore::close()
{
    if (playerGoingAway())
        return;
    if (m_flags & kPersistedLocally)
        flush(false, 0);
    if (isLocal() || !m_connection)
        return;
    // The changes go out before the release, and force passes over the send interval. While an
    // acknowledgement is awaited nothing is sent here.
    sendPendingChanges(true);
    SharedObjectMessageWriter writer;
    bool amf3 = false;
    if (beginMessage(writer, amf3)) {
        writer.addEvent(SharedObjectEvent::kRelease);
        sendMessage(writer, amf3);
    }
    disconnect();
}

bool SharedObjectCore::detach()
{
    // A second call answers false, so a caller is told to delete the core at most once.
    if (m_detached)
        return false;
    // The order matters: close still uses the connection that abandon lets go.
    close();
    abandon();
    return forgetOwner();
}

void SharedObjectCore::abandon()
{
    m_detached = true;
    // No connection may reach a core that is going.
    if (m_connection) {
        m_connection->forgetObject(*this);
        m_connection = nullptr;
    }
    if (m_store)
        m_store->unlink(this);
    m_store = nullptr;
}

bool SharedObjectCore::deleteFiles(const std::string& target, const std::string& temporary)
{
    bool deleted = true;
    for (const std::string& path : {target, temporary, m_places.firstPath}) {
        // Calling deleteFile before the earlier result is looked at lets each file be tried
        // although one before it failed.
        if (!path.empty() && m_files.exists(path))
            deleted = m_files.deleteFile(path) && deleted;
    }
    if (deleted)
        m_places.existingPath.clear();
    return deleted;
}

bool SharedObjectCore::writeFile(const std::string& bytes, bool deleteInstead)
{
    const std::string target = targetPath();
    const std::string temporary = temporaryPathFor(target);
    if (target.empty())
        return false;
    // A folder that cannot be made cannot hold the file: the save failed.
    if (!ensureParentFolder(m_files, temporary))
        return false;
    if (deleteInstead)
        return deleteFiles(target, temporary);
    if (!saveFileAtomically(m_files, target, temporary, bytes.data(), bytes.size()))
        return false;
    m_places.existingPath = target;
    return true;
}

} // namespace coreplayer
