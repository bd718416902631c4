#include "api/display/StyleSheetObject.h"

#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/DisplayListManager.h"
#include "player/display/RichEdit.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

StyleSheetObject::StyleSheetObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

razuvez::VmObject* StyleSheetObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        StyleSheetObject(table, classObject->prototype());
}

// The walk keeps its path on the heap: content nests sprites as deep as it
// likes, and the machine stack must not follow it.
void StyleSheetObject::refreshTextFields(SObject* root)
{
    struct Visit {
        SObject* node;
        SObject* nextChild;
    };
    std::vector<Visit> path{{root, root->firstChild()}};
    while (!path.empty()) {
        Visit& top = path.back();
        if (SObject* child = top.nextChild) {
            top.nextChild = child->nextSibling();
            path.push_back({child, child->firstChild()});
            continue;
        }
        refreshTextField(top.node);
        path.pop_back();
    }
}

void StyleSheetObject::refreshTextField(SObject* node)
{
    RichEdit* field = node->aux().textField;
    if (!field || field->styleSheetObject() != static_cast<razuvez::VmObject*>(this))
        return;
    field->reapplyStyleSheet();
    node->setDirty(SObject::kChanged);
}

void StyleSheetObject::refreshAllTextFields(CorePlayer* player)
{
    DisplayListIterator lists(player->displayLists(), false);
    while (DisplayList* list = lists.next()) {
        if (SObject* root = list->rootNode())
            refreshTextFields(root);
    }
}

void StyleSheetObject::update(StyleSheetObject* self, razuvez::MethodEnv* env)
{
    self->refreshAllTextFields(PlayerToplevel::from(env->toplevel())->playerCore()->player());
}

} // namespace coreplayer::api
