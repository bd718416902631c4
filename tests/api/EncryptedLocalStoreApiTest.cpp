// EncryptedLocalStore as application script sees it: items kept, replaced,
// removed and reset in the keychain stand-in within the application's own
// items, the name and data checks, strongly bound items answering to their
// build only, and the codes of the natives turned into errors.

#include <unistd.h>

#include <filesystem>
#include <csetjmp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "api/ApiIndices.h"
#include "host/keychain/SqliteKeychain.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/MessageTexts.h"
#include "tests/api/SandboxedTestMovie.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/TryFrame.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class EncryptedLocalStoreApiTest : public ApiCallFixture {
protected:
    void SetUp() override
    {
        std::filesystem::remove_all(folder);
        host::Keychain::install(&keychain);
        ApiCallFixture::SetUp();
        texts.emplace(core);
        appHost.setApplicationIds("com.example.game", "");
        core->setAppHost(&appHost);
    }

    void TearDown() override
    {
        core->setAppHost(nullptr);
        texts.reset();
        ApiCallFixture::TearDown();
        host::Keychain::install(nullptr);
        std::filesystem::remove_all(folder);
    }

    Atom store() { return toplevel->apiClass(classes::zephyl_data_EncryptedLocalStore)->toAtom(); }
    Atom str(const char* value) { return core->internLatin1(value)->toAtom(); }
    Atom bytes(const std::string& value)
    {
        auto* byteArrayClass = static_cast<razuvez::ClassClosure*>(
            toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray));
        auto* array = static_cast<razuvez::ByteArrayObject*>(byteArrayClass->constructObject());
        array->byteArray().setLength(static_cast<uint32_t>(value.size()));
        std::copy(value.begin(), value.end(), array->byteArray().dataPointer());
        return array->toAtom();
    }

    // The answer as text, run as the code of the movie; a ByteArray as its
    // bytes in brackets.
    std::string as(SandboxedTestMovie& caller, const char* name, std::initializer_list<Atom> arguments)
    {
        razuvez::TryFrame frame;
        frame.enter(core);
        if (setjmp(frame.jmpbuf()) != 0) {
            lastRaised = core->currentException()->value();
            frame.resumeInCatch();
            frame.leave();
            return named(text(lastRaised));
        }
        Atom answer = razuvez::undefinedAtom;
        {
            CodeContextScope scope(core, core->movieScriptEnv(&caller)->codeContext());
            answer = call(store(), name, arguments);
        }
        frame.leave();
        if (!razuvez::isObjectAtom(answer) || razuvez::isNull(answer))
            return text(answer);
        razuvez::ByteArray& array = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(answer))->byteArray();
        const std::string content(reinterpret_cast<const char*>(array.dataPointer()), array.length());
        return "[" + content + "] at " + std::to_string(array.position());
    }
    std::string app(const char* name, std::initializer_list<Atom> arguments) { return as(movie, name, arguments); }

    // The player's error texts name no class: the raised error's own class
    // is put in front, the narrowest first.
    std::string named(const std::string& raised)
    {
        const Atom value = lastRaised;
        for (const auto& [classId, name] : {std::pair{razuvez::Toplevel::kIOErrorClass, "IOError"},
                 std::pair{razuvez::Toplevel::kIllegalOperationErrorClass, "IllegalOperationError"},
                 std::pair{razuvez::Toplevel::kMemoryErrorClass, "MemoryError"}}) {
            const Atom errorClass = toplevel->builtinClasses()->getOrCreateClass(uint32_t(classId))->toAtom();
            if (toplevel->instanceOf(value, errorClass) == razuvez::trueAtom && raised.starts_with("Error: "))
                return name + raised.substr(5);
        }
        return raised;
    }

    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("els-api-" + std::to_string(getpid()));
    host::SqliteKeychain keychain{folder.string()};
    RuntimeHost appHost{"/nowhere", ""};
    std::optional<MessageTexts> texts;
    Atom lastRaised = razuvez::undefinedAtom;
    SandboxedTestMovie movie{"app:/Game.swf"};
};

