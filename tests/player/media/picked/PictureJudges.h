#pragma once

// Outside readers of encoded pictures: djpeg for JPEG files and PIL for PNG
// files, each asked through a file of the test's own; and the peak signal to
// noise ratio between two pictures of the same size.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace vyr::test {

// Straight RGBA bytes of a decoded picture (alpha 255 for JPEG).
struct JudgedPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

inline std::vector<uint8_t> commandOutput(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::vector<uint8_t> out;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    if (::pclose(pipe) != 0)
        throw std::runtime_error("command failed: " + command);
    return out;
}

inline std::string judgedFile(const std::vector<uint8_t>& bytes, const char* suffix)
{
    static int serial = 0;
    const std::string path = ::testing::TempDir() + "picture-" + std::to_string(::getpid()) + "-" +
                             std::to_string(++serial) + suffix;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
    return path;
}

// Reads "W H\n" and then the bytes a reader printed.
inline JudgedPicture pictureOf(const std::vector<uint8_t>& out, size_t channels)
{
    JudgedPicture picture;
    size_t at = 0;
    std::string header;
    int32_t lines = 0;
    while (at < out.size() && lines < 1) {
        if (out[at] == '\n')
            ++lines;
        header += char(out[at++]);
    }
    std::sscanf(header.c_str(), "%d %d", &picture.width, &picture.height);
    const size_t count = size_t(picture.width) * size_t(picture.height);
    if (out.size() - at < count * channels)
        throw std::runtime_error("short picture");
    picture.rgba.resize(count * 4, 255);
    for (size_t i = 0; i < count; ++i)
        for (size_t c = 0; c < channels; ++c)
            picture.rgba[i * 4 + c] = out[at + i * channels + c];
    return picture;
}

// djpeg's decoding of a JPEG file.
inline JudgedPicture djpegDecoded(const std::vector<uint8_t>& jpeg)
{
    const std::string path = judgedFile(jpeg, ".jpg");
    std::vector<uint8_t> ppm = commandOutput("djpeg -pnm " + path);
    std::remove(path.c_str());
    // "P6\nW H\n255\n": the size line, then the samples after the maximum.
    size_t at = 3;
    std::vector<uint8_t> rest(ppm.begin() + std::ptrdiff_t(at), ppm.end());
    size_t sizeEnd = 0;
    while (rest[sizeEnd] != '\n')
        ++sizeEnd;
    size_t maxEnd = sizeEnd + 1;
    while (rest[maxEnd] != '\n')
        ++maxEnd;
    std::vector<uint8_t> shaped(rest.begin(), rest.begin() + std::ptrdiff_t(sizeEnd + 1));
    shaped.insert(shaped.end(), rest.begin() + std::ptrdiff_t(maxEnd + 1), rest.end());
    return pictureOf(shaped, 3);
}

// PIL's decoding of a PNG file, as RGBA.
inline JudgedPicture pilDecodedPng(const std::vector<uint8_t>& png)
{
    const std::string path = judgedFile(png, ".png");
    const std::string script = "import sys; from PIL import Image; i = Image.open(sys.argv[1]).convert('RGBA'); "
                               "sys.stdout.buffer.write(b'%d %d\\n' % i.size + i.tobytes())";
    std::vector<uint8_t> out = commandOutput("/usr/bin/python3 -c \"" + script + "\" " + path);
    std::remove(path.c_str());
    return pictureOf(out, 4);
}

// Over the colour channels of two pictures of the same size; infinite when
// they agree.
inline double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double sum = 0;
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (i % 4 == 3)
            continue;
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
        ++count;
    }
    if (sum == 0)
        return INFINITY;
    return 10 * std::log10(255.0 * 255.0 / (sum / double(count)));
}

} // namespace vyr::test
