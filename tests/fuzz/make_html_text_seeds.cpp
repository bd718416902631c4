// Seeds of html_text_fuzzer: each element of the field's HTML subset with
// its attributes, in several versions and field kinds (the first byte).

#include <cstdio>
#include <string>

// Crosses ten HTML snippets with seven choice values and writes each pair as its own file, named
// by choice and snippet position, in the folder given as the sole argument. A file holds one
// leading byte, then the markup without a terminating zero. The first file that can't be opened,
// written or closed ends the run with status 1 and leaves the earlier ones in place.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_html_text_seeds <folder>\n");
        return 2;
    }
    const char* const seeds[] = {
        "<p align='center'>a</p><p>b</p>",
        "<font face='Sans' size='+2' color='#FF0000' letterspacing='1.5' kerning='1'>x</font>",
        "<b><i><u>s</u></i></b><br>t<sbr>u<tab>v",
        "<a href='http://a/?b=1&amp;c' target='_blank'>link</a>",
        "<li>one</li><li>two</li>",
        "<textformat leftmargin='5' rightmargin='6' indent='2' blockindent='3' leading='-1' tabstops='10,20'><p>m</p></textformat>",
        "a<img src='i.png' width='10' height='12' alt='x' id='i' align='right' vspace='1' hspace='2' checkPolicyFile='true'>b",
        "<span class='c'>&lt;&amp;&#65;&#x263a;&bogus; &nbsp;</span>",
        "<?xml version='1.0'?><!DOCTYPE x><![CDATA[c]]><!-- c --><x>y</x>",
        "<p>  condensed    white </p>",
    };
    for (int choice = 0; choice < 32; choice += 5) {
        int n = 0;
        for (const char* seed : seeds) {
            const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(choice) + "-" + std::to_string(n++);
            FILE* file = std::fopen(path.c_str(), "wb");
            if (!file) {
                std::perror(path.c_str());
                return 1;
            }
            // The path above has already advanced n, so snippet 0 sees n = 1 and gets the top bit:
            // with choice 5 its byte is 0x85, while snippet 1 gets 0x05.
            const unsigned char first = static_cast<unsigned char>(choice | (n % 2 ? 0x80 : 0));
            const std::string text = seed;
            const bool written = std::fwrite(&first, 1, 1, file) == 1 && std::fwrite(text.data(), 1, text.size(), file) == text.size();
            // fclose is tested first so that the file is closed even after a short write, and so
            // that a failed flush of buffered data counts as an error.
            if (std::fclose(file) != 0 || !written) {
                std::perror(path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
