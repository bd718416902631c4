// scenepng SCENE OUT: paints the scene described in the file SCENE with the
// rasterizer and with cairo, and writes OUT-ours.png, OUT-cairo.png and
// OUT-difference.png for a person to compare.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/scene/Scene.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SCENE OUT\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1]);
    if (!file) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << file.rdbuf();
    scene::Scene described;
    std::string error;
    if (!scene::parseScene(text.str(), described, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const scene::Picture ours = scene::paintOurs(described);
    const scene::Picture judged = scene::paintCairo(described);
    if (!scene::writeComparison(argv[2], ours, judged, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int worst = 0;
    for (size_t i = 0; i < ours.pixels.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8)
            worst = std::max(worst, std::abs(int(ours.pixels[i] >> shift & 0xff) - int(judged.pixels[i] >> shift & 0xff)));
    }
    std::printf("%s-{ours,cairo,difference}.png: largest channel difference %d\n", argv[2], worst);
    return 0;
}
