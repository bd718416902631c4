#include "player/net/file/SaveTarget.h"

#include "player/storage/FileManager.h"

namespace coreplayer {

std::unique_ptr<FileStream> SaveTarget::createWriter(FileManager& files)
{
    std::unique_ptr<FileStream> writer =
        files.openFile(m_partPath, FileManager::kOpenWrite | FileManager::kOpenCreate | FileManager::kOpenTruncate);
    m_written = writer != nullptr;
    return writer;
}

bool SaveTarget::commit(FileManager& files)
{
    if (!m_written)
        return false;
    m_written = !files.moveItem(m_partPath, m_path, true);
    return !m_written;
}

void SaveTarget::discard(FileManager& files)
{
    if (m_written && files.exists(m_partPath))
        files.deleteFile(m_partPath);
    m_written = false;
}

} // namespace coreplayer
