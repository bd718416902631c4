/*
 * Puts a layer between SQLite and the platform's default VFS that keeps a keyed database sealed on
 * disk while SQLite sees clear pages. Opening a main file creates a cipher state, which its
 * rollback journal finds through a registry and shares. Reads and writes of a keyed main file go
 * page by page through one buffer under the state's lock; files without a key pass unchanged. A
 * key comes in through applyKey on an open connection or, for an attach, through a thread-local
 * that the open picks up. Rekeying rewrites the pages in place beneath SQLite.
 */
#include "player/storage/sql/EncryptingVfs.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace coreplayer {
namespace {

constexpr char kVfsName[] = "vyr-encrypting";
constexpr uint8_t kFormatString[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', 0};
// Page 1 keeps its salt and the header fields up to the reserved-byte count
// in the clear.
constexpr size_t kClearHeaderBytes = 24;
constexpr size_t kPageSizeOffset = 16;
constexpr size_t kReserveOffset = 20;
// Journal records are told apart from main-file pages in the sealed context.
constexpr uint64_t kJournalContext = uint64_t{1} << 63;

// What the main file of one handle and its journals share.
struct CipherState {
    // Guards the members below. It is not recursive, so helpers that take a CipherState expect the
    // caller to hold it already.
    std::mutex lock;
    bool keyed = false;
    PageCipher cipher;
    // What every seal and open of the file and its journals works in.
    PageCipher::Context work;
    // One buffer serves the file and its journals, so a span into it is good only until its next
    // use under the lock.
    std::vector<uint8_t> page;
    PageCipher::Salt salt{};
    uint32_t pageSize = 0;
    // The main file under the VFS: a journal replayed before the database
    // was first read learns the page size from its header.
    sqlite3_file* mainFile = nullptr;
};

// Plain files carry a null state, so the kind must be tested before the state or its lock is used.
enum class FileKind { Main, Journal, Plain };

// SQLite allocates this as raw memory of szOsFile bytes: this header first, then the real VFS's
// own file object. The base must stay the first member, because SQLite's handle is cast straight
// to this type.
struct VfsFile {
    sqlite3_file base;
    FileKind kind;
    std::shared_ptr<CipherState> state;
    // The exact pointer passed to the open; the registry compares addresses, not text.
    const char* registeredName;

    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + realOffset()); }
    // Rounds up to a multiple of 16 so that the real file object is aligned: a 40-byte header
    // gives 40 + 15 = 55, and with the low four bits cleared the offset is 48.
    static constexpr size_t realOffset() { return (sizeof(VfsFile) + 15) & ~size_t{15}; }
};

sqlite3_vfs* g_real = nullptr;

// The key for the database file that an attach on this thread opens next.
thread_local const PageCipher::Key* t_attachKey = nullptr;
thread_local bool t_attachedEmpty = false;

// Main files by the name SQLite opened them with, so that a journal finds
// the state of its database.
std::mutex g_registryLock;
// The references are weak, so the registry keeps no state alive; the open files own it.
std::unordered_map<const char*, std::weak_ptr<CipherState>> g_registry;

VfsFile* asFile(sqlite3_file* file) { return reinterpret_cast<VfsFile*>(file); }

// The size is big-endian, and 65536 does not fit in two bytes, so it is stored as 1: bytes 0x10
// 0x00 give 4096, and 0x00 0x01 give 65536. The answer is 0 for a size that is not a power of two
// from 512 to 65536, or for too small a reserve.
uint32_t pageSizeField(const uint8_t* header) {
    uint32_t size = (uint32_t{header[kPageSizeOffset]} << 8) | header[kPageSizeOffset + 1];
    if (size == 1)
        size = 65536;
    bool powerOfTwo = size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
    return powerOfTwo && header[kReserveOffset] >= PageCipher::kReservedBytes ? size : 0;
}

