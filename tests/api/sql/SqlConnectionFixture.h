#pragma once

// An application movie's SQLConnection over database files in the test's
// own folder: connections made and called as its code, the outcomes heard
// by a recorder (events, or the values a responder is given), the console
// the player writes to, and the sqlite3 command line as the judge of what
// a file holds.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/sql/SQLConnectionObject.h"
#include "tests/api/FileApiFixture.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "tests/vm/core/StringConsole.h"
#include "tests/vm/builtins/CompiledBlock.h"

namespace coreplayer::api {

// Which value recorder heard each value it kept, in the order heard.
inline std::vector<razuvez::VmObject*>* valueHearers = nullptr;

// A responder's function of the test's own: the method `on` of a small
// block's class, which keeps every value it is given (an event or an error).
inline razuvez::Atom valueRecorderOn(razuvez::VmObject* self, razuvez::Atom value, razuvez::MethodEnv*)
{
    if (razuvez::isObjectAtom(value) && !razuvez::isNull(value)) {
        recordingListenerOn(nullptr, razuvez::atomObject(value), nullptr);
        if (valueHearers)
            valueHearers->push_back(self);
    }
    return razuvez::undefinedAtom;
}

inline constexpr const char* kValueRecordingBlock = R"(
package {
    public class ValueRecorder {
        public function ValueRecorder();
        public function on(value:*):void;
    }
}
)";

// The content version a movie's code runs as.
class VersionedTestMovie final : public SandboxedTestMovie {
public:
    VersionedTestMovie(const char* url, int32_t version) : SandboxedTestMovie(url), m_version(version) {}
    int32_t swfVersion() const override { return m_version; }

private:
    int32_t m_version;
};

class SqlConnectionFixture : public FileJobsTest {
protected:
    void SetUp() override
    {
        FileJobsTest::SetUp();
        std::filesystem::create_directories(root / "data");
        core->setConsoleStream(new (gc) razuvez::StringConsole(&console));
        valueHearers = &hearers;
    }
    void TearDown() override
    {
        valueHearers = nullptr;
        FileJobsTest::TearDown();
    }

    std::string databasePath(const char* name) const { return (root / "data" / name).string(); }
    // Made as the movie's code makes it.
    razuvez::Atom databaseFile(const char* name)
    {
        razuvez::Atom made = razuvez::undefinedAtom;
        asMovie([&] { return made = file(databasePath(name).c_str()); });
        return hold(razuvez::atomObject(made))->toAtom();
    }

    // Unheld, the connection lives only while something else holds it.
    razuvez::Atom newConnection(bool held = true)
    {
        razuvez::Atom made = razuvez::undefinedAtom;
        asMovie([&] {
            razuvez::Atom argv[1] = {toplevel->apiClass(classes::zephyl_data_SQLConnection)->toAtom()};
            made = razuvez::atomObject(argv[0])->construct(0, argv);
            return made;
        });
        return held ? hold(razuvez::atomObject(made))->toAtom() : made;
    }
    static SQLConnectionObject* native(razuvez::Atom connection)
    {
        return static_cast<SQLConnectionObject*>(razuvez::atomObject(connection));
    }

    // The method called as the movie's code: its answer as text, or the error.
    std::string invoke(razuvez::Atom object, const char* name, std::initializer_list<razuvez::Atom> arguments)
    {
        return asMovie([&] { return call(object, name, arguments); });
    }

    // The connection's outcomes for these types go to the recorder.
    void listen(razuvez::Atom connection, std::initializer_list<const char*> types)
    {
        const razuvez::Atom heardBy = recorder();
        for (const char* type : types)
            call(connection, "addEventListener", {str(type), heardBy});
    }
    // A responder whose result and status functions both record; hearer,
    // when asked, is the recorder named in hearers for what it hears.
    razuvez::Atom responder(razuvez::VmObject** hearer = nullptr)
    {
        const razuvez::Atom heardBy = valueRecorder();
        if (hearer)
            *hearer = m_lastValueRecorder;
        razuvez::Atom made = razuvez::undefinedAtom;
        asMovie([&] {
            razuvez::Atom argv[3] = {toplevel->apiClass(classes::zephyl_net_Responder)->toAtom(), heardBy, heardBy};
            made = razuvez::atomObject(argv[0])->construct(2, argv);
            return made;
        });
        return hold(razuvez::atomObject(made))->toAtom();
    }

