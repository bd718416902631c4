#pragma once

// What a player keeps for ExternalInterface: whether the container's
// library was installed, and the table of registered callbacks with the
// records they replaced. Every exchange goes to the player's container,
// under an access check the caller hands in; without a container (always
// on this platform) nothing is available and nothing answers.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace coreplayer {

class CorePlayer;
class ExternalCallback;
class ScriptPlayer;
class SecurityContext;

class ExternalInterfaceGlobalData {
public:
    // Whether the caller may script the page that hosts the player; a
    // check may raise instead of answering false.
    using AccessCheck = std::function<bool(CorePlayer& player, SecurityContext* caller)>;

    explicit ExternalInterfaceGlobalData(CorePlayer& player) : m_player(player) {}
    ~ExternalInterfaceGlobalData();
    ExternalInterfaceGlobalData(const ExternalInterfaceGlobalData&) = delete;
    ExternalInterfaceGlobalData& operator=(const ExternalInterfaceGlobalData&) = delete;

    bool isAvailable() const;
    std::optional<std::string> objectID() const;
    bool isActiveX() const;

    // Once per player: the container's library (the functions that write
    // its values as the XML elements the player reads) is evaluated and
    // counted as installed whatever it answered.
    void installLibrary(SecurityContext* caller, const AccessCheck& check);
    std::optional<std::string> evaluate(SecurityContext* caller, std::string_view expression,
                                        const AccessCheck& check);
    std::optional<std::string> callOut(SecurityContext* caller, std::string_view request, const AccessCheck& check);
    bool insideContainerCall() const { return m_insideCall; }

    // The record takes the place of one of the same name when its caller
    // may access that one's; else the record is destroyed and the refused
    // registrant's context is handed back.
    struct Registration {
        bool registered = false;
        SecurityContext* existingOwner = nullptr;
    };
    Registration addCallback(ExternalCallback* record);
    ExternalCallback* findCallback(std::string_view name) const;
    // The older engine's records that the movie registered go with it.
    void removeMovieCallbacks(const ScriptPlayer* movie);
    bool libraryInstalled() const { return m_installed; }

private:
    void destroyList(ExternalCallback*& list);

    CorePlayer& m_player;
    bool m_installed = false;
    bool m_insideCall = false;
    ExternalCallback* m_callbacks = nullptr;
    // Replaced records, destroyed with the player.
    ExternalCallback* m_replaced = nullptr;
};

} // namespace coreplayer
