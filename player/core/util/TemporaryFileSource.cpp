#include "player/core/util/TemporaryFileSource.h"

#include "player/storage/FileManager.h"
#include "player/storage/FileStream.h"

namespace coreplayer {

TemporaryFileSource::TemporaryFileSource(FileManager& files) : m_files(files) {}

TemporaryFileSource::~TemporaryFileSource() = default;

bool TemporaryFileSource::open()
{
    m_file = m_files.openTemporaryStream();
    return m_file != nullptr;
}

bool TemporaryFileSource::reopen()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_file.reset();
    return open();
}

} // namespace coreplayer
