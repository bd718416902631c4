#pragma once

// The store's flushes as they reach the disk, watched by inotify: each
// writes the store's file aside and renames it into its folder, or, when
// the store holds nothing, removes the file.

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>

namespace vyr::game::test {

class StoreFlushes {
public:
    // The folder of the first store file under the root, once a flush has
    // made one; empty before.
    static std::filesystem::path folderUnder(const std::filesystem::path& root)
    {
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator entry(root, error), end; !error && entry != end;
             entry.increment(error)) {
            if (entry->path().extension() == ".sol")
                return entry->path().parent_path();
        }
        return {};
    }

    explicit StoreFlushes(const std::filesystem::path& folder)
        : m_watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // The kernel folds like events in a row into one: the writes of the
        // file aside come between the renames and keep them apart.
        if (m_watch >= 0 && inotify_add_watch(m_watch, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE) < 0) {
            ::close(m_watch);
            m_watch = -1;
        }
    }
    ~StoreFlushes()
    {
        if (m_watch >= 0)
            ::close(m_watch);
    }
    StoreFlushes(const StoreFlushes&) = delete;
    StoreFlushes& operator=(const StoreFlushes&) = delete;

    bool watching() const { return m_watch >= 0; }

    // The flushes since the watch began or the last call; a removal by
    // hand counts too.
    int take()
    {
        int flushed = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t length; (length = ::read(m_watch, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if ((event->mask & (IN_MOVED_TO | IN_DELETE)) && event->len
                    && std::filesystem::path(event->name).extension() == ".sol")
                    ++flushed;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return flushed;
    }

private:
    int m_watch;
};

} // namespace vyr::game::test
