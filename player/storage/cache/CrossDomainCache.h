#pragma once

// A player's cache of signed libraries: a private folder of library files
// named by the digest of their content, each with a record of when and how
// often it was used, a running size total, and a limit from the
// administrator's settings or the player's. The runtime never adds a
// library: it looks them up, keeps their records, measures and evicts.
// Sizes count in blocks of 4096 bytes; every record and the size file are
// saved so that a crash or a full volume keeps the old file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/security/Sha256.h"
#include "player/core/player/PlayerLibraryCache.h"

namespace coreplayer {

class CorePlayer;
class FileManager;
class PlatformGlobals;
class SettingsManager;

class CrossDomainCache final : public PlayerLibraryCache {
public:
    static constexpr const char* kDefaultFolderName = "AssetCache";
    static constexpr const char* kSizeFileName = "cacheSize.txt";
    static constexpr const char* kLibraryExtension = ".swz";
    static constexpr const char* kRecordExtension = ".heu";
    static constexpr int64_t kBlockSize = 4096;
    static constexpr int64_t kDefaultLimit = 0x1400000;
    // 40 hexadecimal digits and the extension.
    static constexpr size_t kEntryNameLength = 44;
    static constexpr size_t kSubfolderNameLength = 8;

    using Digest = host::Sha256Digest;

    // Sets up the folder; any failure leaves the cache off.
    CrossDomainCache(FileManager& files, const PlatformGlobals& globals, SettingsManager& settings,
        const std::string& folderName = kDefaultFolderName);

    // The player's cache, made on first use over the player's file manager
    // and settings; null for a player without a file manager.
    static CrossDomainCache* of(CorePlayer& player);

    // Empty when the cache is off.
    const std::string& folder() const { return m_folder; }
    // In bytes; 0 means no cache.
    int64_t cacheLimit();
    // The cached library whose content has the digest; its record counts
    // the use. None when the cache is off, holds no such file or the file's
    // content does not have that digest.
    std::optional<std::string> lookupLibrary(const Digest& digest, const char* origin);
    // Brings the cache under its limit; the new size.
    int64_t trimToLimit();
    int64_t addToCacheSize(int64_t delta);
    // The size file's total, or a recount of the cache's files that is
    // written there.
    int64_t currentSize();

    // One record file's entry: the whole milliseconds of its last use, its
    // use count and its stem (the file's own name, so that a record's text
    // never names what trimming removes).
    struct Entry {
        double lastUse = 0;
        int64_t useCount = 0;
        std::string stem;
    };
    // The entries of the folder's record files in listing order; a record
    // that ends before its use count is passed over, and so is a marked one
    // unless marked ones are asked for.
    std::vector<Entry> readEntryRecords(bool includeMarked);

private:
    struct Record;

    bool setUpFolder(const std::string& folderName);
    bool findOrMakeSubfolder(const std::string& parent, std::string& subfolder);
    std::string pathOf(const std::string& name) const { return m_folder + "/" + name; }
    bool readRecord(const std::string& path, Record& record);
    bool saveFile(const std::string& path, const std::string& bytes);
    void updateRecord(const std::string& path, const Digest& digest, const std::string& originDigest);
    bool readSizeFile(int64_t& size);
    int64_t recount();
    int64_t evict(bool includeFlagged, int64_t size);
    // Every entry of the folder whose name is not a cache entry's.
    void sweep();
    static int64_t countedSize(uint64_t bytes) { return kBlockSize * (static_cast<int64_t>(bytes) / kBlockSize + 1); }

    FileManager& m_files;
    const PlatformGlobals& m_globals;
    SettingsManager& m_settings;
    std::string m_folder;
    std::string m_sizeFile;
    // -1: computed from the settings; 0: off.
    int64_t m_knownLimit = 0;
    int64_t m_currentLimit = 0;
};

} // namespace coreplayer
