#pragma once

// Builds a movie from its text description (the syntax is in docs/tools-swf.md,
// "Movies and the movie builder"): one statement per line, blocks closed by
// "end". Errors throw DescriptionError naming the file and line: an unknown
// statement or element, a placement of an id not defined before (unless the
// statement says raw), an explicit bit count too small for its values.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/swf/DescriptionLexer.h"
#include "tools/swf/Movie.h"
#include "tools/swf/MovieBuilder.h"
#include "tools/swf/StatementReader.h"

namespace swfbuild {

struct DescribedMovie {
    Movie movie;
    // The files the description read (images, fonts, declarations, data).
    std::vector<std::filesystem::path> inputs;
};

struct DescriptionPath;

// Bytes as a description's hex operand, as in "abc data hex:...".
std::string hexOperand(const std::vector<uint8_t>& bytes);

class MovieDescription {
public:
    // Relative file names in the text are found from `folder`.
    static DescribedMovie build(std::string_view file, std::string_view text, const std::filesystem::path& folder);
    // Throws DescriptionError also when the file cannot be read.
    static DescribedMovie buildFile(const std::filesystem::path& path);

private:
    using Statements = std::vector<DescriptionStatement>;

    MovieDescription(std::string_view file, const std::filesystem::path& folder) : m_file(file), m_folder(folder) {}

    void run(const Statements& statements);
    // One statement of a timeline; blocks read their body from `at` on.
    void statement(const Statements& statements, size_t& at);
    void dispatch(StatementReader& r, const std::string& keyword, const Statements& statements, size_t& at);
    // The statements of a block up to its "end" (at is left on the "end").
    Statements blockBody(const Statements& statements, size_t& at, std::string_view what);
    void applyTagOptions(StatementReader& r, Tag& tag);
    // Each handles the statements of its group and answers whether the
    // keyword was one of them.
    bool headerTag(StatementReader& r, const std::string& keyword);
    bool controlTag(StatementReader& r, const std::string& keyword);
    bool mediaTag(StatementReader& r, const std::string& keyword);
    bool textTag(StatementReader& r, const std::string& keyword);
    bool assetTag(StatementReader& r, const std::string& keyword);

    void header(StatementReader& r);
    void place(StatementReader& r);
    void sprite(StatementReader& r, const Statements& statements, size_t& at);
    void abc(StatementReader& r);
    void shape(StatementReader& r, const Statements& body);
    void morph(StatementReader& r, const Statements& body);
    bool pathStatement(StatementReader& r, const std::string& keyword, DescriptionPath& path);
    FillStyle fillStyle(StatementReader& r);
    LineStyle lineStyle(StatementReader& r, bool lineStyle2);
    void bitmap(StatementReader& r);
    Pixels pixelSource(StatementReader& r);
    void sound(StatementReader& r);
    // A WAV file of 16-bit PCM, encoded whole with its exact sample count.
    void mp3SoundFromFile(StatementReader& r, int kbps, DefineSound& sound);
    void stream(StatementReader& r);
    std::vector<int16_t> waveform(StatementReader& r, Waveform& wave);
    void font(StatementReader& r, const Statements& statements, size_t& at);
    void fontInfo(StatementReader& r);
    void alignZones(StatementReader& r);
    void text(StatementReader& r, const Statements& body);
    void editText(StatementReader& r);
    void button(StatementReader& r, const Statements& body);

    void define(uint16_t id);
    std::vector<uint8_t> fileBytes(StatementReader& r, const std::string& name);
    std::filesystem::path input(const std::string& name) const { return m_folder / name; }

    std::string m_file;
    std::filesystem::path m_folder;
    MovieBuilder m_builder;
    std::set<uint16_t> m_defined;
    bool m_headerSeen = false;
    bool m_writeEnd = true;
    std::vector<std::filesystem::path> m_inputs;
};

}
