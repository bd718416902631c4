// The extension interface's functions as an extension calls them inside a
// call of its context: each family's result codes, and what the calls
// hand back.

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "api/ApiIndices.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/external/ExtensionBitmapLock.h"
#include "api/external/ExtensionContextObject.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/surface/PlatformBitmap.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/external/TestExtension.h"
#include "tests/vm/core/StringConsole.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/core/VmObject.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class ExtensionInterfaceTest : public ApiCallFixture {
protected:
    void SetUp() override
    {
        ApiCallFixture::SetUp();
        test::journal = {};
        NativeExtensionRegistry::add(*player->globals(), new test::TestExtension());
        const Atom contextClass = toplevel->apiClass(classes::zephyl_external_ExtensionContext)->toAtom();
        context = hold(razuvez::atomObject(
                           call(contextClass, "createExtensionContext", {str("test.ext"), str("")})))
                      ->toAtom();
    }

    Atom str(const char* value) { return core->internLatin1(value)->toAtom(); }

    // Runs the body inside a call of the context with the arguments.
    void inCall(std::initializer_list<Atom> arguments, const std::function<void(ZREObject argv[])>& body)
    {
        test::journal.probe = [&](const std::string&, uint32_t, ZREObject argv[]) {
            body(argv);
            return ZREObject(nullptr);
        };
        Atom argv[8] = {context, str("probe")};
        int32_t argc = 1;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        const RaisedError error = raised([&] { razuvez::atomObject(get(context, "call"))->call(argc, argv); });
        EXPECT_FALSE(error.raised) << error.text;
    }

    Atom construct(Atom classAtom)
    {
        Atom argv[1] = {classAtom};
        return razuvez::atomObject(classAtom)->construct(0, argv);
    }
    Atom builtinInstance(uint32_t classId) { return construct(toplevel->builtinClass(classId)->toAtom()); }
    Atom number(double value) { return core->atomFromDouble(value); }
    // A transparent script BitmapData filled with the colour.
    Atom bitmapData(int32_t width, int32_t height, uint32_t colour)
    {
        const Atom bitmapClass = toplevel->apiClass(classes::zephyl_display_BitmapData)->toAtom();
        Atom argv[5] = {bitmapClass, razuvez::intAtom(width), razuvez::intAtom(height), razuvez::trueAtom,
                        razuvez::intAtom(int64_t(colour))};
        return razuvez::atomObject(bitmapClass)->construct(4, argv);
    }
    static BitmapDataCore& coreOf(Atom bitmap)
    {
        return *static_cast<BitmapDataObject*>(razuvez::atomObject(bitmap))->core();
    }

    Atom context = razuvez::undefinedAtom;
};

TEST_F(ExtensionInterfaceTest, OutsideACallEveryFunctionAnswersWrongThread)
{
    int32_t i32 = 0;
    double d = 0;
    uint32_t u = 0;
    const uint8_t* text = nullptr;
    ZREObject object = nullptr;
    ZREByteArrayInfo bytes{};
    ZREBitmapInfo bitmap{};
    const auto name = reinterpret_cast<const uint8_t*>("x");
    const ZREResult results[] = {
        ZREGetObjectAsInt32(nullptr, &i32), ZREGetObjectAsDouble(nullptr, &d), ZREGetObjectAsBool(nullptr, &u),
        ZREGetObjectAsUTF8(nullptr, &u, &text), ZRENewObjectFromInt32(1, &object), ZRENewObjectFromUint32(1, &object),
        ZRENewObjectFromDouble(1, &object), ZRENewObjectFromBool(1, &object), ZRENewObjectFromUTF8(1, name, &object),
        ZRENewObject(name, 0, nullptr, &object, nullptr), ZREGetObjectProperty(nullptr, name, &object, nullptr),
        ZRESetObjectProperty(nullptr, name, nullptr, nullptr), ZREGetArrayLength(nullptr, &u),
        ZRESetArrayLength(nullptr, 1), ZREGetArrayElementAt(nullptr, 0, &object),
        ZRESetArrayElementAt(nullptr, 0, nullptr), ZREAcquireByteArray(nullptr, &bytes), ZREReleaseByteArray(nullptr),
        ZREAcquireBitmapData(nullptr, &bitmap), ZREInvalidateBitmapDataRect(nullptr, 0, 0, 1, 1),
        ZREReleaseBitmapData(nullptr),
    };
    for (size_t i = 0; i < std::size(results); ++i)
        EXPECT_EQ(results[i], ZRE_WRONG_THREAD) << "function " << i;
}

