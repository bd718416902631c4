#pragma once

// Where a test program finds the files of the source and build trees that it
// reads or runs. The build names each such file by its path from the
// program's own folder (vyr_test_paths in cmake/Tests.cmake), not by an
// absolute path, so that no test object holds the folder its tree was cloned
// in and the compiler cache can share the objects between clones.

namespace vyr::test {

// The absolute path of `relative`, a path from the folder of the running
// program; the text lives as long as the program.
const char* besideProgram(const char* relative);

} // namespace vyr::test
