// The timeline fuzzer starts from the movies the movie builder wrote for the
// reader's fuzzer: every described movie of the tests in its three forms.

#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path from(SWF_READER_SEEDS);
    if (!std::filesystem::exists(from))
        return 0;
    for (const auto& entry : std::filesystem::directory_iterator(from))
        std::filesystem::copy_file(entry.path(), std::filesystem::path(argv[1]) / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    return 0;
}