TEST_F(ExtensionInterfaceTest, NullOutputsAnswerInvalidArgument)
{
    inCall({}, [&](ZREObject[]) {
        const auto name = reinterpret_cast<const uint8_t*>("x");
        const ZREResult results[] = {
            ZREGetObjectAsInt32(nullptr, nullptr), ZREGetObjectAsDouble(nullptr, nullptr),
            ZREGetObjectAsBool(nullptr, nullptr), ZREGetObjectAsUTF8(nullptr, nullptr, nullptr),
            ZRENewObjectFromInt32(1, nullptr), ZRENewObjectFromUint32(1, nullptr), ZRENewObjectFromDouble(1, nullptr),
            ZRENewObjectFromBool(1, nullptr), ZRENewObjectFromUTF8(1, nullptr, nullptr),
            ZRENewObject(nullptr, 0, nullptr, nullptr, nullptr), ZREGetObjectProperty(nullptr, name, nullptr, nullptr),
            ZRESetObjectProperty(nullptr, nullptr, nullptr, nullptr), ZREGetArrayLength(nullptr, nullptr),
            ZREGetArrayElementAt(nullptr, 0, nullptr), ZREAcquireByteArray(nullptr, nullptr),
            ZREAcquireBitmapData(nullptr, nullptr),
        };
        for (size_t i = 0; i < std::size(results); ++i)
            EXPECT_EQ(results[i], ZRE_INVALID_ARGUMENT) << "function " << i;
    });
}

TEST_F(ExtensionInterfaceTest, NumbersAndBooleansReadTable)
{
    const struct {
        const char* name;
        Atom value;
        ZREResult int32Result;
        int32_t int32Value;
        ZREResult boolResult;
        uint32_t boolValue;
    } cases[] = {
        {"3.0", number(3.0), ZRE_OK, 3, ZRE_TYPE_MISMATCH, 0},
        {"3.5 leaves the int32 untouched", number(3.5), ZRE_TYPE_MISMATCH, -7, ZRE_TYPE_MISMATCH, 0},
        {"2147483648 leaves the int32 untouched", number(2147483648.0), ZRE_TYPE_MISMATCH, -7, ZRE_TYPE_MISMATCH, 0},
        {"-2147483648", number(-2147483648.0), ZRE_OK, INT32_MIN, ZRE_TYPE_MISMATCH, 0},
        {"the number 1 is no boolean", razuvez::intAtom(1), ZRE_OK, 1, ZRE_TYPE_MISMATCH, 0},
        {"true", razuvez::trueAtom, ZRE_TYPE_MISMATCH, -7, ZRE_OK, 1},
        {"a string", str("3"), ZRE_TYPE_MISMATCH, -7, ZRE_TYPE_MISMATCH, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        inCall({c.value}, [&](ZREObject argv[]) {
            int32_t i32 = -7;
            uint32_t b = 9;
            EXPECT_EQ(ZREGetObjectAsInt32(argv[0], &i32), c.int32Result);
            EXPECT_EQ(i32, c.int32Value);
            EXPECT_EQ(ZREGetObjectAsBool(argv[0], &b), c.boolResult);
            EXPECT_EQ(b, c.boolValue);
        });
    }
}

TEST_F(ExtensionInterfaceTest, TextsAreCopiedAndMade)
{
    inCall({core->newStringFromUtf8CString("h\xc3\xa9llo")->toAtom()}, [&](ZREObject argv[]) {
        uint32_t length = 0;
        const uint8_t* copy = nullptr;
        ASSERT_EQ(ZREGetObjectAsUTF8(argv[0], &length, &copy), ZRE_OK);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy)), "h\xc3\xa9llo");
        EXPECT_EQ(length, 6u);
        EXPECT_EQ(ZREGetObjectAsUTF8(nullptr, &length, &copy), ZRE_TYPE_MISMATCH);
        const struct {
            uint32_t length;
            const char* text;
            const char* made;
        } made[] = {{10, "abc", "abc"}, {0, "abc", ""}, {2, "abc", "ab"}};
        for (const auto& m : made) {
            ZREObject object = nullptr;
            ASSERT_EQ(ZRENewObjectFromUTF8(m.length, reinterpret_cast<const uint8_t*>(m.text), &object), ZRE_OK);
            EXPECT_EQ(text(ExtensionContextObject::handleToValue(object)), m.made);
        }
    });
}

