#pragma once

// The interface texts read from the application bundle's folder.

#include "player/core/runtime/UITextTable.h"

namespace coreplayer {

class BundleUITextTable final : public UITextTable {
public:
    explicit BundleUITextTable(CorePlayer* player) : UITextTable(player) {}

protected:
    bool locateFile(std::string& path) override;
    bool fileSize(const std::string& path, int64_t& size) override;
    int64_t readFile(const std::string& path, uint8_t* buffer, int64_t capacity) override;
};

} // namespace coreplayer
