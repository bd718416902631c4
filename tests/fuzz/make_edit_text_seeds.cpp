// The text field fuzzer starts from movies of DejaVu Sans embedded as
// DefineFont2 and DefineFont3 beside edit-text records of every kind, in
// content of versions 5 to 10, and a font whose code table lies past its
// data; the movie builder writes them.

#include <fstream>
#include <string>

#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string movie(int version, int fontVersion, const std::string& record)
{
    return "movie version " + std::to_string(version) + "\nfont 1 version " + std::to_string(fontVersion)
        + " name \"Sans\" truetype \"" + kDejaVu + "\" chars \" -.AVWabcdefghijklmnopqrstuvwxyz\" layout\n"
        + "edit_text 2 bounds 0 2000 0 800 font 1 height 240 " + record + "\nplace 2 depth 1\nframe\n";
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
    const std::string text = "text \"Sphinx of black quartz, judge my vow - AVAWA\"";
    write(folder, "wrapped8", movie(8, 3, "outlines multiline word_wrap " + text));
    write(folder, "wrapped10", movie(10, 3, "outlines multiline word_wrap layout 3 40 40 -20 -40 " + text));
    write(folder, "legacy6", movie(6, 2, "outlines multiline word_wrap layout 1 0 0 0 0 " + text));
    write(folder, "legacy5", movie(5, 2, "outlines multiline word_wrap border " + text));
    write(folder, "single7", movie(7, 3, "outlines auto_size max_length 20 variable \"v\" " + text));
    write(folder, "device9", movie(9, 3, "multiline word_wrap html " + text));
    write(folder, "brokenfont",
          "movie version 10\ntag 75 hex:0100800101460100" "0400ff7f1000\n"
          "edit_text 2 bounds 0 2000 0 800 font 1 height 240 outlines word_wrap text \"ab cd\"\nplace 2 depth 1\nframe\n");
    return 0;
}