TEST_F(ExtensionInterfaceTest, ValueMakersTable)
{
    inCall({}, [&](ZREObject[]) {
        ZREObject made = nullptr;
        ASSERT_EQ(ZRENewObjectFromInt32(-5, &made), ZRE_OK);
        EXPECT_EQ(ExtensionContextObject::handleToValue(made), razuvez::intAtom(-5));
        ASSERT_EQ(ZRENewObjectFromUint32(4000000000u, &made), ZRE_OK);
        EXPECT_EQ(ExtensionContextObject::handleToValue(made), razuvez::intAtom(4000000000));
        ASSERT_EQ(ZRENewObjectFromBool(7, &made), ZRE_OK);
        EXPECT_EQ(ExtensionContextObject::handleToValue(made), razuvez::trueAtom);
        ASSERT_EQ(ZRENewObjectFromDouble(4.0, &made), ZRE_OK);
        EXPECT_EQ(ExtensionContextObject::handleToValue(made), razuvez::intAtom(4));
        for (double boxed : {-0.0, 0.25}) {
            ASSERT_EQ(ZRENewObjectFromDouble(boxed, &made), ZRE_OK);
            const Atom value = ExtensionContextObject::handleToValue(made);
            ASSERT_TRUE(razuvez::isDoubleAtom(value));
            double read = 1;
            EXPECT_EQ(ZREGetObjectAsDouble(made, &read), ZRE_OK);
            EXPECT_EQ(std::signbit(read), std::signbit(boxed));
            EXPECT_EQ(read, boxed);
        }
    });
}

TEST_F(ExtensionInterfaceTest, AHandleOfAnEarlierCallIsInvalidUnlessImmediate)
{
    ZREObject string = nullptr;
    ZREObject integer = nullptr;
    inCall({str("kept"), razuvez::intAtom(5)}, [&](ZREObject argv[]) {
        string = argv[0];
        integer = argv[1];
    });
    inCall({}, [&](ZREObject[]) {
        uint32_t length = 0;
        const uint8_t* copy = nullptr;
        EXPECT_EQ(ZREGetObjectAsUTF8(string, &length, &copy), ZRE_INVALID_OBJECT);
        uint32_t flag = 9;
        EXPECT_EQ(ZREGetObjectAsBool(string, &flag), ZRE_INVALID_OBJECT);
        EXPECT_EQ(flag, 0u);
        int32_t value = 0;
        EXPECT_EQ(ZREGetObjectAsInt32(integer, &value), ZRE_OK);
        EXPECT_EQ(value, 5);
    });
}

TEST_F(ExtensionInterfaceTest, NewObjectTable)
{
    inCall({}, [&](ZREObject[]) {
        const struct {
            const char* name;
            const char* className;
            ZREResult result;
            const char* shown;
        } cases[] = {
            {"a class", "zephyl.geom::Point", ZRE_OK, "(x=0, y=0)"},
            {"a class by its last dot", "zephyl.geom.Point", ZRE_OK, "(x=0, y=0)"},
            {"an unknown class", "no.such::Thing", ZRE_SCRIPT_ERROR, "ReferenceError"},
        };
        for (const auto& c : cases) {
            ZREObject made = nullptr;
            ZREObject thrown = nullptr;
            EXPECT_EQ(ZRENewObject(reinterpret_cast<const uint8_t*>(c.className), 0, nullptr, &made, &thrown), c.result)
                << c.name;
            const Atom shown = ExtensionContextObject::handleToValue(c.result == ZRE_OK ? made : thrown);
            EXPECT_EQ(text(shown).rfind(c.shown, 0), 0u) << c.name << ": " << text(shown);
            if (c.result == ZRE_OK)
                EXPECT_EQ(ExtensionContextObject::handleToValue(thrown), razuvez::undefinedAtom) << c.name;
        }
    });
}