    // Each heard value as its type (an event) or its printed form (an error).
    std::vector<std::string> outcomes()
    {
        std::vector<std::string> lines;
        for (razuvez::VmObject* value : heard) {
            const razuvez::Atom type = get(value->toAtom(), "type");
            lines.push_back(razuvez::isStringAtom(type) ? text(type) : text(value->toAtom()));
        }
        return lines;
    }
    // Ticks the player until n outcomes were heard, ten seconds at most.
    std::vector<std::string> outcomesAfter(size_t n)
    {
        heardAfter(n);
        return outcomes();
    }

    razuvez::ByteArrayObject* bytes(uint32_t count, uint8_t first)
    {
        auto* bytesClass = static_cast<razuvez::ClassClosure*>(
            toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray));
        auto* made = static_cast<razuvez::ByteArrayObject*>(hold(bytesClass->constructObject()));
        made->byteArray().setLength(count);
        for (uint32_t i = 0; i < count; ++i)
            made->byteArray().dataPointer()[i] = uint8_t(first + 17 * i);
        return made;
    }

    // What the sqlite3 shell prints for the SQL over the file.
    static std::string shell(const std::string& file, const std::string& sql, const char* mode = "-list")
    {
        const std::string command = std::string(VYR_SQLITE3) + " " + mode + " '" + file + "' \"" + sql + "\" 2>&1";
        FILE* judge = ::popen(command.c_str(), "r");
        EXPECT_NE(judge, nullptr) << command;
        std::string out;
        char buffer[4096];
        while (size_t count = std::fread(buffer, 1, sizeof buffer, judge))
            out.append(buffer, count);
        ::pclose(judge);
        return out;
    }

    static std::string bytesOfFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // SQL run straight on the connection's handle, for what no operation
    // of the connection itself does (a write inside its transaction).
    static int runOnHandle(razuvez::Atom connection, const char* sql)
    {
        return sqlite3_exec(native(connection)->database(), sql, nullptr, nullptr, nullptr);
    }

    razuvez::Atom valueRecorder()
    {
        recorder();
        if (!m_valueRecorderClass) {
            const std::map<std::string, const void*> code = {
                {"ValueRecorder_init", reinterpret_cast<const void*>(&recordingScript)},
                {"ValueRecorder_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
                {"ValueRecorder_iinit", reinterpret_cast<const void*>(&superOnlyInstanceInit)},
                {"ValueRecorder_on", reinterpret_cast<const void*>(&valueRecorderOn)},
            };
            razuvez::VmObject* global = nullptr;
            const RaisedError loaded = raised([&] {
                global = m_valueRecorderBlock.load(toplevel, "ValueRecorder.decl", kValueRecordingBlock, code, 0,
                                                   core->apiDomainEnv());
            });
            EXPECT_FALSE(loaded.raised) << loaded.text;
            m_valueRecorderClass = razuvez::atomObject(get(global->toAtom(), "ValueRecorder"));
        }
        razuvez::Atom argv[1] = {m_valueRecorderClass->toAtom()};
        const razuvez::Atom made = hold(razuvez::atomObject(m_valueRecorderClass->construct(0, argv)))->toAtom();
        m_lastValueRecorder = razuvez::atomObject(made);
        return hold(razuvez::atomObject(get(made, "on")))->toAtom();
    }

    razuvez::Atom null() const { return razuvez::nullObjectAtom; }
    razuvez::Atom flag(bool value) const { return razuvez::booleanAtom(value); }
    razuvez::Atom integer(int32_t value) const { return razuvez::intAtom(value); }

    std::string console;
    // The value recorder behind each value a responder heard.
    std::vector<razuvez::VmObject*> hearers;

private:
    razuvez::VmObject* m_lastValueRecorder = nullptr;
    razuvez::CompiledBlock m_valueRecorderBlock;
    razuvez::VmObject* m_valueRecorderClass = nullptr;
};

} // namespace coreplayer::api