// Learns the page size of a keyed database from its clear header bytes.
int learnPageSize(CipherState& state) {
    // SQLITE_OK does not promise a size: it stays 0 when the main file is closed or its header
    // does not fit, so callers test it as well.
    if (state.pageSize != 0 || !state.mainFile)
        return SQLITE_OK;
    uint8_t header[kClearHeaderBytes];
    // Goes straight to the file below, because a read through this VFS would take the lock the
    // caller already holds.
    int rc = state.mainFile->pMethods->xRead(state.mainFile, header, sizeof header, 0);
    if (rc != SQLITE_OK)
        return rc;
    state.pageSize = pageSizeField(header);
    return SQLITE_OK;
}

// The state's one page buffer, `size` bytes long; the caller holds the
// state's lock.
std::span<uint8_t> pageBuffer(CipherState& state, size_t size) {
    state.page.resize(size);
    return state.page;
}

bool openMainPage(CipherState& state, std::span<uint8_t> page, uint64_t number) {
    if (number != 1)
        return state.cipher.open(state.work, page, 0, number);
    // On disk, page 1 holds the salt where SQLite expects its format string. A salt other than the
    // state's is refused, and once the page opens the string is put back.
    if (std::memcmp(page.data(), state.salt.data(), state.salt.size()) != 0 ||
        !state.cipher.open(state.work, page, kClearHeaderBytes, number))
        return false;
    std::memcpy(page.data(), kFormatString, sizeof kFormatString);
    return true;
}

bool sealMainPage(CipherState& state, std::span<uint8_t> page, uint64_t number) {
    if (number != 1)
        return state.cipher.seal(state.work, page, 0, number);
    std::memcpy(page.data(), state.salt.data(), state.salt.size());
    return state.cipher.seal(state.work, page, kClearHeaderBytes, number);
}

// Reads page `index` (from 0) of a keyed main file into `page`, opened.
// SQLITE_IOERR_SHORT_READ when the page is not (wholly) there; a page 1
// that does not open reads as zeros, which SQLite takes for "not a database".
int readMainPage(VfsFile* file, CipherState& state, std::span<uint8_t> page, uint64_t index) {
    int rc = file->real()->pMethods->xRead(file->real(), page.data(), static_cast<int>(page.size()),
                                           static_cast<sqlite3_int64>(index * page.size()));
    if (rc == SQLITE_IOERR_SHORT_READ) {
        std::fill(page.begin(), page.end(), 0);
        return rc;
    }
    if (rc != SQLITE_OK)
        return rc;
    if (openMainPage(state, page, index + 1))
        return SQLITE_OK;
    std::fill(page.begin(), page.end(), 0);
    return index == 0 ? SQLITE_OK : SQLITE_IOERR_DATA;
}