TEST_F(ExtensionInterfaceTest, PropertiesTable)
{
    const Atom sealed = construct(toplevel->apiClass(classes::zephyl_geom_Point)->toAtom());
    const Atom dynamic = builtinInstance(razuvez::Toplevel::kObjectClassId);
    const Atom error = builtinInstance(razuvez::Toplevel::kErrorClass);
    inCall({sealed, dynamic, error}, [&](ZREObject argv[]) {
        const struct {
            const char* name;
            int32_t object;
            const char* property;
            ZREResult read;
            const char* value;
        } reads[] = {
            {"a sealed object's property", 0, "x", ZRE_OK, "0"},
            {"a sealed object's missing property", 0, "nope", ZRE_NO_SUCH_NAME, "undefined"},
            {"a dynamic object's missing property", 1, "nope", ZRE_OK, "undefined"},
        };
        for (const auto& r : reads) {
            ZREObject value = nullptr;
            EXPECT_EQ(ZREGetObjectProperty(argv[r.object], reinterpret_cast<const uint8_t*>(r.property), &value,
                                           nullptr),
                      r.read)
                << r.name;
            EXPECT_EQ(text(ExtensionContextObject::handleToValue(value)), r.value) << r.name;
        }
        ZREObject seven = nullptr;
        ZRENewObjectFromInt32(7, &seven);
        const struct {
            const char* name;
            int32_t object;
            const char* property;
            ZREResult write;
        } writes[] = {
            {"a property", 0, "x", ZRE_OK},
            {"a read-only property", 2, "errorID", ZRE_READ_ONLY},
            {"a sealed object's missing property", 0, "nope", ZRE_NO_SUCH_NAME},
            {"a dynamic object's new property", 1, "nope", ZRE_OK},
        };
        for (const auto& w : writes) {
            ZREObject thrown = nullptr;
            EXPECT_EQ(ZRESetObjectProperty(argv[w.object], reinterpret_cast<const uint8_t*>(w.property), seven, &thrown),
                      w.write)
                << w.name;
        }
        int32_t x = 0;
        ZREObject value = nullptr;
        ZREGetObjectProperty(argv[0], reinterpret_cast<const uint8_t*>("x"), &value, nullptr);
        EXPECT_EQ(ZREGetObjectAsInt32(value, &x), ZRE_OK);
        EXPECT_EQ(x, 7);
        int32_t number = 0;
        EXPECT_EQ(ZREGetObjectProperty(seven, reinterpret_cast<const uint8_t*>("x"), &value, nullptr),
                  ZRE_TYPE_MISMATCH);
        EXPECT_EQ(number, 0);
    });
}

TEST_F(ExtensionInterfaceTest, ArraysAndVectorsTable)
{
    const Atom array = builtinInstance(razuvez::builtin::classes::Array);
    const Atom vector = builtinInstance(razuvez::builtin::classes::__AS3___vec_Vector_int);
    toplevel->setPublicProperty(vector, core->internCString("length"), razuvez::intAtom(2));
    toplevel->setPublicProperty(vector, core->internCString("fixed"), razuvez::trueAtom);
    inCall({array, vector, str("text")}, [&](ZREObject argv[]) {
        ZREObject seven = nullptr;
        ZRENewObjectFromInt32(7, &seven);
        EXPECT_EQ(ZRESetArrayElementAt(argv[0], 3, seven), ZRE_OK);
        uint32_t length = 0;
        EXPECT_EQ(ZREGetArrayLength(argv[0], &length), ZRE_OK);
        EXPECT_EQ(length, 4u);
        EXPECT_EQ(ZRESetArrayLength(argv[0], 1), ZRE_OK);
        EXPECT_EQ(ZREGetArrayLength(argv[0], &length), ZRE_OK);
        EXPECT_EQ(length, 1u);
        EXPECT_EQ(ZREGetArrayLength(argv[1], &length), ZRE_OK);
        EXPECT_EQ(length, 2u);
        EXPECT_EQ(ZRESetArrayLength(argv[1], 5), ZRE_READ_ONLY);
        ZREObject element = nullptr;
        EXPECT_EQ(ZREGetArrayElementAt(argv[1], 5, &element), ZRE_INVALID_ARGUMENT);
        EXPECT_EQ(ZRESetArrayElementAt(argv[1], 1, seven), ZRE_OK);
        EXPECT_EQ(ZREGetArrayElementAt(argv[1], 1, &element), ZRE_OK);
        EXPECT_EQ(ExtensionContextObject::handleToValue(element), razuvez::intAtom(7));
        EXPECT_EQ(ZREGetArrayLength(argv[2], &length), ZRE_TYPE_MISMATCH);
        EXPECT_EQ(ZREGetArrayLength(nullptr, &length), ZRE_TYPE_MISMATCH);
    });
}

