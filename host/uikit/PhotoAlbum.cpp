/*
 * Writes JPEG bytes as numbered files into a folder of the application's container and lists that
 * folder. A save is moved to the heap and posted to the main run loop, so the caller returns
 * before any disk work and the completion runs from the loop. Saving and listing both go through
 * openFolder, which creates the folder first, so either can be the first use of the album.
 */
#include "host/uikit/PhotoAlbum.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

#include "host/container/ApplicationContainer.h"
#include "host/runloop/RunLoop.h"

namespace host {

namespace {

struct PendingSave {
    std::vector<uint8_t> jpeg;
    std::function<void(bool)> completion;
};

// The album folder, made when missing.
bool openFolder(std::filesystem::path& path)
{
    std::string folder;
    if (!PhotoAlbum::folder(folder))
        return false;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error))
        return false;
    path = folder;
    return true;
}

bool writeNext(const std::vector<uint8_t>& jpeg)
{
    std::filesystem::path folder;
    std::vector<std::string> names;
    if (!openFolder(folder) || !PhotoAlbum::enumerate(names))
        return false;
    // The file count is just a first guess. With IMG_0001.JPG and IMG_0003.JPG present it tries 3,
    // finds it taken and settles on 4.
    for (size_t number = names.size() + 1;; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04zu.JPG", number);
        const std::filesystem::path path = folder / name;
        std::error_code error;
        if (std::filesystem::exists(path, error))
            continue;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
        out.close();
        // Closing first flushes the buffer, so a failed open, write or flush shows here.
        return bool(out);
    }
}

void runSave(void* context)
{
    // Takes back the ownership saveJpeg gave up to the post; the request is freed after its
    // completion returns.
    std::unique_ptr<PendingSave> save(static_cast<PendingSave*>(context));
    const bool saved = writeNext(save->jpeg);
    save->completion(saved);
}

} // namespace

bool PhotoAlbum::folder(std::string& path)
{
    std::string root;
    if (!ApplicationContainer::current().rootFolder(root))
        return false;
    path = root + "/" + kFolder;
    return true;
}

void PhotoAlbum::saveJpeg(std::vector<uint8_t> jpeg, std::function<void(bool saved)> completion)
{
    RunLoop::main().post(&runSave, new PendingSave{std::move(jpeg), std::move(completion)});
}

bool PhotoAlbum::enumerate(std::vector<std::string>& names)
{
    std::filesystem::path folder;
    if (!openFolder(folder))
        return false;
    names.clear();
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->is_regular_file(error))
            names.push_back(entry->path().filename().string());
    }
    // The loop stops on an error as well as at the end. The names gathered before an error stay in
    // the list.
    if (error)
        return false;
    std::sort(names.begin(), names.end());
    return true;
}

} // namespace host
