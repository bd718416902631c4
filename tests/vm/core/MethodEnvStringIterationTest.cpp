#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "vm/builtins/ClassObjectFixture.h"
#include "vm/core/NativeClassTable.h"

namespace razuvez {
namespace {

constexpr uint32_t kStringClassId = 8;

// A String class whose prototype holds "length2" and "trim2", over Object's
// prototype holding "shared".
class MethodEnvStringIterationTest : public ClassObjectFixture {
protected:
    void SetUp() override
    {
        ClassObjectFixture::SetUp();
        ClassClosure* stringClass = classObject("Other", objectClass->instanceTable());
        toplevel->builtinClasses()->setClass(kStringClassId, stringClass);
        stringClass->createPrototype();
        stringPrototype = stringClass->prototype();
        for (const char* n : {"length2", "trim2"})
            stringPrototype->setByAtom(stringAtom(n), stringAtom(std::string(n) + "!"));
        objectClass->prototype()->setByAtom(stringAtom("shared"), stringAtom("shared!"));
    }

    std::string textOf(Atom a) { return isStringAtom(a) ? text(atomString(a)) : "?"; }

    VmObject* stringPrototype = nullptr;
};

TEST_F(MethodEnvStringIterationTest, ForInKeepsTheStringUntilThePrototypeChainIsEntered)
{
    const Atom s = stringAtom("abc");
    Atom value = s;
    int32_t index = 0;
    std::vector<std::pair<Atom, std::string>> seen;
    while (env->nextForInIndex(value, index)) {
        seen.emplace_back(value, textOf(env->nextName(value, index)));
        EXPECT_EQ(textOf(env->nextValue(value, index)), seen.back().second + "!");
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, s);
    EXPECT_EQ(seen[1].first, s);
    EXPECT_EQ(seen[2], std::make_pair(objectClass->prototype()->toAtom(), std::string("shared")));
    std::vector<std::string> own = {seen[0].second, seen[1].second};
    std::sort(own.begin(), own.end());
    EXPECT_EQ(own, (std::vector<std::string>{"length2", "trim2"}));
    EXPECT_EQ(value, nullObjectAtom);
    EXPECT_EQ(index, 0);
}

TEST_F(MethodEnvStringIterationTest, AStringAnswersItsPrototypesOwnEntries)
{
    const Atom s = stringAtom("abc");
    const int32_t first = env->hasNext(s, 0);
    ASSERT_GT(first, 0);
    const int32_t second = env->hasNext(s, first);
    ASSERT_GT(second, 0);
    EXPECT_EQ(env->hasNext(s, second), 0);
    for (int32_t i : {first, second}) {
        EXPECT_EQ(env->nextName(s, i), stringPrototype->nameAtIndex(i));
        EXPECT_EQ(env->nextValue(s, i), stringPrototype->valueAtIndex(i));
    }
    EXPECT_EQ(env->nextName(s, 0), nullStringAtom);
    EXPECT_EQ(env->nextValue(s, 0), undefinedAtom);
}

} // namespace
} // namespace razuvez