TEST_F(ExtensionInterfaceTest, AnAcquiredByteArrayHoldsOffScriptWorkAcrossCalls)
{
    const Atom bytes = builtinInstance(razuvez::builtin::classes::zephyl_utils_ByteArray);
    toplevel->setPublicProperty(bytes, core->internCString("length"), razuvez::intAtom(3));
    ZREByteArrayInfo info{};
    const std::string leftAcquired = outcome([&] {
        Atom argv[3] = {context, str("probe"), bytes};
        test::journal.probe = [&](const std::string&, uint32_t, ZREObject args[]) {
            EXPECT_EQ(ZREAcquireByteArray(args[0], &info), ZRE_OK);
            EXPECT_EQ(ZREAcquireByteArray(args[0], &info), ZRE_ILLEGAL_STATE);
            return ZREObject(nullptr);
        };
        return razuvez::atomObject(get(context, "call"))->call(2, argv);
    });
    EXPECT_NE(leftAcquired.find("#3503"), std::string::npos) << leftAcquired;
    EXPECT_EQ(info.length, 3u);
    EXPECT_NE(info.bytes, nullptr);
    test::journal.probe = [&](const std::string&, uint32_t, ZREObject args[]) {
        ZREObject made = nullptr;
        uint32_t length = 0;
        EXPECT_EQ(ZRENewObject(reinterpret_cast<const uint8_t*>("Object"), 0, nullptr, &made, nullptr),
                  ZRE_ILLEGAL_STATE);
        EXPECT_EQ(ZREGetArrayLength(args[0], &length), ZRE_ILLEGAL_STATE);
        EXPECT_EQ(ZREReleaseByteArray(args[0]), ZRE_OK);
        EXPECT_EQ(ZREReleaseByteArray(args[0]), ZRE_ILLEGAL_STATE);
        EXPECT_EQ(ZRENewObject(reinterpret_cast<const uint8_t*>("Object"), 0, nullptr, &made, nullptr), ZRE_OK);
        return ZREObject(nullptr);
    };
    EXPECT_EQ(outcome([&] { return call(context, "call", {str("probe"), bytes}); }), "null");
    inCall({str("text")}, [&](ZREObject argv[]) {
        EXPECT_EQ(ZREAcquireByteArray(argv[0], &info), ZRE_TYPE_MISMATCH);
        EXPECT_EQ(ZREReleaseByteArray(argv[0]), ZRE_ILLEGAL_STATE);
    });
}

