#pragma once

// Sets whether the local-security dialog may be offered for a scope; the
// same internal access tests that report nothing offer no dialog either.

namespace coreplayer {

class CorePlayer;

class LocalDialogScope {
public:
    LocalDialogScope(CorePlayer& player, bool offering);
    ~LocalDialogScope();
    LocalDialogScope(const LocalDialogScope&) = delete;
    LocalDialogScope& operator=(const LocalDialogScope&) = delete;

private:
    CorePlayer& m_player;
    bool m_saved;
};

} // namespace coreplayer
