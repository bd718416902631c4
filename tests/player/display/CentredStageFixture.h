#pragma once

// A 640 by 480 movie centred in a 1000 by 600 view at F = 16: a stage twip
// is a device unit, 1600 units from the view's left edge. "sprite" at
// (200, 100) twice its size holds "drawn" at (100, 0), a 1000 by 500 shape
// whose bounds with its lines the test names.

#include <cstdint>

#include "player/core/PlayerFixture.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"
#include "tests/player/display/TestMatrices.h"

namespace coreplayer::test {

class CentredStageFixture : public PlayerFixture {
protected:
    explicit CentredStageFixture(const SRECT& shapeBounds) : shapeBounds(shapeBounds) {}

    void SetUp() override
    {
        PlayerFixture::SetUp();
        movie.version = 10;
        list = hold(DisplayList::create(player));
        StageMatrixRequest request;
        request.frame = SRECT{0, 12800, 0, 9600};
        request.view = SRECT{0, 1000, 0, 600};
        request.shift = 4;
        list->computeStageMatrix(request);
        shape.kind = SCharacter::kShape;
        shape.edgeBounds = SRECT{0, 1000, 0, 500};
        shape.bounds = shapeBounds;
        sprite = node(list->rootNode(), nullptr, placedMatrix(2, 200, 100));
        drawn = node(sprite, &shape, placedMatrix(1, 100, 0));
    }

    void TearDown() override
    {
        drawn->setCharacter(nullptr);
        PlayerFixture::TearDown();
    }

    // A node of `character` first among `parent`'s children, drawn to the
    // stage unless it is off the list.
    SObject* node(SObject* parent, SCharacter* character, const MATRIX& matrix, bool onList = true)
    {
        SObject* n = hold(SObject::create(player));
        n->setCharacter(character);
        n->setMatrixField(matrix);
        if (onList)
            n->setRenderTarget(list->stageTarget());
        if (parent) {
            n->setParent(parent);
            n->setNextSibling(parent->firstChild());
            parent->setFirstChild(n);
        }
        return n;
    }

    const SRECT shapeBounds;
    DisplayList* list = nullptr;
    SCharacter shape;
    SObject* sprite = nullptr;
    SObject* drawn = nullptr;
};

} // namespace coreplayer::test