TEST_F(ExtensionInterfaceTest, AnAcquiredBitmapHandsOutItsPixelsUntilReleased)
{
    const Atom bitmap = bitmapData(4, 3, 0xff102030);
    const Atom point = construct(toplevel->apiClass(classes::zephyl_geom_Point)->toAtom());
    inCall({bitmap, point, str("text")}, [&](ZREObject argv[]) {
        ZREBitmapInfo info{};
        ASSERT_EQ(ZREAcquireBitmapData(argv[0], &info), ZRE_OK);
        EXPECT_EQ(info.width, 4u);
        EXPECT_EQ(info.height, 3u);
        EXPECT_EQ(info.hasAlpha, 1u);
        EXPECT_EQ(info.premultiplied, 1u);
        EXPECT_EQ(info.bottomUp, 0u);
        ASSERT_GE(info.rowStride, 4u);
        ASSERT_NE(info.pixels, nullptr);
        EXPECT_EQ(info.pixels[2 * info.rowStride + 3], 0xff102030u);
        info.pixels[info.rowStride + 1] = 0xff00ff00;
        EXPECT_EQ(coreOf(bitmap).surface()->lockCount(), 2);
        ZREBitmapInfo again{};
        EXPECT_EQ(ZREAcquireBitmapData(argv[0], &again), ZRE_ILLEGAL_STATE);
        ZREObject made = nullptr;
        EXPECT_EQ(ZRENewObject(reinterpret_cast<const uint8_t*>("Object"), 0, nullptr, &made, nullptr),
                  ZRE_ILLEGAL_STATE);

        const struct {
            const char* name;
            int32_t x, y, width, height;
            SRECT changed;
        } rects[] = {
            {"inside", 1, 1, 2, 1, {1, 3, 1, 2}},
            {"over the right and bottom edges", 2, 1, 10, 10, {2, 4, 1, 3}},
            {"from negative corners", -5, -5, 6, 7, {0, 1, 0, 2}},
            {"ends past the int range", 3, 2, INT32_MAX, INT32_MAX, {3, 4, 2, 3}},
            {"outside", 4, 0, 2, 2, {}},
            {"of no width", 1, 1, 0, 2, {}},
        };
        for (const auto& r : rects) {
            coreOf(bitmap).clearChangedPixels();
            EXPECT_EQ(ZREInvalidateBitmapDataRect(argv[0], r.x, r.y, r.width, r.height), ZRE_OK) << r.name;
            const SRECT changed = coreOf(bitmap).changedPixels();
            EXPECT_TRUE(changed.xmin == r.changed.xmin && changed.xmax == r.changed.xmax
                        && changed.ymin == r.changed.ymin && changed.ymax == r.changed.ymax)
                << r.name << ": " << changed.xmin << ".." << changed.xmax << ", " << changed.ymin << ".." << changed.ymax;
        }

        EXPECT_EQ(ZREReleaseBitmapData(argv[0]), ZRE_OK);
        EXPECT_EQ(coreOf(bitmap).surface()->lockCount(), 1);
        const struct {
            const char* name;
            ZREObject object;
            ZREResult result;
        } refused[] = {
            {"a released bitmap", argv[0], ZRE_ILLEGAL_STATE},
            {"no BitmapData", argv[1], ZRE_TYPE_MISMATCH},
            {"a string", argv[2], ZRE_TYPE_MISMATCH},
            {"null", nullptr, ZRE_TYPE_MISMATCH},
            {"a handle the call never gave", reinterpret_cast<ZREObject>(point + 64), ZRE_INVALID_OBJECT},
        };
        for (const auto& r : refused) {
            EXPECT_EQ(ZREInvalidateBitmapDataRect(r.object, 0, 0, 1, 1), r.result) << r.name;
            EXPECT_EQ(ZREReleaseBitmapData(r.object), r.result) << r.name;
            if (r.object != argv[0])
                EXPECT_EQ(ZREAcquireBitmapData(r.object, &again), r.result) << r.name;
        }
    });
    EXPECT_EQ(outcome([&] { return call(bitmap, "getPixel32", {razuvez::intAtom(1), razuvez::intAtom(1)}); }),
              std::to_string(0xff00ff00u));
}

TEST_F(ExtensionInterfaceTest, ABitmapLeftAcquiredIsUnlockedWhenItsCallReturns)
{
    const Atom bitmap = bitmapData(2, 2, 0);
    test::journal.probe = [&](const std::string&, uint32_t, ZREObject argv[]) {
        ZREBitmapInfo info{};
        EXPECT_EQ(ZREAcquireBitmapData(argv[0], &info), ZRE_OK);
        return ZREObject(nullptr);
    };
    const std::string outcomeText = outcome([&] { return call(context, "call", {str("probe"), bitmap}); });
    EXPECT_NE(outcomeText.find("#3503"), std::string::npos) << outcomeText;
    EXPECT_EQ(coreOf(bitmap).surface()->lockCount(), 1);
    // Nothing stays acquired: the next call may run script.
    inCall({bitmap}, [&](ZREObject argv[]) {
        ZREObject made = nullptr;
        EXPECT_EQ(ZRENewObject(reinterpret_cast<const uint8_t*>("Object"), 0, nullptr, &made, nullptr), ZRE_OK);
        ZREBitmapInfo info{};
        EXPECT_EQ(ZREAcquireBitmapData(argv[0], &info), ZRE_OK);
        EXPECT_EQ(ZREReleaseBitmapData(argv[0]), ZRE_OK);
    });
}