TEST_F(EncryptedLocalStoreApiTest, ItemsAreKeptReplacedRemovedAndReset)
{
    EXPECT_EQ(app("getItem", {str("missing")}), "null");
    EXPECT_EQ(app("setItem", {str("token"), bytes("one")}), "undefined");
    EXPECT_EQ(app("setItem", {str("token"), bytes("two")}), "undefined");
    EXPECT_EQ(app("getItem", {str("token")}), "[two] at 0");
    EXPECT_EQ(app("setItem", {str("empty"), bytes("")}), "undefined");
    EXPECT_EQ(app("getItem", {str("empty")}), "null");
    EXPECT_EQ(app("removeItem", {str("token")}), "undefined");
    EXPECT_EQ(app("removeItem", {str("token")}), "undefined");
    EXPECT_EQ(app("getItem", {str("token")}), "null");

    // Another application's items stay out of reach of this one's reset.
    host::KeychainItem theirs{"Kelvane.APS", "token", "theirs", "", ""};
    ASSERT_EQ(keychain.add("com.example.other", theirs), host::Keychain::kSuccess);
    EXPECT_EQ(app("setItem", {str("a"), bytes("1")}), "undefined");
    EXPECT_EQ(app("reset", {}), "undefined");
    EXPECT_EQ(app("getItem", {str("a")}), "null");
    host::KeychainItem found;
    EXPECT_EQ(keychain.find("com.example.other", "Kelvane.APS", "token", found), host::Keychain::kSuccess);
}

TEST_F(EncryptedLocalStoreApiTest, StronglyBoundItemsAnswerToTheirBuildOnly)
{
    EXPECT_EQ(app("setItem", {str("bound"), bytes("v"), razuvez::trueAtom}),
        "IllegalOperationError: An error was encountered while computing the application's digest.");
    appHost.setApplicationDigest("digest-1");
    EXPECT_EQ(app("setItem", {str("bound"), bytes("v"), razuvez::trueAtom}), "undefined");
    EXPECT_EQ(app("getItem", {str("bound")}), "[v] at 0");
    appHost.setApplicationDigest("digest-2");
    EXPECT_EQ(app("getItem", {str("bound")}),
        "IllegalOperationError: The EncryptedLocalStore item belongs to an app with a different digest.");
    appHost.setApplicationDigest("");
    EXPECT_EQ(app("getItem", {str("bound")}),
        "IllegalOperationError: An error was encountered while computing the application's digest.");
}

TEST_F(EncryptedLocalStoreApiTest, ChecksCodesAndRefusals)
{
    const struct {
        const char* label;
        std::function<std::string()> body;
        std::string answer;
    } cases[] = {
        {"empty name", [&] { return app("setItem", {str(""), bytes("v")}); },
            "ArgumentError: Error #2085: Parameter name must be non-empty string."},
        {"null name", [&] { return app("getItem", {razuvez::nullStringAtom}); },
            "ArgumentError: Error #2007: Parameter name must be non-null."},
        {"null data", [&] { return app("setItem", {str("n"), razuvez::nullObjectAtom}); },
            "ArgumentError: Error #2007: Parameter data must be non-null."},
        {"constants", [&] {
             return text(get(store(), "ENCRYPTEDLOCALSTORE_DATABASE_ACCESS_ERROR")) + " " +
                    text(get(store(), "ENCRYPTEDLOCALSTORE_VERSION_MISMATCH"));
         }, "1 9"},
        {"supported", [&] { return text(get(store(), "isSupported")); }, "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.body(), c.answer) << c.label;

    // A keychain that cannot be reached is a database access error.
    appHost.setApplicationIds("../elsewhere", "");
    EXPECT_EQ(app("setItem", {str("n"), bytes("v")}), "IOError: EncryptedLocalStore database access error");
    appHost.setApplicationIds("com.example.game", "");

    SandboxedTestMovie web{"http://www.host.example/m.swf"};
    web.sandbox = "remote";
    EXPECT_EQ(as(web, "getItem", {str("n")}).substr(0, 14), "SecurityError:");

    // Content of an older API: set answers 8, the others nothing.
    player->versions().apiVersion = 14;
    EXPECT_EQ(text(get(store(), "isSupported")), "false");
    EXPECT_EQ(app("setItem", {str("n"), bytes("v")}),
        "IOError: EncryptedLocalStore is not supported on the current platform");
    EXPECT_EQ(app("getItem", {str("n")}), "null");
}

} // namespace
} // namespace coreplayer::api
