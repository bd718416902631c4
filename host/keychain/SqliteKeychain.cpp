/*
 * Stores each application's items as rows of its own SQLite database and encrypts their values
 * under one key shared by the databases of the folder. Each call checks the application id,
 * resolves the folder, opens a Database on the stack and closes it on return, so no connection
 * outlives a call. Adding and updating seal the value before the change begins; finding reads the
 * row first and then unseals it; removing needs no key. Label, account, accessibility and digest
 * are stored as given, and the first two take part in the check made when a value is opened.
 */
#include "host/keychain/SqliteKeychain.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "host/container/ApplicationContainer.h"
#include "host/security/SecureRandom.h"

namespace host {

namespace {

constexpr size_t kKeyLength = 32;
constexpr size_t kNonceLength = 12;
constexpr size_t kTagLength = 16;
constexpr size_t kLongestApplicationId = 212;

// An id names a file: only the characters application ids are made of, and
// no leading dot.
bool isValidApplicationId(const std::string& id)
{
    if (id.empty() || id.size() > kLongestApplicationId || id[0] == '.')
        return false;
    for (const char c : id) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '-' || c == '_';
        if (!allowed)
            return false;
    }
    return true;
}

// The value opens only for the row it was sealed for.
std::string boundTo(const std::string& applicationId, const std::string& label, const std::string& account)
{
    // The zero bytes keep neighbouring parts apart: application "a" with label "bc" and
    // application "ab" with label "c" give different contexts. Sealing and unsealing must build
    // the same bytes, so changing this layout makes the values already stored fail to open.
    std::string context = applicationId;
    context += '\0';
    context += label;
    context += '\0';
    context += account;
    return context;
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Puts nonce, ciphertext and tag into one string; GCM keeps the length, so a 5-byte value becomes
// 12 + 5 + 16 = 33 bytes. The key must hold 32 bytes, since the cipher reads that many from its
// pointer whatever the string's size. The output is replaced only on success.
bool seal(const std::string& key, const std::string& boundContext, const std::string& plain, std::string& sealed)
{
    // Drawn afresh for each call, also when the same item is updated, because GCM loses its
    // protection when a nonce repeats under one key.
    unsigned char nonce[kNonceLength];
    if (SecureRandom::current().copyBytes(nonce, sizeof nonce) != SecureRandom::kFilled)
        return false;
    CipherContext context(EVP_CIPHER_CTX_new());
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    int length = 0;
    // The null output pointer makes OpenSSL take the context as authenticated data: it enters the
    // tag but is not stored in the result.
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, keyBytes, nonce) != 1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(boundContext.data()),
            static_cast<int>(boundContext.size())) != 1)
        return false;
    std::string out(kNonceLength + plain.size() + kTagLength, '\0');
    std::memcpy(out.data(), nonce, kNonceLength);
    auto* cipher = reinterpret_cast<unsigned char*>(out.data()) + kNonceLength;
    int written = 0;
    if (!plain.empty() && EVP_EncryptUpdate(context.get(), cipher, &written,
                              reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size())) != 1)
        return false;
    int last = 0;
    if (EVP_EncryptFinal_ex(context.get(), cipher + written, &last) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, cipher + plain.size()) != 1)
        return false;
    sealed = std::move(out);
    return true;
}

bool unseal(const std::string& key, const std::string& boundContext, const std::string& sealed, std::string& plain)
{
    // Fewer than 28 bytes cannot hold a nonce and a tag, and the subtraction below would wrap
    // around. Exactly 28 bytes is a sealed empty value.
    if (sealed.size() < kNonceLength + kTagLength)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(sealed.data());
    const size_t cipherLength = sealed.size() - kNonceLength - kTagLength;
    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
            bytes) != 1 ||
        EVP_DecryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(boundContext.data()),
            static_cast<int>(boundContext.size())) != 1)
        return false;
    std::string out(cipherLength, '\0');
    int written = 0;
    if (cipherLength > 0 && EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                                bytes + kNonceLength, static_cast<int>(cipherLength)) != 1)
        return false;
    unsigned char tag[kTagLength];
    std::memcpy(tag, bytes + kNonceLength + cipherLength, kTagLength);
    int last = 0;
    // The tag is compared in the final step, so the decrypted bytes stay in the local string until
    // then. A wrong key, a changed byte or another row's context fails here and leaves the
    // caller's text untouched.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, tag) != 1 ||
        EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &last) != 1)
        return false;
    plain = std::move(out);
    return true;
}

bool makeOwnerOnlyFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status {};
    // A folder that already existed gets this far too, so its state is checked here. lstat does
    // not follow a link, which therefore fails the directory test; mode 0755 fails as well, since
    // 0755 & 077 is 055.
    return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
           (status.st_mode & 077) == 0;
}

