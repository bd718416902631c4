#pragma once

// Whether local files are sandboxed: the settings files may change it until
// the first URL is classified, after which it holds for the process.

namespace coreplayer {

class LocalSecurityEnforcement {
public:
    void set(bool enforced);
    // The first classification: the value in force stays.
    void freeze();
    bool isEnforced() const { return m_enforced; }
    bool wasSet() const { return m_wasSet; }
    bool frozen() const { return m_frozen; }

private:
    bool m_enforced = true;
    bool m_wasSet = false;
    bool m_frozen = false;
};

} // namespace coreplayer
