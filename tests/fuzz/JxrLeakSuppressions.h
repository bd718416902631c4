#pragma once

// jxrlib never frees the coder of an interleaved alpha channel, when it
// encodes and when it decodes, nor the tables of its first use: programs
// over it hand LeakSanitizer the same suppressions as the tests' file does,
// matched by the library's shared objects. (Decoding runs in children that
// end without a leak check; the seed writers encode in process.)

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libjpegxr.so\nleak:libjxrglue.so\n";
}