bool writeAll(int descriptor, const void* bytes, size_t length)
{
    const auto* at = static_cast<const char*>(bytes);
    while (length > 0) {
        const ssize_t written = write(descriptor, at, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// A key file others may read or that is not the owner's keeps no secret.
bool readKeyFile(const std::string& path, std::string& key, bool& missing)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // Taken before another call can change errno. Only an absent file counts as missing; one
    // refused for its rights, owner or size does not, which keeps sealingKey from making a new key
    // in its place.
    missing = descriptor < 0 && errno == ENOENT;
    if (descriptor < 0)
        return false;
    struct stat status {};
    std::string bytes(kKeyLength, '\0');
    const bool valid = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
                       (status.st_mode & 077) == 0 && status.st_size == static_cast<off_t>(kKeyLength) &&
                       read(descriptor, bytes.data(), kKeyLength) == static_cast<ssize_t>(kKeyLength);
    close(descriptor);
    if (valid)
        key = std::move(bytes);
    return valid;
}

// Written whole under another name first; the link fails when another
// process made the key meanwhile, whose key is then read.
bool createKeyFile(const std::string& path)
{
    unsigned char key[kKeyLength];
    if (SecureRandom::current().copyBytes(key, sizeof key) != SecureRandom::kFilled)
        return false;
    const std::string temporary = path + "." + std::to_string(getpid()) + ".new";
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    // Flushed and closed before the link gives it its final name, so that name never stands for a
    // half-written key.
    const bool written = writeAll(descriptor, key, sizeof key) && fsync(descriptor) == 0;
    const bool closed = close(descriptor) == 0;
    const bool linked = written && closed && (link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
    unlink(temporary.c_str());
    return linked;
}

Keychain::Status statusOf(int result)
{
    if (result == SQLITE_CONSTRAINT)
        return Keychain::kDuplicateItem;
    return Keychain::kIoFailure;
}

} // namespace

// One connection and the row count of its latest statement. open must succeed before step is used;
// the destructor also covers a failed open, after which SQLite may still have handed out a handle.
class SqliteKeychain::Database {
public:
    ~Database()
    {
        if (m_handle)
            sqlite3_close_v2(m_handle);
    }

    Status open(const std::string& path)
    {
        // Made owner-only before the engine sees it; its journal takes the same rights.
        const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0)
            return kIoFailure;
        close(descriptor);
        if (sqlite3_open_v2(path.c_str(), &m_handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_FULLMUTEX,
                nullptr) != SQLITE_OK)
            return kIoFailure;
        sqlite3_busy_timeout(m_handle, 5000);
        return run("PRAGMA synchronous=FULL") && run("CREATE TABLE IF NOT EXISTS items (label BLOB NOT NULL, "
                                                     "account BLOB NOT NULL, value BLOB NOT NULL, accessibility BLOB "
                                                     "NOT NULL, digest BLOB NOT NULL, PRIMARY KEY (label, account))")
                   ? kSuccess
                   : kIoFailure;
    }

    bool run(const char* sql) { return sqlite3_exec(m_handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // One statement with text and blob parameters, inside its own
    // transaction for a change. Answers the engine's result of its step.
    int step(const char* sql, std::initializer_list<const std::string*> parameters, bool change,
        std::string* columns = nullptr, int columnCount = 0)
    {
        // The write lock is taken before the statement runs, so waiting for another writer happens
        // here, and a lock that cannot be had ends the call with nothing changed.
        if (change && !run("BEGIN IMMEDIATE"))
            return SQLITE_ERROR;
        sqlite3_stmt* statement = nullptr;
        int result = sqlite3_prepare_v2(m_handle, sql, -1, &statement, nullptr);
        int index = 1;
        for (const std::string* parameter : parameters) {
            // Parameters fill ?1, ?2 and so on in list order, wherever these stand in the
            // statement. Binding as blobs keeps zero bytes and makes an empty string a zero-length
            // blob rather than NULL, which the table refuses.
            if (result == SQLITE_OK)
                result = sqlite3_bind_blob(statement, index++, parameter->data(), static_cast<int>(parameter->size()),
                    SQLITE_TRANSIENT);
        }
        if (result == SQLITE_OK)
            result = sqlite3_step(statement);
        if (result == SQLITE_ROW) {
            for (int i = 0; i < columnCount; ++i) {
                // SQLite gives a null pointer for a zero-length blob, so the length is then taken
                // as 0.
                const void* bytes = sqlite3_column_blob(statement, i);
                columns[i].assign(static_cast<const char*>(bytes), bytes ? sqlite3_column_bytes(statement, i) : 0);
            }
        }
        m_changes = sqlite3_changes(m_handle);
        sqlite3_finalize(statement);
        if (change) {
            // A change that touched no row is rolled back but still answers SQLITE_DONE, so
            // callers tell it apart by changes(): updating an unknown account gives SQLITE_DONE
            // with 0 changes and becomes kItemNotFound. Only a failed COMMIT replaces the result;
            // a failed statement keeps its own error.
            const bool done = result == SQLITE_DONE && m_changes > 0;
            if (!run(done ? "COMMIT" : "ROLLBACK") && done)
                return SQLITE_IOERR;
        }
        return result;
    }

    int changes() const { return m_changes; }

private:
    sqlite3* m_handle = nullptr;
    int m_changes = 0;
};

bool SqliteKeychain::folder(std::string& path) const
{
    if (!m_folder.empty()) {
        path = m_folder;
        return makeOwnerOnlyFolder(path);
    }
    std::string root;
    if (!ApplicationContainer::current().rootFolder(root))
        return false;
    // The parents are the container's ordinary folders.
    const std::string library = root + "/Library";
    // mkdir makes one level at a time, so the parents come first; one that exists already is
    // accepted without the owner-only check that the last folder gets.
    for (const std::string& parent : {root, library}) {
        if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    path = root + "/" + kFolder;
    return makeOwnerOnlyFolder(path);
}

bool SqliteKeychain::sealingKey(std::string& key) const
{
    std::string folderPath;
    if (!folder(folderPath))
        return false;
    const std::string path = folderPath + "/" + kKeyFile;
    bool missing = false;
    if (readKeyFile(path, key, missing))
        return true;
    // A key is made only when the file is absent; replacing one that was refused would leave the
    // values sealed under it unopenable. The file is read back after creation because another
    // process may have won the link, and both must then use its key.
    return missing && createKeyFile(path) && readKeyFile(path, key, missing);
}

Keychain::Status SqliteKeychain::open(const std::string& applicationId, Database& database) const
{
    if (!isValidApplicationId(applicationId))
        return kBadParameter;
    std::string folderPath;
    if (!folder(folderPath))
        return kIoFailure;
    return database.open(folderPath + "/" + applicationId + ".db");
}

Keychain::Status SqliteKeychain::find(const std::string& applicationId, const std::string& label,
    const std::string& account, KeychainItem& item)
{
    Database database;
    if (const Status status = open(applicationId, database); status != kSuccess)
        return status;
    std::string columns[3];
    // At most one row matches, since label and account are the primary key. The row is looked up
    // before the key, so a missing item is reported without creating a key file.
    const int result = database.step("SELECT value, accessibility, digest FROM items WHERE label = ?1 AND account = ?2",
        {&label, &account}, false, columns, 3);
    if (result == SQLITE_DONE)
        return kItemNotFound;
    if (result != SQLITE_ROW)
        return kIoFailure;
    std::string key;
    if (!sealingKey(key))
        return kIoFailure;
    std::string value;
    if (!unseal(key, boundTo(applicationId, label, account), columns[0], value))
        return kDecodeFailed;
    item = {label, account, std::move(value), columns[1], columns[2]};
    return kSuccess;
}

Keychain::Status SqliteKeychain::add(const std::string& applicationId, const KeychainItem& item)
{
    Database database;
    if (const Status status = open(applicationId, database); status != kSuccess)
        return status;
    std::string key;
    std::string sealed;
    if (!sealingKey(key) || !seal(key, boundTo(applicationId, item.label, item.account), item.value, sealed))
        return kIoFailure;
    const int result = database.step(
        "INSERT INTO items (label, account, value, accessibility, digest) VALUES (?1, ?2, ?3, ?4, ?5)",
        {&item.label, &item.account, &sealed, &item.accessibility, &item.digest}, true);
    return result == SQLITE_DONE ? kSuccess : statusOf(result);
}

Keychain::Status SqliteKeychain::update(const std::string& applicationId, const KeychainItem& item)
{
    Database database;
    if (const Status status = open(applicationId, database); status != kSuccess)
        return status;
    std::string key;
    std::string sealed;
    if (!sealingKey(key) || !seal(key, boundTo(applicationId, item.label, item.account), item.value, sealed))
        return kIoFailure;
    // The accessibility passed in is not written; the row keeps the one it was added with.
    const int result = database.step("UPDATE items SET value = ?3, digest = ?4 WHERE label = ?1 AND account = ?2",
        {&item.label, &item.account, &sealed, &item.digest}, true);
    if (result != SQLITE_DONE)
        return statusOf(result);
    return database.changes() > 0 ? kSuccess : kItemNotFound;
}

Keychain::Status SqliteKeychain::remove(const std::string& applicationId, const std::string& label,
    const std::string& account)
{
    Database database;
    if (const Status status = open(applicationId, database); status != kSuccess)
        return status;
    const int result = database.step("DELETE FROM items WHERE label = ?1 AND account = ?2", {&label, &account}, true);
    if (result != SQLITE_DONE)
        return statusOf(result);
    return database.changes() > 0 ? kSuccess : kItemNotFound;
}

Keychain::Status SqliteKeychain::removeAll(const std::string& applicationId, const std::string& label)
{
    Database database;
    if (const Status status = open(applicationId, database); status != kSuccess)
        return status;
    // Deletes the rows of all accounts under the label in one transaction; a single deleted row is
    // enough for success.
    const int result = database.step("DELETE FROM items WHERE label = ?1", {&label}, true);
    if (result != SQLITE_DONE)
        return statusOf(result);
    return database.changes() > 0 ? kSuccess : kItemNotFound;
}

} // namespace host
