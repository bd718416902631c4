/*
 * Attaches a recording function to parsed XML, changes the tree and compares the arguments the
 * function received, written as one line of text. The tests cover the kinds of change, the way a
 * notification climbs from the changed node to its ancestors, an exception raised by the function,
 * the values setNotification accepts, and copies. The recorder is attached to the node behind an
 * XmlObject, and its toplevel must be set before a call that throws, which watch takes care of.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "XmlFixture.h"
#include "vm/builtins/e4x/XmlMethods.h"
#include "vm/core/ErrorIds.h"

namespace razuvez {
namespace {

// A notification function that writes each call as one line: the node
// carrying it, the type, the changed node, the value and the detail.
class NotificationRecorder : public VmObject {
public:
    NotificationRecorder(std::string label, bool throws)
        : VmObject(nullptr, nullptr), m_label(std::move(label)), m_throws(throws)
    {
    }

    // Answering with itself lets the recorder stand in for a script function.
    VmObject* asCallable() override { return this; }
    Atom call(int32_t argc, Atom* argv) override
    {
        // Recording comes before the throw, so a throwing recorder still leaves its line in calls.
        record(argc, argv);
        if (m_throws)
            m_toplevel->throwTypeError(kErrNullObjectReference);
        return undefinedAtom;
    }

    std::vector<std::string> calls;

private:
    // Its strings are gone before a throw long-jumps out of call.
    void record(int32_t argc, const Atom* argv)
    {
        std::string line = m_label + ":";
        // Slot 0 of argv is not counted in argc and is not logged, so the arguments sit at 1 to
        // argc, the end included.
        for (int32_t i = 1; i <= argc; ++i)
            line += " " + describe(argv[i]);
        calls.push_back(line);
    }

    std::string describe(Atom value)
    {
        if (XmlObject* xml = XmlObject::fromAtom(value)) {
            String* local = xml->getNode()->localName();
            // A node without a name is shown by its content after a #, so the text t becomes #t.
            // The characters are copied into the returned string before the temporary view is
            // destroyed.
            return local ? StringUtf8View(local).c_str() : "#" + std::string(StringUtf8View(xml->toString()).c_str());
        }
        if (value == undefinedAtom)
            return "undefined";
        if (isNull(value))
            return "null";
        if (isNamespaceAtom(value))
            return std::string("ns:") + StringUtf8View(atomNamespace(value)->uri()).c_str();
        // Whatever is left is read as a string, so the checks for XML, undefined, null and
        // namespaces must all come first.
        return StringUtf8View(atomString(value)).c_str();
    }

public:
    // Set after construction; call uses it only when m_throws is on.
    Toplevel* m_toplevel = nullptr;

private:
    std::string m_label;
    bool m_throws;
};

class XmlNotificationTest : public XmlFixture {
protected:
    NotificationRecorder* watch(XmlObject* x, const char* label, bool throws = false)
    {
        auto* recorder = keep(new (gc) NotificationRecorder(label, throws));
        recorder->m_toplevel = toplevel;
        x->getNode()->setNotification(core, recorder, x->publicNamespace());
        return recorder;
    }
    XmlObject* first(XmlObject* x, const char* name)
    {
        // A lookup by name gives a list even for a single match, so the node has to be taken out
        // of it.
        return keep(XmlListObject::fromAtom(x->getByAtom(str(name)->toAtom()))->xmlAt(0));
    }
    Atom s(std::string_view value) { return str(value)->toAtom(); }
};

TEST_F(XmlNotificationTest, EveryKindOfChangeIsNotifiedWithItsFiveArguments)
{
    struct Case {
        const char* what;
        // Gets b as well as the root, because some cases change the child while the function sits
        // on its parent.
        std::function<void(XmlObject* root, XmlObject* b)> change;
        const char* call;
    };
    // After the label, a line reads: carrying node, type, changed node, value, detail. For a
    // changed attribute the detail is the old value, so k going from v to 2 logs v. For a replaced
    // node it is the old node, and for a new name the old name: "c c b" shows the node already
    // renamed to c when the function runs.
    const Case cases[] = {
        {"attribute added", [&](XmlObject* r, XmlObject*) { r->setByAtom(s("@n"), s("1")); },
         "root: r attributeAdded r n 1"},
        {"attribute changed", [&](XmlObject* r, XmlObject*) { r->setByAtom(s("@k"), s("2")); },
         "root: r attributeChanged r k v"},
        {"attribute removed", [&](XmlObject* r, XmlObject*) { r->deleteByAtom(s("@k")); },
         "root: r attributeRemoved r k v"},
        {"node added", [&](XmlObject* r, XmlObject*) { XmlMethods::prependChild(r, parse("<z/>")->toAtom(), nullptr); },
         "root: r nodeAdded r z undefined"},
        {"node removed", [&](XmlObject* r, XmlObject*) { r->deleteByAtom(s("b")); }, "root: r nodeRemoved r b undefined"},
        {"node changed",
         [&](XmlObject* r, XmlObject*) { XmlMethods::replace(r, s("0"), parse("<z/>")->toAtom(), nullptr); },
         "root: r nodeChanged r z b"},
        {"namespace added", [&](XmlObject* r, XmlObject*) { XmlMethods::addNamespace(r, s("urn:x"), nullptr); },
         "root: r namespaceAdded r ns:urn:x undefined"},
        {"namespace removed", [&](XmlObject* r, XmlObject*) { XmlMethods::removeNamespace(r, s("urn:y"), nullptr); },
         "root: r namespaceRemoved r ns:urn:y undefined"},
        {"namespace set", [&](XmlObject*, XmlObject* b) { XmlMethods::setNamespace(b, s("urn:z"), nullptr); },
         "root: r namespaceSet b ns:urn:z undefined"},
        {"name set", [&](XmlObject*, XmlObject* b) { XmlMethods::setLocalName(b, s("c"), nullptr); },
         "root: r nameSet c c b"},
        {"text set", [&](XmlObject* r, XmlObject*) { r->setByAtom(s("b"), s("t")); }, "root: r textSet #t t undefined"},
    };
    for (const Case& c : cases) {
        // A new tree for each case keeps one change from showing in the next.
        XmlObject* root = parse("<r k=\"v\"><b/></r>");
        NotificationRecorder* recorder = watch(root, "root");
        c.change(root, first(root, "b"));
        ASSERT_FALSE(recorder->calls.empty()) << c.what;
        // Only the last line is compared, so a change may notify of other steps before the one the
        // case names.
        EXPECT_EQ(recorder->calls.back(), c.call) << c.what;
    }
}

TEST_F(XmlNotificationTest, FunctionsAreCalledFromTheChangedNodeUpToTheRoot)
{
    XmlObject* root = parse("<r><b><c/></b></r>");
    XmlObject* b = first(root, "b");
    XmlObject* c = first(b, "c");
    NotificationRecorder* atRoot = watch(root, "root");
    NotificationRecorder* atB = watch(b, "b");
    // c has no function of its own, yet the change climbs past it to b and to the root. Each is
    // called once, with itself as the first argument and c still as the changed node.
    c->setByAtom(s("@n"), s("1"));
    ASSERT_EQ(atB->calls.size(), 1u);
    ASSERT_EQ(atRoot->calls.size(), 1u);
    EXPECT_EQ(atB->calls[0], "b: b attributeAdded c n 1");
    EXPECT_EQ(atRoot->calls[0], "root: r attributeAdded c n 1");
    XmlMethods::appendChild(b, parse("<d/>")->toAtom(), nullptr);
    EXPECT_EQ(atRoot->calls.back(), "root: r nodeAdded b d undefined");
}

TEST_F(XmlNotificationTest, AnExceptionOfAFunctionPassesThroughAndTheChangeStays)
{
    XmlObject* root = parse("<r/>");
    watch(root, "root", true);
    // The function runs after the change is made, so its error 1009 reaches the caller while the
    // new attribute stays in the tree.
    EXPECT_EQ(errorId([&] { root->setByAtom(s("@n"), s("1")); }), "1009");
    EXPECT_EQ(compact(root), "<r n=\"1\"/>");
}

TEST_F(XmlNotificationTest, SetNotificationTakesFunctionsOrNull)
{
    XmlObject* root = parse("<r/>");
    // A string can't be called and is refused with error 1508; null is accepted and leaves no
    // function set.
    EXPECT_EQ(errorId([&] { XmlMethods::setNotification(root, s("f"), nullptr); }), "1508");
    EXPECT_EQ(XmlMethods::setNotification(root, nullObjectAtom, nullptr), undefinedAtom);
    EXPECT_EQ(XmlMethods::notification(root, nullptr), nullptr);
    // Parsing bare text gives a text node, and null must be accepted there as well.
    XmlObject* text = parse("t");
    XmlMethods::setNotification(text, nullObjectAtom, nullptr);
    EXPECT_EQ(XmlMethods::notification(text, nullptr), nullptr);
}

TEST_F(XmlNotificationTest, CopiesCarryNoNotification)
{
    XmlObject* root = parse("<r><b/></r>");
    watch(root, "root");
    // The source has a function at this point, so null on the copy shows that copying leaves it
    // behind.
    XmlObject* copy = keep(root->deepCopyObject());
    EXPECT_EQ(copy->getNode()->getNotification(), nullptr);
    EXPECT_EQ(compact(copy), "<r><b/></r>");
}

} // namespace
} // namespace razuvez
