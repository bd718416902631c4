#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/RootMovieInfo.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/OwnedGCFixture.h"

namespace coreplayer {

// A root movie whose version and undefined-name flag a test sets.
class TestRootMovie : public RootMovieInfo {
public:
    int32_t swfVersion() const override { return version; }
    bool namesUndefinedAsText() const override { return undefinedAsText; }

    int32_t version = 6;
    bool undefinedAsText = false;
};

// The core's globals with a factory that makes plain players.
class TestGlobals : public PlatformGlobals {
public:
    CorePlayer* constructPlatformPlayer(TVgc::GC* gc) override { return new CorePlayer(this, gc, nullptr); }
};

// A main player on a fresh heap and collector, its root movie of version 6.
class PlayerFixture : public TVgc::OwnedGCFixture {
protected:
    void SetUp() override
    {
        OwnedGCFixture::SetUp();
        scope.emplace(gc);
        globals = std::make_unique<TestGlobals>();
        player = makePlayer();
        player->setRootMovie(&movie);
    }

    // Fixtures that watch the platform's operations make a player of their own kind.
    virtual CorePlayer* makePlayer() { return globals->createPlatformPlayer(gc); }

    void TearDown() override
    {
        delete player;
        globals.reset();
        scope.reset();
        OwnedGCFixture::TearDown();
    }

    // A collection that sees only the roots: the player and what tests root.
    void collectNow()
    {
        gc->collect(false, true);
        gc->finishLazySweep();
    }

    std::optional<TVgc::GCThreadScope> scope;
    std::unique_ptr<TestGlobals> globals;
    CorePlayer* player = nullptr;
    TestRootMovie movie;
};

} // namespace coreplayer
