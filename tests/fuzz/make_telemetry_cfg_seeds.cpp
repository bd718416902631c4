// Writes the seed corpus of the telemetry settings fuzzer: files with every
// key, addresses good and bad, comments, blanks before keys, a password
// and its digest, in UTF-8 and UTF-16.

#include <string>

#include "SeedFolder.h"

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    const std::string seeds[] = {
        "TelemetryAddress=peer:7934\nTelemetryPassword=word\nSamplerEnabled=standby\n",
        "  # comment\n12 CPUCapture = on\r\nDisplayObjectCapture=yes\rDudud3ACapture=1\n",
        "telemetryaddress = a:b:c\nTELEMETRYADDRESS=:99\nTelemetryAddress=peer:65536\n",
        "TelemetryPasswordDigest=BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD\n",
        "ScriptObjectAllocationTraces=true\nAllGCAllocationTraces=1\nGCAllocationTracesThreshold=64\n",
        std::string("\xEF\xBB\xBFTelemetryAddress=x\n"),
        std::string("\xFF\xFET\0e\0l\0e\0m\0e\0t\0r\0y\0A\0d\0d\0r\0e\0s\0s\0=\0h\0", 38),
    };
    int index = 0;
    for (const std::string& seed : seeds) {
        if (!fuzzseeds::writeSeed(folder, index++, seed))
            return 1;
    }
    return 0;
}
