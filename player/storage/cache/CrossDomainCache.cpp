/*
 * Keeps libraries on disk as pairs of files, the library and a record of its use, both named after
 * the start of the library's digest. lookupLibrary() checks a file's content before it answers
 * with the path, then rewrites the record. trimToLimit() uses those records to delete the longest
 * unused pairs first. The total is kept in a size file and counted anew when that file cannot be
 * read, so deleting it is how the trimming steps force a fresh count. Everything lies in the
 * folder the constructor settles on.
 */
#include "player/storage/cache/CrossDomainCache.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "host/security/SecureRandom.h"
#include "host/security/Sha256.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/NumberText15.h"
#include "player/storage/FileManager.h"
#include "player/storage/settings/SettingsManager.h"
#include "player/storage/shared/AtomicFileSave.h"

namespace coreplayer {

namespace {

// 32 characters, without I, O, 0 and 1, so five random bits pick one evenly.
constexpr char kSubfolderAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr size_t kHexDigestLength = 64;
constexpr const char* kTemporarySuffix = ".new";

std::string upperHex(const uint8_t* bytes, size_t count)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

double nowMs()
{
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

bool endsWith(const std::string& text, const char* suffix)
{
    const std::string tail(suffix);
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The NUL-ended fields of a record, at most five.
std::vector<std::string> fieldsOf(const std::string& bytes)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (fields.size() < 5 && start < bytes.size()) {
        const size_t end = bytes.find('\0', start);
        // Bytes after the last NUL are not a field, so a record that was cut short loses its
        // unfinished end.
        if (end == std::string::npos)
            break;
        fields.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

int64_t leadingNumber(const std::string& text)
{
    // Text without a leading number gives 0, and a number out of range stops at the limits of
    // int64_t.
    return std::strtoll(text.c_str(), nullptr, 10);
}

// The digits before the first other character; 0 without a first digit.
double leadingDigits(const std::string& text)
{
    double value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The fields read from a record: its mark, last use and use count. The
// digest after them is not read, since the record file's own name names
// the entry.
constexpr size_t kRecordFields = 3;

} // namespace

struct CrossDomainCache::Record {
    // 0 while no change of origin has been seen. Any other value keeps the entry out of the first
    // round of eviction.
    int64_t flag = 0;
    // Milliseconds since 1970, as nowMs() gives them.
    double lastUse = 0;
    int64_t count = 0;
    // SHA-256 of the origin of the latest use in upper-case hex; empty when that use had none.
    std::string originDigest;
};

CrossDomainCache::CrossDomainCache(FileManager& files, const PlatformGlobals& globals, SettingsManager& settings,
    const std::string& folderName)
    : m_files(files), m_globals(globals), m_settings(settings)
{
    if (setUpFolder(folderName)) {
        m_sizeFile = pathOf(kSizeFileName);
        // A negative value means no fixed limit, so cacheLimit() works it out from the settings.
        m_knownLimit = -1;
    } else {
        // An empty folder marks a cache that could not be set up; counting, reading records and
        // trimming all test for it.
        m_folder.clear();
    }
}

// Made on the first request and owned by the player from then on. The answer is null while the
// player has no file manager or no globals.
CrossDomainCache* CrossDomainCache::of(CorePlayer& player)
{
    // The player holds no other library cache.
    if (!player.libraryCache()) {
        if (!player.fileManager() || !player.globals())
            return nullptr;
        player.setLibraryCache(
            std::make_unique<CrossDomainCache>(*player.fileManager(), *player.globals(), SettingsManager::of(player)));
    }
    return static_cast<CrossDomainCache*>(player.libraryCache());
}

bool CrossDomainCache::setUpFolder(const std::string& folderName)
{
    // The container's temporary folder is the user's alone; asking for it
    // makes it so before anything is cached under it.
    std::string privateFolder;
    std::string parent;
    if (!m_files.systemTempFolder(privateFolder) || !m_files.runtimeTempFolder(parent))
        return false;
    parent += "/" + folderName;
    if (!m_files.createDirectories(parent))
        return false;
    std::string subfolder;
    if (!findOrMakeSubfolder(parent, subfolder))
        return false;
    m_folder = parent + "/" + subfolder;
    return true;
}

// Reuses the first folder whose name has the right length, which is how a later run finds the
// folder an earlier one made. A random name is drawn only when there is none.
bool CrossDomainCache::findOrMakeSubfolder(const std::string& parent, std::string& subfolder)
{
    FileEntry entry;
    // openListing() already fills in the first entry, so the body looks at it before asking for
    // the next one.
    for (std::unique_ptr<FileListing> listing = m_files.openListing(parent, entry); listing; ) {
        if (entry.isFolder && entry.name.size() == kSubfolderNameLength) {
            subfolder = entry.name;
            return true;
        }
        if (!listing->next(entry))
            break;
    }
    uint8_t bytes[kSubfolderNameLength];
    if (host::SecureRandom::current().copyBytes(bytes, sizeof bytes) != host::SecureRandom::kFilled)
        return false;
    subfolder.clear();
    for (const uint8_t byte : bytes)
        subfolder += kSubfolderAlphabet[byte & 31];
    return m_files.createDirectories(parent + "/" + subfolder);
}

// The first rule that applies decides: disabled local reading gives 0, then comes a known limit,
// then the configured size, then the user's setting.
int64_t CrossDomainCache::cacheLimit()
{
    if (m_globals.isLocalFileReadDisabled(nullptr))
        return 0;
    if (m_knownLimit >= 0)
        return m_knownLimit;
    if (m_globals.settings.assetCacheSizeGiven) {
        // Only the low 12 bits count, as megabytes: 100 becomes 104857600 bytes.
        m_currentLimit = static_cast<int32_t>(static_cast<uint32_t>(m_globals.settings.assetCacheSizeMB & 0xFFF) << 20);
    } else {
        const int32_t kilobytes = m_settings.getInt("secureCrossDomainCacheSize");
        // -1 selects the default; other values are kilobytes, so 10240 becomes 10485760 bytes.
        // They are widened before the shift to keep large settings from overflowing.
        m_currentLimit = kilobytes == -1 ? kDefaultLimit : static_cast<int64_t>(kilobytes) << 10;
    }
    return m_currentLimit;
}

std::optional<std::string> CrossDomainCache::lookupLibrary(const Digest& digest, const char* origin)
{
    // A limit of 0 turns lookups off, even for libraries still on disk.
    if (cacheLimit() == 0)
        return std::nullopt;
    // The name uses 20 of the 32 digest bytes, 40 hex characters. It therefore does not prove the
    // content, which is compared with the full digest below.
    const std::string stem = upperHex(digest.data(), 20);
    const std::string library = pathOf(stem + kLibraryExtension);
    std::string content;
    if (!m_files.exists(library) || !readWholeFile(m_files, library, content))
        return std::nullopt;
    // Only a copy whose content is what was asked for stands in for it.
    Digest actual{};
    if (!host::sha256(content.data(), content.size(), actual) || actual != digest)
        return std::nullopt;
    std::string originDigest;
    Digest originBytes{};
    if (origin && host::sha256(origin, std::char_traits<char>::length(origin), originBytes))
        originDigest = upperHex(originBytes.data(), originBytes.size());
    // Reached only after the content has matched, so a damaged or wrong file does not count as
    // used.
    updateRecord(pathOf(stem + kRecordExtension), digest, originDigest);
    return library;
}

// The record is filled in only on success. updateRecord() relies on that: with no readable record
// it goes on from the defaults, flag 0 and count 0.
bool CrossDomainCache::readRecord(const std::string& path, Record& record)
{
    std::string bytes;
    if (!m_files.exists(path) || !readWholeFile(m_files, path, bytes))
        return false;
    const std::vector<std::string> fields = fieldsOf(bytes);
    if (fields.size() < kRecordFields)
        return false;
    record.flag = leadingNumber(fields[0]);
    record.lastUse = leadingDigits(fields[1]);
    record.count = leadingNumber(fields[2]);
    // The origin's digest is the optional fifth field, which a use without an origin leaves out.
    if (fields.size() > 4)
        record.originDigest = fields[4];
    return true;
}

// A temporary left over from an entry file is four characters too long for an entry name, so
// sweep() removes it.
bool CrossDomainCache::saveFile(const std::string& path, const std::string& bytes)
{
    return saveFileAtomically(m_files, path, path + kTemporarySuffix, bytes.data(), bytes.size());
}

void CrossDomainCache::updateRecord(const std::string& path, const Digest& digest, const std::string& originDigest)
{
    Record old;
    readRecord(path, old);
    int64_t flag = old.flag;
    // The flag goes from 0 to 1 when both origins are known and differ: a use from one origin
    // followed by a use from another sets it. Once set, it is carried over into each later record.
    if (flag == 0 && old.originDigest.size() == kHexDigestLength && originDigest.size() == kHexDigestLength &&
        old.originDigest != originDigest)
        flag = 1;
    char time[kNumberText15Size];
    std::string bytes = std::to_string(flag);
    bytes += '\0';
    bytes += formatNumber15(nowMs(), time);
    bytes += '\0';
    bytes += std::to_string(old.count + 1);
    bytes += '\0';
    bytes += upperHex(digest.data(), digest.size());
    bytes += '\0';
    // Without an origin the record ends after four fields. The earlier origin is then forgotten,
    // and the next use has nothing to be compared with.
    if (originDigest.size() == kHexDigestLength) {
        bytes += originDigest;
        bytes += '\0';
    }
    // A record that cannot be saved keeps the old one; the use goes uncounted.
    static_cast<void>(saveFile(path, bytes));
}

bool CrossDomainCache::readSizeFile(int64_t& size)
{
    std::string bytes;
    if (m_sizeFile.empty() || !m_files.exists(m_sizeFile) || !readWholeFile(m_files, m_sizeFile, bytes))
        return false;
    // The number ends at the first NUL; a file without one is taken whole.
    size = leadingNumber(bytes.substr(0, bytes.find('\0')));
    return true;
}

int64_t CrossDomainCache::addToCacheSize(int64_t delta)
{
    int64_t size = 0;
    readSizeFile(size);
    size += delta;
    std::string bytes = std::to_string(size);
    bytes += '\0';
    static_cast<void>(saveFile(m_sizeFile, bytes));
    return size;
}

// A stored total is taken as it stands, without looking at the folder. Only when it cannot be read
// is the folder counted and the result saved for the next call.
int64_t CrossDomainCache::currentSize()
{
    int64_t size = 0;
    if (readSizeFile(size))
        return size;
    size = recount();
    std::string bytes = std::to_string(size);
    bytes += '\0';
    if (!m_sizeFile.empty())
        static_cast<void>(saveFile(m_sizeFile, bytes));
    return size;
}

// As trimming charges them: each library its blocks and one more, each
// record one block, and one for the size file the total goes into.
int64_t CrossDomainCache::recount()
{
    if (m_folder.empty())
        return 0;
    int64_t size = kBlockSize;
    FileEntry entry;
    for (std::unique_ptr<FileListing> listing = m_files.openListing(m_folder, entry); listing;) {
        uint64_t bytes = 0;
        if (!entry.isFolder && entry.name.size() == kEntryNameLength) {
            // A library whose size cannot be read adds nothing to the total.
            if (endsWith(entry.name, kLibraryExtension) && m_files.fileSize(pathOf(entry.name), bytes))
                size += countedSize(bytes);
            else if (endsWith(entry.name, kRecordExtension))
                size += kBlockSize;
        }
        if (!listing->next(entry))
            break;
    }
    return size;
}

// Entries are found through their records, so a library without a readable record is not offered
// for eviction. With includeMarked false, flagged records are left out as well.
std::vector<CrossDomainCache::Entry> CrossDomainCache::readEntryRecords(bool includeMarked)
{
    std::vector<Entry> entries;
    FileEntry found;
    for (std::unique_ptr<FileListing> listing = m_folder.empty() ? nullptr : m_files.openListing(m_folder, found);
         listing;) {
        Record record;
        if (!found.isFolder && found.name.size() == kEntryNameLength && endsWith(found.name, kRecordExtension) &&
            readRecord(pathOf(found.name), record) && (includeMarked || record.flag == 0))
            entries.push_back({record.lastUse, record.count, found.name.substr(0, kEntryNameLength - 4)});
        if (!listing->next(found))
            break;
    }
    return entries;
}

int64_t CrossDomainCache::evict(bool includeFlagged, int64_t size)
{
    std::vector<Entry> entries = readEntryRecords(includeFlagged);
    if (!entries.empty()) {
        // The target is the number of bytes to free, which brings the cache down to 60% of its
        // limit and leaves room before the next trim. A limit of 1000 and a size of 1200 give 600;
        // a limit of 0 gives the whole size.
        int64_t target = size - static_cast<int64_t>(static_cast<float>(m_currentLimit) * 0.6f);
        // Longest unused first; the use count plays no part in the order.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        for (const Entry& entry : entries) {
            if (target <= 0)
                break;
            const std::string library = pathOf(entry.stem + kLibraryExtension);
            uint64_t bytes = 0;
            // The target shrinks only by what was really deleted, so a file that cannot be removed
            // makes the loop go on to further entries.
            if (m_files.fileSize(library, bytes) && m_files.deleteFile(library))
                target -= countedSize(bytes);
            if (m_files.deleteFile(pathOf(entry.stem + kRecordExtension)))
                target -= kBlockSize;
        }
    }
    // The stored total no longer fits after the deletions. With its file gone, currentSize()
    // counts what is left.
    m_files.deleteFile(m_sizeFile);
    return currentSize();
}

// Removes everything in the folder, subfolders included, whose name does not have the length of an
// entry name.
void CrossDomainCache::sweep()
{
    std::vector<std::string> strays;
    FileEntry entry;
    for (std::unique_ptr<FileListing> listing = m_files.openListing(m_folder, entry); listing;) {
        if (entry.name.size() != kEntryNameLength)
            strays.push_back(entry.name);
        if (!listing->next(entry))
            break;
    }
    // Deleting waits until the listing has been read to its end, so the folder does not change
    // while it is being walked.
    for (const std::string& name : strays)
        m_files.deleteAnything(pathOf(name));
}

// Goes only as far as needed: unflagged entries first, then stray files, and flagged entries last.
// Answers the size that remains, or 0 without a folder.
int64_t CrossDomainCache::trimToLimit()
{
    const int64_t limit = cacheLimit();
    if (m_folder.empty())
        return 0;
    // cacheLimit() can return early without storing its answer, and evict() reckons its target
    // from this field.
    m_currentLimit = limit;
    const int64_t size = currentSize();
    if (limit >= size)
        return size;
    const int64_t afterUnflagged = evict(false, size);
    if (limit >= afterUnflagged)
        return afterUnflagged;
    sweep();
    // Sweeping does not track the bytes it frees, so the total is counted afresh before flagged
    // entries are given up.
    m_files.deleteFile(m_sizeFile);
    const int64_t recounted = currentSize();
    if (limit < recounted)
        return evict(true, recounted);
    return recounted;
}

} // namespace coreplayer
