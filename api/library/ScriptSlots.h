#pragma once

// The own slots of a script class of the block: the last ones of its
// instances, in the order the class declares them, whatever its base holds
// before them.

#include <cstdint>

#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

class ScriptSlots {
public:
    ScriptSlots(razuvez::CompiledFrame& frame, uint32_t classId, uint32_t ownSlots)
    {
        auto* classObject =
            static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(frame.toplevel())->apiClass(classId));
        m_first = classObject->instanceTraits()->getBindings()->slotCount() - ownSlots;
    }

    razuvez::Atom read(razuvez::VmObject* self, uint32_t slot) const { return self->readSlot(m_first + slot); }
    void write(razuvez::VmObject* self, uint32_t slot, razuvez::Atom value) const
    {
        self->writeSlot(m_first + slot, value);
    }

private:
    uint32_t m_first = 0;
};

} // namespace coreplayer::api
