// swfmake: builds a movie from its text description, and optionally writes a
// depfile of what it read and the movie's three container forms as fuzzing
// seeds.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/swf/DescriptionError.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"

namespace {

constexpr const char* kUsage =
    "usage: swfmake [options] FILE\n"
    "Builds the movie that the description FILE describes.\n"
    "  -o PATH          write the movie to PATH\n"
    "  --depfile PATH   write a make rule naming the files the description read\n"
    "  --seeds DIR      write the movie uncompressed, zlib- and LZMA-compressed into DIR\n"
    "  --seed-name N    name those files N.fws.swf, N.cws.swf, N.zws.swf (default: FILE's stem)\n"
    "With no output option the description is only checked.\n";

// An empty string stands for an option that was not given, which is how the code below tests them,
// so an empty argument counts as absent.
struct Options {
    std::string input;
    std::string output;
    std::string depfile;
    std::string seeds;
    std::string seedName;
};

// Kept apart from other errors so that main can answer with the usage text and exit code 2. An
// empty message means that help was asked for.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Takes the options and the one input file in any order. The first bad argument or help option
// ends the scan, and a second input file is refused like an unknown option.
Options parseArguments(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advances i itself, so the loop's own step then passes the value: for "-o out.swf
        // movie.txt", i goes from 1 to 2 here and the loop continues at 3.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw UsageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "-o")
            options.output = value();
        else if (arg == "--depfile")
            options.depfile = value();
        else if (arg == "--seeds")
            options.seeds = value();
        else if (arg == "--seed-name")
            options.seedName = value();
        else if (arg == "-h" || arg == "--help")
            throw UsageError("");
        else if (arg.starts_with("-") || !options.input.empty())
            throw UsageError("unexpected argument " + arg);
        else
            options.input = arg;
    }
    if (options.input.empty())
        throw UsageError("no description given");
    return options;
}

void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream failed through the write, so this test covers both.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// Make quotes spaces with a backslash.
std::string escaped(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ')
            out += '\\';
        out += c;
    }
    return out;
}

// Writes a single rule, such as "movie.swf: movie.txt logo.png". Without an output path the
// description itself becomes the target, so that the rule still has one.
void writeDepfile(const Options& options, const swfbuild::DescribedMovie& described)
{
    std::ofstream out(options.depfile);
    out << escaped(options.output.empty() ? options.input : options.output) << ":";
    for (const std::filesystem::path& input : described.inputs)
        out << " " << escaped(input.string());
    out << "\n";
    if (!out)
        throw std::runtime_error("cannot write " + options.depfile);
}

void writeSeeds(const Options& options, const swfbuild::Movie& movie)
{
    using swfbuild::Compression;
    std::filesystem::create_directories(options.seeds);
    // stem drops only the last extension: dir/a.b.txt gives a.b, and the first seed is
    // a.b.fws.swf.
    const std::string stem = options.seedName.empty() ? std::filesystem::path(options.input).stem().string() : options.seedName;
    const swfbuild::MovieImage image = swfbuild::MovieWriter::writeImage(movie);
    const std::pair<Compression, const char*> forms[] = {{Compression::None, ".fws.swf"}, {Compression::Zlib, ".cws.swf"},
                                                         {Compression::Lzma, ".zws.swf"}};
    for (const auto& [compression, suffix] : forms) {
        // The movie is encoded once, and each form starts from a fresh copy because the signature
        // byte is patched in place.
        swfbuild::MovieImage form = image;
        // A signature that the movie sets itself is kept in all three forms. Otherwise the enum's
        // value picks the letter, which needs None, Zlib and Lzma to be 0, 1 and 2 for F, C and Z.
        if (!movie.header.signature)
            form.patchByte("header.signature", static_cast<uint8_t>("FCZ"[static_cast<int>(compression)]));
        writeBytes(std::filesystem::path(options.seeds) / (stem + suffix), swfbuild::MovieWriter::pack(form, compression).bytes());
    }
}

}

// Exit code 0 means success, 1 a failed build or write, 2 a bad command line. The movie is built
// before any output is opened, so a description that fails to build leaves existing files as they
// were.
int main(int argc, char** argv)
{
    try {
        const Options options = parseArguments(argc, argv);
        const swfbuild::DescribedMovie described = swfbuild::MovieDescription::buildFile(options.input);
        if (!options.output.empty())
            writeBytes(options.output, swfbuild::MovieWriter::write(described.movie));
        if (!options.depfile.empty())
            writeDepfile(options, described);
        if (!options.seeds.empty())
            writeSeeds(options, described.movie);
        return 0;
    } catch (const UsageError& error) {
        if (*error.what())
            std::cerr << "swfmake: " << error.what() << "\n";
        std::cerr << kUsage;
        return 2;
    } catch (const swfbuild::DescriptionError& error) {
        std::cerr << error.what() << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "swfmake: " << error.what() << "\n";
        return 1;
    }
}
