/*
 * Answers each display node query with a constant and turns each command into a no-op, so the node
 * holds no state and nothing set on it can be read back.
 */
#pragma once

// A display node double with neutral answers: no parent, no children, no
// script object; tests override what they look at.

#include <string>

#include "player/core/player/DisplayNode.h"

namespace coreplayer {

class TestDisplayNode : public DisplayNode {
public:
    DisplayNode* parent() const override { return nullptr; }
    bool isMovieRoot() const override { return false; }
    bool onStage() const override { return true; }
    ScriptEventReceiver* scriptObject() const override { return nullptr; }
    const AccessContext* accessContext() const override { return nullptr; }
    bool hasCharacter() const override { return true; }
    int32_t characterKind() const override { return 6; }
    // The string is left as the caller passed it, so the false result is the only sign that there
    // is no name.
    bool instanceName(std::string&) const override { return false; }
    bool excludedFromPaths() const override { return false; }
    int32_t level() const override { return 0; }
    // The out parameters are not written, so a caller has to initialise them before the call.
    void translation(int32_t&, int32_t&) const override {}
    void setTranslation(int32_t, int32_t) override {}
    // Both conversions leave the point alone, which makes them the identity: (3, 4) on the stage
    // stays (3, 4) in the parent.
    void parentFromStage(double&, double&) const override {}
    void stageFromParent(double&, double&) const override {}
    int32_t childCount() const override { return 0; }
    DisplayNode* childAt(int32_t) const override { return nullptr; }
    bool createdByScript() const override { return false; }
    bool sortRoot() const override { return false; }
    bool constructScriptObject() override { return false; }
    bool instanceNameGenerated() const override { return false; }
    void bindToParentProperty() override {}
    void contentConstructed() override {}
    void announceInitialised() override {}
    bool hasFrameScriptForCurrentFrame() const override { return false; }
    void runFrameScript() override {}
    void completePendingGoto() override {}
};

} // namespace coreplayer
