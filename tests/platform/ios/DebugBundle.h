#pragma once

// A bundle of the demo application in debug mode, so that the main program
// writes a movie's trace lines into the trace file of the documents' "Logs"
// folder: the demo bundle's application descriptor and one of its movies,
// as the bundle's initial content.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ios/LogFiles.h"

namespace vyr::stagetest {

// The movie is the demo bundle's file of that name unless a file of
// another place is given.
inline void layOutDebugBundle(const std::filesystem::path& bundle, const std::string& movie,
                              const std::filesystem::path& from = {})
{
    const std::filesystem::path demo = VYR_SCRIPTED_BUNDLE;
    std::filesystem::create_directories(bundle / "META-INF/VYR");
    std::filesystem::copy_file(demo / "META-INF/VYR/application.xml", bundle / "META-INF/VYR/application.xml");
    std::filesystem::copy_file(from.empty() ? demo / movie : from, bundle / movie);
    std::ofstream(bundle / "Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "  <key>CFBundleName</key><string>VyrDemo</string>\n"
           "  <key>CFBundleIdentifier</key><string>com.example.vyr.demo</string>\n"
           "  <key>CFBundleExecutable</key><string>vyr</string>\n"
           "  <key>CFBundleVersion</key><string>1.0.0</string>\n"
           "  <key>CTInitialWindowContent</key><string>"
        << movie << "</string>\n  <key>DebugMode</key><true/>\n</dict>\n</plist>\n";
}

// The trace lines a run with the data home given wrote.
inline std::string tracedLines(const std::filesystem::path& dataHome)
{
    std::ifstream in(dataHome / "vyr/Documents/Logs" / kDefaultTraceFileName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace vyr::stagetest
