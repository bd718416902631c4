/*
 * Answers file dialogs without showing a picker, either with the phone's fixed replies or from
 * queues that a script fills. In the scripted form, showing an open or save dialog moves the front
 * of its queue into a chosen slot, which the answer calls then read; a folder dialog hands over
 * its answer at once. One mutex covers the queues, the slots and the record of dialogs shown, so
 * scripting and asking may happen on different threads.
 */
#include "host/dialogs/FileDialogs.h"

#include <atomic>
#include <cstdint>
#include <sstream>

#include "host/foundation/InputFile.h"

namespace host {

namespace {

std::atomic<FileDialogs*> g_installed{nullptr};
// A refused line is quoted only this far: a file's line may be megabytes.
constexpr size_t kEchoedLineBytes = 200;

} // namespace

// False reports that no dialog came up, which differs from a dialog that was shown and cancelled.
bool FileDialogs::openDialog(bool, const std::vector<DialogFilter>&, const std::string&, const std::string&)
{
    return false;
}

bool FileDialogs::saveDialog(const std::string&, const std::string&, const std::string&)
{
    return false;
}

bool FileDialogs::directoryDialog(const std::string&, const std::string&, std::string& path)
{
    path.clear();
    return true;
}

FileDialogs& FileDialogs::current()
{
    static FileDialogs phone;
    FileDialogs* installed = g_installed.load();
    return installed ? *installed : phone;
}

void FileDialogs::install(FileDialogs* dialogs)
{
    g_installed.store(dialogs);
}

// Builds the queues line by line and gives up at the first bad line, dropping the answers read so
// far. error may be null.
std::unique_ptr<ScriptedFileDialogs> ScriptedFileDialogs::parse(const std::string& text, std::string* error)
{
    auto dialogs = std::make_unique<ScriptedFileDialogs>();
    std::istringstream lines(text);
    std::string line;
    // Blank and comment lines count too, so the number in an error matches the line in the file.
    for (int32_t number = 1; std::getline(lines, line); ++number) {
        // A file written with CR LF line ends answers the same as one with LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::istringstream words(line);
        std::string word;
        std::string path;
        words >> word;
        // Spaces before the path are skipped, but those inside or after it are kept, so file names
        // with spaces work.
        std::getline(words >> std::ws, path);
        const bool pathWanted = word != "cancel";
        // The first test refuses both mismatches: "open" without a path (true, true) and "cancel
        // now" with one (false, false). The second refuses unknown words that do have a path.
        if (pathWanted == path.empty() || (word != "open" && word != "save" && word != "directory" && pathWanted)) {
            if (error)
                *error = "line " + std::to_string(number) + ": not an answer: " + line.substr(0, kEchoedLineBytes);
            return nullptr;
        }
        if (word == "open")
            dialogs->answerOpen({path});
        else if (word == "save")
            dialogs->answerSave(path);
        else if (word == "directory")
            dialogs->answerDirectory(path);
        else
            dialogs->cancelNext();
    }
    return dialogs;
}

std::unique_ptr<ScriptedFileDialogs> ScriptedFileDialogs::load(const std::string& path, std::string* error)
{
    return loadInputScript<ScriptedFileDialogs>(path, error);
}

void ScriptedFileDialogs::answerOpen(std::vector<std::string> paths)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_open.emplace_back(std::move(paths));
}

void ScriptedFileDialogs::answerSave(std::string path)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_save.emplace_back(std::move(path));
}

void ScriptedFileDialogs::answerDirectory(std::string path)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_directories.push_back(std::move(path));
}

// Queues an empty answer for both kinds, and each is used up separately: "open a", "cancel", "save
// b" makes the first save dialog end without a choice and the second give b. Folder answers are
// untouched.
void ScriptedFileDialogs::cancelNext()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_open.emplace_back(std::nullopt);
    m_save.emplace_back(std::nullopt);
}

std::vector<ScriptedFileDialogs::Shown> ScriptedFileDialogs::shown() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_shown;
}

bool ScriptedFileDialogs::openDialog(bool multiple, const std::vector<DialogFilter>& filters,
                                     const std::string& initialPath, const std::string& title)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_shown.push_back({multiple ? "openMultiple" : "open", title, initialPath, filters});
    // Cleared first, so that a dialog with no scripted answer left does not repeat the previous
    // one's choice.
    m_openChosen.reset();
    if (!m_open.empty()) {
        m_openChosen = std::move(m_open.front());
        m_open.pop_front();
    }
    return true;
}

// Returns a copy and leaves the slot filled, so asking again gives the same paths until the next
// open dialog.
std::optional<std::vector<std::string>> ScriptedFileDialogs::openAnswer()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_openChosen;
}

bool ScriptedFileDialogs::saveDialog(const std::string& defaultName, const std::string& initialPath,
                                     const std::string&)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_shown.push_back({"save", defaultName, initialPath, {}});
    m_saveChosen.reset();
    if (!m_save.empty()) {
        m_saveChosen = std::move(m_save.front());
        m_save.pop_front();
    }
    return true;
}

// Returns at once: false covers both a scripted cancel and an empty queue.
bool ScriptedFileDialogs::waitForSaveAnswer()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_saveChosen.has_value();
}

std::optional<std::string> ScriptedFileDialogs::saveAnswer()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_saveChosen;
}

bool ScriptedFileDialogs::directoryDialog(const std::string& title, const std::string& initialDirectory,
                                          std::string& path)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_shown.push_back({"directory", title, initialDirectory, {}});
    // The caller's string may hold an old path; with no answer left it must come back empty.
    path.clear();
    if (!m_directories.empty()) {
        path = std::move(m_directories.front());
        m_directories.pop_front();
    }
    return true;
}

} // namespace host
