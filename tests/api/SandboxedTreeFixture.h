#pragma once

// The event tree of EventTestSupport.h with code of other sandboxes: a
// movie of another domain whose code makes display objects under the tree.

#include <memory>

#include "api/display/DisplayObjectObject.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/swf/ChildRemoval.h"
#include "tests/api/EventTestSupport.h"
#include "tests/player/net/SecurityFixture.h"

namespace coreplayer::api {

// A movie of another sandbox whose code makes display objects.
class SandboxedMovie : public PlayerMovie {
public:
    explicit SandboxedMovie(SecurityContext* context) : context(context) {}
    bool isLoaded() const override { return true; }
    void unload() override {}
    const char* url() const override { return nullptr; }
    SecurityContext* securityContext() const override { return context; }
    void release() override {}

    SecurityContext* context;
};

class SandboxedTreeFixture : public EventApiFixture {
protected:
    void TearDown() override
    {
        if (movie)
            movie->setSecurityContext(nullptr);
        table.reset();
        EventApiFixture::TearDown();
    }

    SecurityContext* sandbox(const char* url)
    {
        if (!table)
            table = std::make_unique<SecurityContextTable>(gc, &host);
        return table->contextForMovie(UrlResolution::fromString(url, nullptr), 10, true,
                                      SecurityContextTable::kLocalWithFile, false);
    }

    // Code of the other movie over the tree's domain.
    PlayerCodeContext* codeOf(SandboxedMovie& other)
    {
        PlayerCodeContext* treeCode = core->movieScriptEnv(&movie->scriptSide())->codeContext();
        return PlayerCodeContext::create(gc, treeCode->domainEnv(), treeCode->apiVersion(), treeCode->playerFlags(),
                                         &other);
    }

    // A sprite that code of the other movie made, placed as c's first child.
    razuvez::VmObject* spriteUnderC(SandboxedMovie& other, const char* name)
    {
        CodeContextScope scope(core, codeOf(other));
        razuvez::VmObject* spriteClass = toplevel->apiClass(classes::zephyl_display_Sprite);
        razuvez::Atom argv[1] = {spriteClass->toAtom()};
        razuvez::VmObject* made = hold(razuvez::atomObject(spriteClass->construct(0, argv)));
        names[made] = name;
        ChildRemoval::addChildAt(static_cast<DisplayObjectObject*>(made)->displayNode(), c, 0, true);
        return made;
    }

    RecordingSecurityHost host;
    std::unique_ptr<SecurityContextTable> table;
};

} // namespace coreplayer::api
