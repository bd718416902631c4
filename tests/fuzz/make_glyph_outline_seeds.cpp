// The glyph outline fuzzer starts from small movies of DejaVu Sans glyphs
// embedded as DefineFont2 and DefineFont3 (wide offsets too), hand-drawn
// DefineFont and DefineFont3 glyphs of curves, lines and moves, and a font
// whose glyph offset lies past its data, and the font engine's built-in
// font as a DefineFont4 font file, upright and sheared italic; the movie
// builder writes them.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "player/text/fontengine/font/BuiltinFont.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string dejaVu(int version, int fontVersion, const std::string& options, const std::string& chars)
{
    return "movie version " + std::to_string(version) + "\nfont 1 version " + std::to_string(fontVersion)
        + " name \"Sans\" " + options + " truetype \"" + kDejaVu + "\" chars \"" + chars + "\" layout\nframe\n";
}

std::string builtinFontHex()
{
    std::string hex;
    char digits[3];
    for (int64_t i = 0; i < fontengine::kBuiltinFontLength; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", fontengine::kBuiltinFontData[i]);
        hex += digits;
    }
    return hex;
}

void write(const std::string& folder, const std::string& name, const std::string& text)
{
    const auto bytes = swfbuild::MovieWriter::write(swfbuild::MovieDescription::build(name + ".swfd", text, folder).movie);
    std::ofstream out(folder + "/" + name + ".swf", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    write(folder, "font3", dejaVu(10, 3, "", "Oeg&"));
    write(folder, "font3wide", dejaVu(8, 3, "wide_offsets wide_codes", "@Bi"));
    write(folder, "font2", dejaVu(7, 2, "", "Sw%"));
    write(folder, "font1",
          "movie version 6\nfont 1 version 1\n  glyph 65\n  move 0 -700\n  fill1 1\n  to 500 -700\n"
          "  curve 600 -350 500 0\n  to 0 -700\n  glyph 66\n  move 0 0\n  fill1 1\n  to 50 -50\n  to 0 -50\n  to 0 0\nend\nframe\n");
    write(folder, "drawn",
          "movie version 10\nfont 1 version 3 name \"D\" layout\n  glyph 65 advance 2000\n"
          "  fill1 1\n  to 2000 0\n  curve 2400 -9000 0 -20480\n  move 0 -20480\n  to 0 0\n"
          "  move 500 -500\n  to 1500 -500\n  to 1500 -1500\n  to 500 -500\n  move 9000 9000\n"
          "  glyph 66 advance 100\n  move 5 5\nend\nframe\n");
    for (const std::string style : {"", "italic "})
        write(folder, "font4" + std::string(style.empty() ? "" : "italic"),
              "movie version 10\nfont4 1 name \"B\" " + style + "data hex:" + builtinFontHex() + "\nframe\n");
    write(folder, "pastdata", "movie version 10\ntag 75 hex:0100000001460100" "0400ff7f1000\nframe\n");
    return 0;
}
