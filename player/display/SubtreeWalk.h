#pragma once

// Walks over a node's subtree that keep their path on the heap, not on the
// machine stack: script can build a chain of nodes as deep as it likes.
// The visit must not relink the nodes still to be walked.

#include <vector>

namespace coreplayer {

// The node, then each descendant before its later siblings and after its
// ancestors.
template <typename Node, typename Visit>
void walkSubtreeParentsFirst(Node* root, Visit&& visit)
{
    visit(root);
    // The later siblings still to walk at each level left for a child's subtree.
    std::vector<Node*> resume;
    Node* node = root->firstChild();
    while (node) {
        visit(node);
        Node* next = node->nextSibling();
        if (Node* child = node->firstChild()) {
            if (next)
                resume.push_back(next);
            next = child;
        } else if (!next && !resume.empty()) {
            next = resume.back();
            resume.pop_back();
        }
        node = next;
    }
}

// Every descendant before its ancestors, the node last.
template <typename Node, typename Visit>
void walkSubtreeChildrenFirst(Node* root, Visit&& visit)
{
    std::vector<Node*> order;
    walkSubtreeParentsFirst(root, [&](Node* node) { order.push_back(node); });
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        visit(*it);
}

} // namespace coreplayer
