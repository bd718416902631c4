#pragma once

// The two folders every shared object of a player lies under: the user's
// documents folder, and below it "#SharedObjects/" with a folder of 8
// random letters that stays the same from one start to the next. Only a
// root worked out in full is kept, so a failure is tried again next time.

#include <string>

namespace coreplayer {

class FileManager;

class SharedObjectRoots {
public:
    enum Kind : int { kDocuments = 0, kInstallation = 1 };
    static constexpr const char* kSharedObjectsFolder = "#SharedObjects";
    static constexpr size_t kInstallationNameLength = 8;

    explicit SharedObjectRoots(FileManager& files) : m_files(files) {}

    // Empty when the folder cannot be found or made.
    std::string root(Kind kind);
    FileManager& files() const { return m_files; }

private:
    bool documentsRoot(std::string& path);
    bool installationRoot(std::string& path);
    // The first folder of exactly 8 characters in listing order.
    bool findInstallationFolder(const std::string& parent, std::string& name);
    bool makeInstallationFolder(const std::string& parent, std::string& name);

    FileManager& m_files;
    std::string m_documents;
    std::string m_installation;
};

} // namespace coreplayer
