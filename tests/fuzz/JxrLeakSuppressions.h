#pragma once

// jxrlib never frees the coder of an interleaved alpha channel, when it
// encodes and when it decodes, nor what its decoder allocated when a decode
// fails part way, nor the tables of its first use: programs over it hand
// LeakSanitizer the same suppressions as the tests' file does.

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:ImageStrDecInit\nleak:ImageStrEncInit\nleak:initLookupTables\n";
}
