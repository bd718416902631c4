#pragma once

#include <string>

namespace host {

// What a player item tells the observers of one of its values when the
// value changed: the key path and the item.
class KeyValueObserver {
public:
    virtual void observeValueForKeyPath(const std::string& keyPath, const void* object) = 0;

protected:
    ~KeyValueObserver() = default;
};

} // namespace host
