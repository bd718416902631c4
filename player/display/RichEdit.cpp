/*
 * Holds the process-wide maker of text fields and walks display trees to reapply a style sheet.
 * The release store in installFactory pairs with the acquire load in create, so a thread that sees
 * the factory also sees what was written before it was installed.
 */
#include "player/display/RichEdit.h"

#include <atomic>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/DisplayListManager.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"

namespace coreplayer {

namespace {

std::atomic<RichEdit::Factory> g_factory{nullptr};

} // namespace

void RichEdit::installFactory(Factory factory) { g_factory.store(factory, std::memory_order_release); }

RichEdit* RichEdit::create(SObject* owner)
{
    const Factory factory = g_factory.load(std::memory_order_acquire);
    return factory ? factory(owner) : nullptr;
}

void RichEdit::reapplyStyleSheetIn(SObject* root, const void* styleSheet)
{
    struct Visit {
        SObject* node;
        SObject* nextChild;
    };
    // Each entry remembers the child to visit next, so the vector takes the place of recursion.
    std::vector<Visit> path{{root, root->firstChild()}};
    while (!path.empty()) {
        Visit& top = path.back();
        if (SObject* child = top.nextChild) {
            // The sibling is saved before push_back, which may move the vector's storage and leave
            // top dangling.
            top.nextChild = child->nextSibling();
            path.push_back({child, child->firstChild()});
            continue;
        }
        RichEdit* field = top.node->aux().textField;
        // Without the null test, a null styleSheet would match each field that has none.
        if (field && styleSheet && field->styleSheetObject() == styleSheet) {
            field->reapplyStyleSheet();
            top.node->setDirty(SObject::kChanged);
        }
        path.pop_back();
    }
}

void RichEdit::reapplyStyleSheetEverywhere(CorePlayer& player, const void* styleSheet)
{
    DisplayListIterator lists(player.displayLists(), false);
    while (DisplayList* list = lists.next()) {
        if (SObject* root = list->rootNode())
            reapplyStyleSheetIn(root, styleSheet);
    }
}

} // namespace coreplayer
