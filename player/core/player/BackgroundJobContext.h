#pragma once

#include <memory>

namespace coreplayer {

class FileManager;
class PlatformGlobals;

// What a running job may use of its manager's thread.
class BackgroundJobContext {
public:
    explicit BackgroundJobContext(PlatformGlobals* globals);
    ~BackgroundJobContext();
    BackgroundJobContext(const BackgroundJobContext&) = delete;
    BackgroundJobContext& operator=(const BackgroundJobContext&) = delete;

    // A file manager of the worker thread's own, made on the first request
    // and released when the worker ends; null on a platform without files.
    FileManager* fileManager();

private:
    PlatformGlobals* m_globals;
    std::unique_ptr<FileManager> m_files;
};

} // namespace coreplayer
