#pragma once

// A movie the ffmpeg program makes from its test pattern (and a tone, for a
// sound track) in a folder of the test's own, and ffmpeg's own decoding of
// its pictures as BGRA, the judge of what a player shows.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VideoPictureCompare.h"

namespace videotest {

class FfmpegTestMovie {
public:
    // options: what ffmpeg is given after its inputs; sound adds the tone.
    FfmpegTestMovie(std::filesystem::path path, int32_t width, int32_t height, int32_t rate, double seconds,
                    bool sound, const std::string& options)
        : m_path(std::move(path)), m_width(width), m_height(height), m_rate(rate)
    {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=" + size + ":rate="
                              + std::to_string(rate);
        if (sound)
            command += " -f lavfi -i sine=frequency=440:sample_rate=44100";
        command += " -t " + std::to_string(seconds) + " " + options + " '" + m_path.string() + "'";
        m_made = std::system(command.c_str()) == 0;
    }

    bool made() const { return m_made; }
    const std::filesystem::path& path() const { return m_path; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int32_t rate() const { return m_rate; }
    std::string fileUrl() const
    {
        std::string url = "file://";
        for (char c : m_path.string())
            url += c == ' ' ? std::string("%20") : std::string(1, c);
        return url;
    }

    // ffmpeg's picture n as BGRA bytes; empty past the end. Decoded once.
    std::vector<uint8_t> picture(int32_t n)
    {
        const size_t bytes = size_t(m_width) * m_height * 4;
        if (m_pictures.empty()) {
            const std::filesystem::path raw = m_path.string() + ".bgra";
            const std::string command = "ffmpeg -loglevel error -y -i '" + m_path.string()
                                        + "' -map 0:v -sws_flags bicubic -f rawvideo -pix_fmt bgra '" + raw.string()
                                        + "'";
            if (std::system(command.c_str()) != 0)
                return {};
            std::ifstream in(raw, std::ios::binary);
            m_pictures.resize(size_t(std::filesystem::file_size(raw)));
            in.read(reinterpret_cast<char*>(m_pictures.data()), std::streamsize(m_pictures.size()));
        }
        if (m_pictures.size() < (size_t(n) + 1) * bytes)
            return {};
        return {m_pictures.begin() + ptrdiff_t(n * bytes), m_pictures.begin() + ptrdiff_t((n + 1) * bytes)};
    }

    // The PSNR of BGRA bytes of the movie's size against picture n; 0 when
    // the sizes differ.
    double psnrAgainst(const uint8_t* bgra, size_t count, int32_t n)
    {
        const std::vector<uint8_t> expected = picture(n);
        if (!bgra || expected.empty() || count != expected.size())
            return 0;
        return psnr(reinterpret_cast<const uint32_t*>(bgra), reinterpret_cast<const uint32_t*>(expected.data()),
                    count / 4);
    }

private:
    std::filesystem::path m_path;
    int32_t m_width;
    int32_t m_height;
    int32_t m_rate;
    bool m_made = false;
    std::vector<uint8_t> m_pictures;
};

} // namespace videotest
