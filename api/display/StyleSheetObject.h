#pragma once

// The native part of a script StyleSheet, and the walk that formats again
// every text field using the sheet once its styles change: each display
// list's tree, children before their parent, in sibling order.

#include <cstddef>

#include "api/events/EventDispatcherObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
}

namespace coreplayer {
class CorePlayer;
class SObject;
}

namespace coreplayer::api {

class StyleSheetObject final : public EventDispatcherObject {
public:
    StyleSheetObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);

    // The instance factory of StyleSheet.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // Every text field of the subtree attached to this sheet applies it
    // again and is marked changed; other nodes are left alone.
    void refreshTextFields(SObject* root);
    // The same for the tree of each of the player's display lists.
    void refreshAllTextFields(CorePlayer* player);

    // Natives.
    // The sheet's styles changed: the text fields of every display list follow.
    static void update(StyleSheetObject* self, razuvez::MethodEnv* env);

private:
    void refreshTextField(SObject* node);
};

} // namespace coreplayer::api
