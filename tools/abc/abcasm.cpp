// abcasm: assembles declaration files into one ABC block, and optionally its
// compiled-code stub, a C++ header of its class, method and script indices and
// the C++ source of its compiled-code record.

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/abc/AbcWriter.h"
#include "tools/abc/CompiledCodeStub.h"
#include "tools/abc/DeclAssembler.h"
#include "tools/abc/DeclError.h"
#include "tools/abc/DeclParser.h"
#include "tools/abc/IndexHeaderWriter.h"
#include "tools/abc/RecordSourceWriter.h"

namespace {

// Printed after a UsageError. The defaults it quotes repeat the initialisers in Options, so the
// two must be changed together.
constexpr const char* kUsage =
    "usage: abcasm [options] FILE...\n"
    "Assembles the declaration files, in the order given, into one ABC block.\n"
    "  -o PATH                 write the block to PATH\n"
    "  --stub PATH             write the block's 24-byte compiled-code stub to PATH\n"
    "  --header PATH           write a C++ header of class, method and script indices\n"
    "  --header-namespace NS   the header's namespace (default abc_indices)\n"
    "  --record PATH           write the C++ source of the block's compiled-code record\n"
    "  --record-name NAME      the record's name (default kAbcRecord), in the header namespace;\n"
    "                          its compiled method table is NAME followed by Methods\n"
    "  --abc-version V         46.16 (default) or 47.12\n"
    "  --default-api N         mark public names declared without [API(n)] with API version N\n"
    "With no output option the files are only checked.\n";

// What the command line asked for. An empty path in output, stub, header or record means that
// result was not requested, which run tests with empty(). The header and the record share
// headerNamespace.
struct Options {
    std::vector<std::string> inputs;
    std::string output;
    std::string stub;
    std::string header;
    std::string headerNamespace = "abc_indices";
    std::string record;
    std::string recordName = "kAbcRecord";
    abcasm::AbcVersion version = abcasm::AbcVersion::V46_16;
    std::optional<int> defaultApiVersion;
};

// A mistake on the command line, kept apart from other failures so that main can add the usage
// text and return 2 instead of 1.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the arguments once from left to right, so options and input files may be mixed. A repeated
// option keeps its last value, and inputs keep their order, which is the order they are assembled
// in.
Options parseArguments(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Captures i by reference, so taking a value also steps the loop past it. The next
        // argument is taken whatever it looks like: "-o --stub" names an output file "--stub".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw UsageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "-o") {
            options.output = value();
        } else if (arg == "--stub") {
            options.stub = value();
        } else if (arg == "--header") {
            options.header = value();
        } else if (arg == "--header-namespace") {
            options.headerNamespace = value();
        } else if (arg == "--record") {
            options.record = value();
        } else if (arg == "--record-name") {
            options.recordName = value();
        } else if (arg == "--abc-version") {
            const std::string version = value();
            if (version == "46.16")
                options.version = abcasm::AbcVersion::V46_16;
            else if (version == "47.12")
                options.version = abcasm::AbcVersion::V47_12;
            else
                throw UsageError("unknown ABC version " + version);
        } else if (arg == "--default-api") {
            const std::string version = value();
            // At most two characters, all digits, so std::stoi can neither throw nor overflow: "7"
            // and "42" pass, "-1" and "100" do not.
            if (version.empty() || version.size() > 2 || version.find_first_not_of("0123456789") != std::string::npos)
                throw UsageError("--default-api takes a version number");
            options.defaultApiVersion = std::stoi(version);
        } else if (!arg.empty() && arg[0] == '-') {
            throw UsageError("unknown option " + arg);
        } else {
            options.inputs.push_back(arg);
        }
    }
    if (options.inputs.empty())
        throw UsageError("no input files");
    return options;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    // Streaming an empty file sets the fail bit of text, not of in, so an empty file comes back as
    // an empty string.
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        throw std::runtime_error("cannot read " + path);
    return text.str();
}

void writeFile(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so a late failure such as a full disk shows in the check below.
    // The destructor would drop it silently.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// Every input is parsed and the block assembled before the first file is written, so a bad
// declaration leaves no output. A failure further down can leave the files already written in
// place.
void run(const Options& options)
{
    std::vector<abcasm::FileDecl> files;
    // The file's text is a temporary that ends with this statement. The tree holds its strings by
    // value and can outlive it.
    for (const std::string& path : options.inputs)
        files.push_back(abcasm::DeclParser::parse(path, readFile(path)));
    const abcasm::Assembly assembly = abcasm::DeclAssembler::assemble(files, options.version, options.defaultApiVersion);
    const std::vector<uint8_t> block = abcasm::AbcWriter::write(assembly.block);
    if (!options.header.empty()) {
        const std::string header = abcasm::IndexHeaderWriter::write(assembly.symbols, options.headerNamespace);
        writeFile(options.header, header.data(), header.size());
    }
    if (!options.record.empty()) {
        const uint32_t methodCount = static_cast<uint32_t>(assembly.block.methods.size());
        const std::string source = abcasm::RecordSourceWriter::write(block, methodCount, options.headerNamespace, options.recordName);
        writeFile(options.record, source.data(), source.size());
    }
    if (!options.output.empty())
        writeFile(options.output, block.data(), block.size());
    if (!options.stub.empty()) {
        const auto stub = abcasm::CompiledCodeStub::forBlock(block);
        writeFile(options.stub, stub.data(), stub.size());
    }
}

}

// UsageError is caught ahead of std::exception, its indirect base, which would otherwise take it
// and lose the usage text and exit code 2.
int main(int argc, char** argv)
{
    try {
        run(parseArguments(argc, argv));
        return 0;
    } catch (const UsageError& error) {
        std::cerr << "abcasm: " << error.what() << "\n" << kUsage;
        return 2;
    } catch (const abcasm::DeclError& error) {
        std::cerr << error.what() << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "abcasm: " << error.what() << "\n";
        return 1;
    }
}
