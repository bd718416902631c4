#pragma once

// The page or program that hosts the player and that script reaches through
// ExternalInterface. Everything crosses as UTF-8 text; an answer is a new
// text or nothing. This platform runs as an application and installs no
// container, so the player answers "no container" for all of it; tests and
// a future host install one with CorePlayer::setExternalContainer.

#include <optional>
#include <string>
#include <string_view>

namespace coreplayer {

class ExternalContainer {
public:
    virtual ~ExternalContainer() = default;

    // A script expression run in the container; its value as text.
    virtual std::optional<std::string> evaluate(std::string_view expression) = 0;
    // An <invoke> request for the container; its reply.
    virtual std::optional<std::string> callOut(std::string_view request) = 0;
    // A callback was registered under the name.
    virtual void announceCallback(std::string_view name) = 0;
    // The container's identifier of the player's element, when it has one.
    virtual std::optional<std::string> objectID() = 0;
    virtual bool isActiveX() = 0;
};

} // namespace coreplayer