TEST_F(ExtensionInterfaceTest, ADisposedBitmapCannotBeAcquired)
{
    const Atom bitmap = bitmapData(2, 2, 0);
    call(bitmap, "dispose", {});
    inCall({bitmap}, [&](ZREObject argv[]) {
        ZREBitmapInfo info{};
        EXPECT_EQ(ZREAcquireBitmapData(argv[0], &info), ZRE_ILLEGAL_STATE);
        EXPECT_EQ(ZREReleaseBitmapData(argv[0]), ZRE_ILLEGAL_STATE);
    });
}

TEST(ExtensionBitmapLockTest, RowsFromTheBottomUpPointAtTheLowestRow)
{
    uint32_t words[400] = {};
    const struct {
        const char* name;
        uint32_t height;
        int32_t stride;
        uint32_t* base;
        uint32_t rowStride;
        uint32_t bottomUp;
        uint32_t* pixels;
    } cases[] = {
        {"top-down", 4, 100, words, 100, 0, words},
        {"bottom-up: 3 rows of 400 bytes lower", 4, -100, words + 300, 100, 1, words},
        {"bottom-up of one row", 1, -100, words + 300, 100, 1, words + 300},
    };
    for (const auto& c : cases) {
        const ZREBitmapInfo info = ExtensionBitmapLock::describe(7, c.height, false, c.stride, c.base);
        EXPECT_EQ(info.rowStride, c.rowStride) << c.name;
        EXPECT_EQ(info.bottomUp, c.bottomUp) << c.name;
        EXPECT_EQ(info.pixels, c.pixels) << c.name;
        EXPECT_EQ(info.hasAlpha, 0u) << c.name;
        EXPECT_EQ(info.premultiplied, 1u) << c.name;
    }
    const ZREBitmapInfo bottomUp = ExtensionBitmapLock::describe(7, 4, true, -100, words + 300);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(words + 300) - reinterpret_cast<uint8_t*>(bottomUp.pixels), 1200);
}

TEST_F(ExtensionInterfaceTest, StatusEventsFromAnotherThreadArriveOnThePlayersThread)
{
    ZREContext handle = test::journal.context;
    ASSERT_NE(handle, nullptr);
    const auto code = reinterpret_cast<const uint8_t*>("torch.failed");
    const auto level = reinterpret_cast<const uint8_t*>("error");
    ZREResult posted = ZRE_INVALID_ARGUMENT;
    std::thread poster([&] { posted = ZREDispatchStatusEventAsync(handle, code, level); });
    poster.join();
    EXPECT_EQ(posted, ZRE_OK);
    const struct {
        const char* name;
        ZREContext context;
        const uint8_t* code;
        const uint8_t* level;
    } refused[] = {
        {"no context", nullptr, code, level},
        {"no code", handle, nullptr, level},
        {"no level", handle, code, nullptr},
        {"a context never made", reinterpret_cast<ZREContext>(&posted), code, level},
    };
    for (const auto& r : refused)
        EXPECT_EQ(ZREDispatchStatusEventAsync(r.context, r.code, r.level), ZRE_INVALID_ARGUMENT) << r.name;
    // Nobody listens: the player writes the code of an error status.
    std::string console;
    core->setConsoleStream(new (gc) razuvez::StringConsole(&console));
    player->serviceAsync(1000);
    core->setConsoleStream(nullptr);
    EXPECT_NE(console.find("torch.failed"), std::string::npos) << console;
    call(context, "dispose", {});
    EXPECT_EQ(ZREDispatchStatusEventAsync(handle, code, level), ZRE_INVALID_ARGUMENT);
}

} // namespace
} // namespace coreplayer::api
