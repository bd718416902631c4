#pragma once

// The platform's watch of the network's reachability: once started it
// tells the player's network-change handler each time the network may have
// changed. The player makes it through its component factory on first use
// and owns it until its teardown.

namespace coreplayer {

class NetworkDetector {
public:
    virtual ~NetworkDetector() = default;
    // False when the platform refused to watch.
    virtual bool start() = 0;
};

// Who hears the network's changes on the script side: the core's native
// application.
class NetworkChangeListener {
public:
    virtual ~NetworkChangeListener() = default;
    virtual void networkChanged() = 0;
};

} // namespace coreplayer
