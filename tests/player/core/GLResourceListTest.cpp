// A context's list of GL resources: linking newest first, release and
// restore in list order (restore stopping at the first failure), sizes, and
// nodes surviving the list.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "player/core/player/GLResourceList.h"
#include "player/core/player/GLResourceNode.h"

namespace coreplayer {
namespace {

class Resource : public GLResourceNode {
public:
    Resource(GLResourceList* list, std::string name, std::vector<std::string>& log, int64_t bytes = 0)
        : GLResourceNode(list), m_name(std::move(name)), m_log(log), m_bytes(bytes)
    {
    }
    void release() override
    {
        m_log.push_back(m_name + " released");
        if (leavesOnRelease)
            unlink();
    }
    bool restore() override
    {
        m_log.push_back(m_name + " restored");
        return restores;
    }
    int64_t size() const override { return m_bytes; }

    bool restores = true;
    bool leavesOnRelease = false;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    int64_t m_bytes;
};

std::vector<std::string> namesInOrder(const GLResourceList& list, const std::vector<const Resource*>& known,
                                      const std::vector<std::string>& names)
{
    std::vector<std::string> order;
    for (const GLResourceNode* node = list.head(); node; node = node->next()) {
        for (size_t i = 0; i < known.size(); ++i) {
            if (known[i] == node)
                order.push_back(names[i]);
        }
    }
    return order;
}

TEST(GLResourceListTest, NodesLinkNewestFirstAndLeaveWithoutBreakingTheChain)
{
    std::vector<std::string> log;
    GLResourceList list;
    GLResourceList other;
    Resource a(&list, "a", log);
    Resource b(&list, "b", log);
    Resource c(&list, "c", log);
    Resource loose(nullptr, "loose", log);
    const std::vector<const Resource*> known = {&a, &b, &c, &loose};
    const std::vector<std::string> names = {"a", "b", "c", "loose"};
    const struct {
        const char* step;
        void (*run)(Resource&, Resource&, Resource&, Resource&, GLResourceList&, GLResourceList&);
        std::vector<std::string> order;
    } steps[] = {
        {"made", [](Resource&, Resource&, Resource&, Resource&, GLResourceList&, GLResourceList&) {},
         {"c", "b", "a"}},
        {"the middle leaves",
         [](Resource&, Resource& b, Resource&, Resource&, GLResourceList&, GLResourceList&) { b.unlink(); },
         {"c", "a"}},
        {"linked again at the head",
         [](Resource&, Resource& b, Resource&, Resource&, GLResourceList& list, GLResourceList&) { b.link(list); },
         {"b", "c", "a"}},
        {"linking again keeps its place",
         [](Resource&, Resource&, Resource& c, Resource&, GLResourceList& list, GLResourceList&) { c.link(list); },
         {"b", "c", "a"}},
        {"moved to another list",
         [](Resource&, Resource& b, Resource&, Resource&, GLResourceList&, GLResourceList& other) { b.link(other); },
         {"c", "a"}},
        {"a loose node linked",
         [](Resource&, Resource&, Resource&, Resource& loose, GLResourceList& list, GLResourceList&) {
             loose.link(list);
         },
         {"loose", "c", "a"}},
        {"the head leaves",
         [](Resource&, Resource&, Resource&, Resource& loose, GLResourceList&, GLResourceList&) { loose.unlink(); },
         {"c", "a"}},
    };
    for (const auto& s : steps) {
        s.run(a, b, c, loose, list, other);
        EXPECT_EQ(namesInOrder(list, known, names), s.order) << s.step;
        for (const GLResourceNode* node = list.head(); node; node = node->next()) {
            EXPECT_EQ(node->list(), &list) << s.step;
            if (node->next())
                EXPECT_EQ(node->next()->previous(), node) << s.step;
        }
    }
    EXPECT_EQ(b.list(), &other);
}

TEST(GLResourceListTest, ReleaseAndRestoreRunInListOrderAndRestoreStopsAtAFailure)
{
    std::vector<std::string> log;
    GLResourceList list;
    Resource a(&list, "a", log, 100);
    Resource b(&list, "b", log, 20);
    Resource c(&list, "c", log, 3);
    EXPECT_EQ(list.size(), 123);
    // A node that leaves while it releases does not cut the others off.
    b.leavesOnRelease = true;
    list.releaseAll();
    EXPECT_EQ(log, (std::vector<std::string>{"c released", "b released", "a released"}));
    EXPECT_EQ(list.size(), 103);
    log.clear();
    b.link(list);
    c.restores = false;
    EXPECT_FALSE(list.restoreAll());
    EXPECT_EQ(log, (std::vector<std::string>{"b restored", "c restored"}));
    log.clear();
    c.restores = true;
    EXPECT_TRUE(list.restoreAll());
    EXPECT_EQ(log, (std::vector<std::string>{"b restored", "c restored", "a restored"}));
}

TEST(GLResourceListTest, NodesOutliveTheirList)
{
    std::vector<std::string> log;
    auto list = std::make_unique<GLResourceList>();
    Resource a(list.get(), "a", log);
    Resource b(list.get(), "b", log);
    list.reset();
    for (const Resource* node : {&a, &b}) {
        EXPECT_EQ(node->list(), nullptr);
        EXPECT_EQ(node->next(), nullptr);
        EXPECT_EQ(node->previous(), nullptr);
    }
}

} // namespace
} // namespace coreplayer
