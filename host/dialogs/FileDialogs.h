#pragma once

// The system's file pickers, as the player's dialog operations ask them:
// show a dialog, wait for the user, read what was chosen. A phone has no
// pickers for documents: the open dialogs answer without a path, the
// folder dialog with an empty one, the save dialogs with nothing chosen.
// A test installs ScriptedFileDialogs to play the user.

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct DialogFilter {
    std::string description;
    std::string extension;
    std::string macType;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // Whether the waits run on a thread of their own.
    virtual bool dialogsOnThread() { return false; }
    // False when the dialog could not be shown.
    virtual bool openDialog(bool multiple, const std::vector<DialogFilter>& filters, const std::string& initialPath,
                            const std::string& title);
    // True once the open dialog was answered.
    virtual bool waitForOpenAnswer() { return true; }
    // The chosen paths; none when the answer holds no list.
    virtual std::optional<std::vector<std::string>> openAnswer() { return std::nullopt; }
    virtual bool saveDialog(const std::string& defaultName, const std::string& initialPath, const std::string& title);
    // True when a destination was chosen.
    virtual bool waitForSaveAnswer() { return false; }
    // The chosen destination's path; none when nothing was chosen.
    virtual std::optional<std::string> saveAnswer() { return std::nullopt; }
    // True when answered; path is the chosen folder, empty for none.
    virtual bool directoryDialog(const std::string& title, const std::string& initialDirectory, std::string& path);

    // The installed pickers, else the phone's.
    static FileDialogs& current();
    // Pickers that outlive their use; null brings the phone's back.
    static void install(FileDialogs* dialogs);
};

// The user as a test plays them: each dialog takes the next scripted answer
// of its kind (none left: the phone's answer), and every dialog shown is
// recorded.
class ScriptedFileDialogs : public FileDialogs {
public:
    struct Shown {
        std::string kind; // "open", "openMultiple", "save", "directory"
        std::string name; // the save dialog's default name, or the title
        std::string initialPath;
        std::vector<DialogFilter> filters;
    };

    // The answers of a dialogs file, one a line in the order the dialogs
    // come: "open PATH", "save PATH", "directory PATH" or "cancel" (the next
    // open and save dialogs end with nothing chosen); a path is the rest of
    // its line. Blank lines and lines led by '#' say nothing. Null, with
    // "line N: why: LINE" in error, for any other line.
    static std::unique_ptr<ScriptedFileDialogs> parse(const std::string& text, std::string* error);
    // The file read whole and parsed; null, with "PATH: why" in error.
    static std::unique_ptr<ScriptedFileDialogs> load(const std::string& path, std::string* error);

    void answerOpen(std::vector<std::string> paths);
    void answerSave(std::string path);
    void answerDirectory(std::string path);
    // The next open dialog is answered without a list, the next save
    // dialog with nothing chosen.
    void cancelNext();
    std::vector<Shown> shown() const;

    bool openDialog(bool multiple, const std::vector<DialogFilter>& filters, const std::string& initialPath,
                    const std::string& title) override;
    std::optional<std::vector<std::string>> openAnswer() override;
    bool saveDialog(const std::string& defaultName, const std::string& initialPath, const std::string& title) override;
    bool waitForSaveAnswer() override;
    std::optional<std::string> saveAnswer() override;
    bool directoryDialog(const std::string& title, const std::string& initialDirectory, std::string& path) override;

private:
    mutable std::mutex m_lock;
    std::deque<std::optional<std::vector<std::string>>> m_open;
    std::deque<std::optional<std::string>> m_save;
    std::deque<std::string> m_directories;
    std::optional<std::vector<std::string>> m_openChosen;
    std::optional<std::string> m_saveChosen;
    std::vector<Shown> m_shown;
};

} // namespace host