// Pages open only as a whole, so each request is served from full pages. With 4096-byte pages, 100
// bytes at offset 4000 take 96 from the end of index 0 and 4 from the start of index 1. A short
// page does not stop the walk, since its zeros still have to reach the caller's buffer.
int readMain(VfsFile* file, CipherState& state, uint8_t* out, int amount, sqlite3_int64 offset) {
    int rc = learnPageSize(state);
    if (rc != SQLITE_OK || state.pageSize == 0) {
        if (rc == SQLITE_OK) // a header that is not ours: nothing opens
            std::memset(out, 0, static_cast<size_t>(amount));
        return rc;
    }
    std::span<uint8_t> page = pageBuffer(state, state.pageSize);
    bool shortRead = false;
    uint64_t end = static_cast<uint64_t>(offset) + static_cast<uint64_t>(amount);
    for (uint64_t at = static_cast<uint64_t>(offset); at < end;) {
        uint64_t index = at / state.pageSize;
        uint64_t within = at % state.pageSize;
        uint64_t count = std::min<uint64_t>(state.pageSize - within, end - at);
        rc = readMainPage(file, state, page, index);
        if (rc == SQLITE_IOERR_SHORT_READ)
            shortRead = true;
        else if (rc != SQLITE_OK)
            return rc;
        std::memcpy(out + (at - static_cast<uint64_t>(offset)), page.data() + within, count);
        at += count;
    }
    return shortRead ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

int writeMain(VfsFile* file, CipherState& state, const uint8_t* data, int amount, sqlite3_int64 offset) {
    // The first write of a new database brings its own header, so the page size comes from the
    // data; the file has nothing to learn it from yet.
    if (offset == 0 && static_cast<size_t>(amount) >= kClearHeaderBytes) {
        // Page 1 carries the page size and the reserve: a page without room
        // for the nonce and tag cannot be sealed.
        state.pageSize = pageSizeField(data);
        if (state.pageSize == 0)
            return SQLITE_IOERR_WRITE;
    } else if (int rc = learnPageSize(state); rc != SQLITE_OK) {
        return rc;
    }
    if (state.pageSize == 0)
        return SQLITE_IOERR_WRITE;
    std::span<uint8_t> page = pageBuffer(state, state.pageSize);
    uint64_t end = static_cast<uint64_t>(offset) + static_cast<uint64_t>(amount);
    for (uint64_t at = static_cast<uint64_t>(offset); at < end;) {
        uint64_t index = at / state.pageSize;
        uint64_t within = at % state.pageSize;
        uint64_t count = std::min<uint64_t>(state.pageSize - within, end - at);
        // The seal covers the whole page, so a partial write first needs the rest of it opened. A
        // page not yet in the file counts as zeros.
        if (count != state.pageSize) {
            int rc = readMainPage(file, state, page, index);
            if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
                return rc;
        }
        std::memcpy(page.data() + within, data + (at - static_cast<uint64_t>(offset)), count);
        // Page numbers count from 1 as in SQLite, so index 0 is sealed as page 1 with its clear
        // header. Sealing works in place, and the buffer holds no clear page afterwards.
        if (!sealMainPage(state, page, index + 1))
            return SQLITE_IOERR_WRITE;
        int rc = file->real()->pMethods->xWrite(file->real(), page.data(), static_cast<int>(page.size()),
                                                static_cast<sqlite3_int64>(index * state.pageSize));
        if (rc != SQLITE_OK)
            return rc;
        at += count;
    }
    return SQLITE_OK;
}

// In a rollback journal a page record's data is the one transfer of exactly
// a page at an offset 4 past a multiple of 8: records follow the 4-byte page
// number, and headers start on sector boundaries.
bool isJournalPage(CipherState& state, int amount, sqlite3_int64 offset) {
    // With a 512-byte journal header the first page number is at 512 and its data at 516, which
    // leaves 4. With 4096-byte pages the next data starts 4 + 4096 + 4 = 4104 bytes later, at
    // 4620, and again leaves 4.
    if (offset % 8 != 4 || learnPageSize(state) != SQLITE_OK)
        return false;
    return state.pageSize != 0 && static_cast<uint32_t>(amount) == state.pageSize;
}

int fileRead(sqlite3_file* handle, void* out, int amount, sqlite3_int64 offset) {
    VfsFile* file = asFile(handle);
    if (file->kind != FileKind::Plain) {
        std::lock_guard guard(file->state->lock);
        CipherState& state = *file->state;
        if (state.keyed && file->kind == FileKind::Main)
            return readMain(file, state, static_cast<uint8_t*>(out), amount, offset);
        if (state.keyed && isJournalPage(state, amount, offset)) {
            int rc = file->real()->pMethods->xRead(file->real(), out, amount, offset);
            if (rc != SQLITE_OK)
                return rc;
            // The caller's buffer is opened in place. The context must be the journal bit with the
            // same offset that fileWrite sealed the record with.
            std::span<uint8_t> page(static_cast<uint8_t*>(out), static_cast<size_t>(amount));
            return state.cipher.open(state.work, page, 0, kJournalContext | static_cast<uint64_t>(offset)) ? SQLITE_OK
                                                                                              : SQLITE_IOERR_DATA;
        }
    }
    return file->real()->pMethods->xRead(file->real(), out, amount, offset);
}

int fileWrite(sqlite3_file* handle, const void* data, int amount, sqlite3_int64 offset) {
    VfsFile* file = asFile(handle);
    if (file->kind != FileKind::Plain) {
        std::lock_guard guard(file->state->lock);
        CipherState& state = *file->state;
        if (state.keyed && file->kind == FileKind::Main)
            return writeMain(file, state, static_cast<const uint8_t*>(data), amount, offset);
        if (state.keyed && isJournalPage(state, amount, offset)) {
            // The data is const and stays in use by SQLite, so a copy is sealed.
            std::span<uint8_t> page = pageBuffer(state, static_cast<size_t>(amount));
            std::memcpy(page.data(), data, page.size());
            if (!state.cipher.seal(state.work, page, 0, kJournalContext | static_cast<uint64_t>(offset)))
                return SQLITE_IOERR_WRITE;
            return file->real()->pMethods->xWrite(file->real(), page.data(), amount, offset);
        }
    }
    return file->real()->pMethods->xWrite(file->real(), data, amount, offset);
}

int fileClose(sqlite3_file* handle) {
    VfsFile* file = asFile(handle);
    int rc = file->real()->pMethods->xClose(file->real());
    if (file->kind == FileKind::Main) {
        // The name's memory may be reused after the close, and a later open could get the same
        // address; an entry left behind would then lead to the wrong state.
        std::lock_guard guard(g_registryLock);
        g_registry.erase(file->registeredName);
        std::lock_guard stateGuard(file->state->lock);
        // A journal may hold the state longer, and learnPageSize must not read through a closed
        // file.
        file->state->mainFile = nullptr;
    }
    // Comes after the guards' scope, because this may drop the last reference and with it the
    // mutex they unlock.
    file->state.~shared_ptr();
    return rc;
}

// The calls from here to fileShmUnmap go through unchanged: a sealed page takes as many bytes as a
// clear one, so sizes and offsets mean the same above and below this layer.
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) { return asFile(f)->real()->pMethods->xTruncate(asFile(f)->real(), size); }
int fileSync(sqlite3_file* f, int flags) { return asFile(f)->real()->pMethods->xSync(asFile(f)->real(), flags); }
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return asFile(f)->real()->pMethods->xFileSize(asFile(f)->real(), size); }
int fileLock(sqlite3_file* f, int level) { return asFile(f)->real()->pMethods->xLock(asFile(f)->real(), level); }
int fileUnlock(sqlite3_file* f, int level) { return asFile(f)->real()->pMethods->xUnlock(asFile(f)->real(), level); }
int fileCheckReservedLock(sqlite3_file* f, int* out) {
    return asFile(f)->real()->pMethods->xCheckReservedLock(asFile(f)->real(), out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
    return asFile(f)->real()->pMethods->xFileControl(asFile(f)->real(), op, arg);
}
int fileSectorSize(sqlite3_file* f) { return asFile(f)->real()->pMethods->xSectorSize(asFile(f)->real()); }
int fileDeviceCharacteristics(sqlite3_file* f) {
    return asFile(f)->real()->pMethods->xDeviceCharacteristics(asFile(f)->real());
}
int fileShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return asFile(f)->real()->pMethods->xShmMap(asFile(f)->real(), region, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return asFile(f)->real()->pMethods->xShmLock(asFile(f)->real(), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* f) { asFile(f)->real()->pMethods->xShmBarrier(asFile(f)->real()); }
int fileShmUnmap(sqlite3_file* f, int deleteFlag) {
    return asFile(f)->real()->pMethods->xShmUnmap(asFile(f)->real(), deleteFlag);
}

// Version 2: no memory-mapped reads, which would bypass the page opening.
const sqlite3_io_methods kFileMethods = {
    2,         fileClose,      fileRead,          fileWrite,   fileTruncate, fileSync,
    fileSize,  fileLock,       fileUnlock,        fileCheckReservedLock,     fileControl,
    fileSectorSize, fileDeviceCharacteristics, fileShmMap, fileShmLock, fileShmBarrier, fileShmUnmap,
    nullptr,   nullptr,
};

// Null when the database was not opened here as a main file or its state is already gone; vfsOpen
// then treats the journal as plain.
std::shared_ptr<CipherState> stateOfDatabase(const char* databaseName) {
    std::lock_guard guard(g_registryLock);
    auto found = g_registry.find(databaseName);
    return found == g_registry.end() ? nullptr : found->second.lock();
}

int keyFile(VfsFile* file, std::span<const uint8_t, PageCipher::kKeyBytes> key, bool& empty);

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* handle, int flags, int* outFlags) {
    VfsFile* file = asFile(handle);
    // A null method table tells SQLite there is nothing to close, which is what each failed return
    // below needs.
    file->base.pMethods = nullptr;
    FileKind kind = FileKind::Plain;
    std::shared_ptr<CipherState> state;
    if (name && (flags & SQLITE_OPEN_MAIN_DB)) {
        kind = FileKind::Main;
        state = std::make_shared<CipherState>();
    } else if (name && (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL))) {
        // The registry is keyed by address, so this relies on SQLite giving back the very pointer
        // the main file was opened with.
        state = stateOfDatabase(sqlite3_filename_database(name));
        if (state) {
            std::lock_guard guard(state->lock);
            // Write-ahead frames would not be recognised as pages: the first frame's data starts
            // at 32 + 24 = 56, a multiple of 8 and not 4 past one. A keyed database is therefore
            // refused this mode.
            if (state->keyed && (flags & SQLITE_OPEN_WAL))
                return SQLITE_CANTOPEN;
            kind = FileKind::Journal;
        }
    }
    int rc = g_real->xOpen(g_real, name, file->real(), flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    // The memory is raw here, so the member has to be constructed, not assigned. This waits for
    // the real open to succeed, so the returns above leave nothing to destroy.
    new (&file->state) std::shared_ptr<CipherState>(std::move(state));
    file->kind = kind;
    file->registeredName = name;
    if (kind == FileKind::Main) {
        file->state->mainFile = file->real();
        std::lock_guard guard(g_registryLock);
        g_registry[name] = file->state;
    }
    file->base.pMethods = &kFileMethods;
    if (kind == FileKind::Main && t_attachKey) {
        const PageCipher::Key* key = t_attachKey;
        // The key is taken once: a later open on this thread must not get it, and the null tells
        // attach that it was used.
        t_attachKey = nullptr;
        if (int rc = keyFile(file, *key, t_attachedEmpty); rc != SQLITE_OK) {
            fileClose(handle);
            file->base.pMethods = nullptr;
            return rc;
        }
    }
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_real->xFullPathname(g_real, name, size, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void vfsDlError(sqlite3_vfs*, int size, char* out) { g_real->xDlError(g_real, size, out); }
void (*vfsDlSym(sqlite3_vfs*, void* library, const char* symbol))(void) { return g_real->xDlSym(g_real, library, symbol); }
void vfsDlClose(sqlite3_vfs*, void* library) { g_real->xDlClose(g_real, library); }
int vfsRandomness(sqlite3_vfs*, int size, char* out) { return g_real->xRandomness(g_real, size, out); }
int vfsSleep(sqlite3_vfs*, int micros) { return g_real->xSleep(g_real, micros); }
int vfsCurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int vfsGetLastError(sqlite3_vfs*, int size, char* out) { return g_real->xGetLastError(g_real, size, out); }
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

sqlite3_vfs g_vfs;

void registerVfs() {
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs = sqlite3_vfs{};
    g_vfs.iVersion = 2;
    // Room for the header up to the aligned offset plus the real VFS's file object; with less, the
    // real open would write past SQLite's allocation.
    g_vfs.szOsFile = static_cast<int>(VfsFile::realOffset()) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = kVfsName;
    g_vfs.xOpen = vfsOpen;
    g_vfs.xDelete = vfsDelete;
    g_vfs.xAccess = vfsAccess;
    g_vfs.xFullPathname = vfsFullPathname;
    g_vfs.xDlOpen = vfsDlOpen;
    g_vfs.xDlError = vfsDlError;
    g_vfs.xDlSym = vfsDlSym;
    g_vfs.xDlClose = vfsDlClose;
    g_vfs.xRandomness = vfsRandomness;
    g_vfs.xSleep = vfsSleep;
    g_vfs.xCurrentTime = vfsCurrentTime;
    g_vfs.xGetLastError = vfsGetLastError;
    g_vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    // The 0 leaves the platform's VFS as the default, so a connection uses this one only by name.
    sqlite3_vfs_register(&g_vfs, 0);
}

// The file of the database `schema` of `db` when it was opened through this VFS.
VfsFile* schemaFile(sqlite3* db, const char* schema) {
    sqlite3_file* handle = nullptr;
    // The method table marks the handles opened here; the cast below would misread a handle of
    // another VFS.
    if (sqlite3_file_control(db, schema, SQLITE_FCNTL_FILE_POINTER, &handle) != SQLITE_OK || !handle ||
        handle->pMethods != &kFileMethods)
        return nullptr;
    return asFile(handle);
}

int readSalt(VfsFile* file, PageCipher::Salt& salt, bool& empty) {
    sqlite3_int64 size = 0;
    int rc = file->real()->pMethods->xFileSize(file->real(), &size);
    if (rc != SQLITE_OK)
        return rc;
    empty = size == 0;
    // A new file gets a random salt, which reaches the disk when page 1 is first written; an
    // existing file keeps the salt in its first bytes.
    if (empty)
        return RAND_bytes(salt.data(), static_cast<int>(salt.size())) == 1 ? SQLITE_OK : SQLITE_NOMEM;
    rc = file->real()->pMethods->xRead(file->real(), salt.data(), static_cast<int>(salt.size()), 0);
    return rc == SQLITE_IOERR_SHORT_READ ? SQLITE_OK : rc; // a stub of a file fails at its first read
}

// Turns sealing on for an open file, only after the derivation has worked. A wrong key is not
// noticed here: page 1 then fails to open at its first read and shows as zeros.
int keyFile(VfsFile* file, std::span<const uint8_t, PageCipher::kKeyBytes> key, bool& empty) {
    std::lock_guard guard(file->state->lock);
    CipherState& state = *file->state;
    int rc = readSalt(file, state.salt, empty);
    if (rc != SQLITE_OK)
        return rc;
    if (!state.cipher.derive(key, state.salt))
        return SQLITE_NOMEM;
    state.keyed = true;
    state.pageSize = 0;
    return SQLITE_OK;
}

// A new encrypted database needs room for the nonce and tag on every page.
int reserveForSealing(sqlite3* db, const char* schema) {
    // Without the reserve, pageSizeField answers 0 for the new page 1 and writeMain refuses it.
    int reserve = static_cast<int>(PageCipher::kReservedBytes);
    return sqlite3_file_control(db, schema, SQLITE_FCNTL_RESERVE_BYTES, &reserve);
}

// Reads page `index` opened under `from` and writes it sealed under `to`.
int resealPage(VfsFile* file, CipherState& state, std::span<uint8_t> page, uint64_t index, const PageCipher& from,
               const PageCipher& to) {
    // readMainPage and sealMainPage work with the state's cipher, so it is swapped for each step
    // and restored on success and failure alike.
    const PageCipher current = state.cipher;
    state.cipher = from;
    int rc = readMainPage(file, state, page, index);
    state.cipher = to;
    if (rc == SQLITE_OK && !sealMainPage(state, page, index + 1))
        rc = SQLITE_IOERR_WRITE;
    state.cipher = current;
    if (rc != SQLITE_OK)
        return rc;
    return file->real()->pMethods->xWrite(file->real(), page.data(), static_cast<int>(page.size()),
                                          static_cast<sqlite3_int64>(index * state.pageSize));
}

// Seals every page again under `next`, each read under the state's current
// key. A page that fails puts the pages before it back under the current
// key, so that the file stays readable with it.
int resealPages(VfsFile* file, CipherState& state, const PageCipher& next) {
    int rc = learnPageSize(state);
    sqlite3_int64 size = 0;
    if (rc == SQLITE_OK)
        rc = file->real()->pMethods->xFileSize(file->real(), &size);
    if (rc != SQLITE_OK)
        return rc;
    if (state.pageSize == 0)
        return SQLITE_NOTADB;
    std::span<uint8_t> page = pageBuffer(state, state.pageSize);
    const PageCipher current = state.cipher;
    // A 40960-byte file of 4096-byte pages gives indexes 0 to 9. A failure at index 3 puts 0, 1
    // and 2 back under the current key.
    uint64_t pages = static_cast<uint64_t>(size) / state.pageSize;
    for (uint64_t index = 0; index < pages; ++index) {
        rc = resealPage(file, state, page, index, current, next);
        if (rc != SQLITE_OK) {
            // Best effort: the error that stopped the rekey is the answer.
            for (uint64_t done = 0; done < index; ++done)
                resealPage(file, state, page, done, next, current);
            file->real()->pMethods->xSync(file->real(), SQLITE_SYNC_NORMAL);
            return rc;
        }
    }
    // These writes bypass SQLite's pager, so its commit would not know to sync them.
    return file->real()->pMethods->xSync(file->real(), SQLITE_SYNC_NORMAL);
}

} // namespace

// Registers on the first call, from whichever thread, so this must run before a connection asks
// for the VFS by name.
const char* EncryptingVfs::name() {
    static std::once_flag once;
    std::call_once(once, registerVfs);
    return kVfsName;
}

bool EncryptingVfs::isEncryptedFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    uint8_t start[sizeof kFormatString];
    if (!in.read(reinterpret_cast<char*>(start), sizeof start))
        return false;
    // True means only that the file does not start like a clear database, so other files of at
    // least 16 bytes get it too; a missing or shorter file answers false.
    return std::memcmp(start, kFormatString, sizeof start) != 0;
}

// Must come before SQLite reads the database, since pages cached earlier were read without the
// key.
int EncryptingVfs::applyKey(sqlite3* db, std::span<const uint8_t, PageCipher::kKeyBytes> key) {
    VfsFile* file = schemaFile(db, "main");
    if (!file)
        return SQLITE_MISUSE;
    bool empty = false;
    int rc = keyFile(file, key, empty);
    return rc == SQLITE_OK && empty ? reserveForSealing(db, "main") : rc;
}

int EncryptingVfs::attach(sqlite3* db, const std::string& path, const std::string& name,
                          const PageCipher::Key* key) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "attach ? as ?;", -1, &statement, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(statement, 1, path.c_str(), -1, SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(statement, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) {
        // SQLite opens the file inside sqlite3_step on this same thread, so the thread-local
        // reaches vfsOpen. The key is borrowed for that call alone.
        t_attachKey = key;
        t_attachedEmpty = false;
        rc = sqlite3_step(statement);
        // A key still waiting means no main file was opened through this VFS, so there is nothing
        // to reserve space in.
        bool keyedEmpty = key && !t_attachKey && t_attachedEmpty;
        // Cleared on failure too, or a later open on this thread could use a pointer the caller no
        // longer keeps alive.
        t_attachKey = nullptr;
        // The error stays on the handle for the caller's details.
        rc = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        if (rc == SQLITE_OK && keyedEmpty)
            rc = reserveForSealing(db, name.c_str());
    }
    sqlite3_finalize(statement);
    return rc;
}

int EncryptingVfs::rekey(sqlite3* db, std::span<const uint8_t, PageCipher::kKeyBytes> key) {
    VfsFile* file = schemaFile(db, "main");
    if (!file)
        return kNotEncrypted;
    {
        // The lock is held only for this test: the statement below may come back into fileRead on
        // this thread, which takes the same lock.
        std::lock_guard guard(file->state->lock);
        if (!file->state->keyed)
            return kNotEncrypted;
    }
    // The exclusive lock keeps every other connection off the file while its
    // pages change key; the page cache keeps the same clear contents.
    int rc = sqlite3_exec(db, "begin exclusive;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    {
        std::lock_guard guard(file->state->lock);
        CipherState& state = *file->state;
        PageCipher next;
        // Both ciphers use the one salt, because openMainPage compares page 1 with the state's
        // salt under either key.
        rc = next.derive(key, state.salt) ? resealPages(file, state, next) : SQLITE_NOMEM;
        // The new cipher takes over only when the whole file is sealed under it; after a failure
        // the old one stays in place.
        if (rc == SQLITE_OK)
            state.cipher = next;
    }
    // No page was changed through SQLite, so ending the transaction mainly gives up the exclusive
    // lock. An error from the rekey itself takes precedence over one from here.
    int ended = sqlite3_exec(db, rc == SQLITE_OK ? "commit;" : "rollback;", nullptr, nullptr, nullptr);
    return rc != SQLITE_OK ? rc : ended;
}

} // namespace coreplayer
