#include "api/filesystem/FileSelectionReceiver.h"

#include "api/events/EventRaising.h"
#include "api/events/ScriptObjectHold.h"
#include "api/filesystem/FileReferenceObject.h"
#include "player/core/vm/CodeContextScope.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

FileSelectionReceiver::FileSelectionReceiver(FileReferenceObject& file) : m_file(file) {}

FileSelectionReceiver::~FileSelectionReceiver() = default;

// The browse holds the File through its core from the dialog's start to
// past its event; the receiver adds no hold of its own.
void FileSelectionReceiver::holdList() {}

void FileSelectionReceiver::releaseList() {}

// Each File has the flags of a file the user chose to open, and is made as
// the browsing File's own code makes Files.
std::vector<FileReferenceCore*> FileSelectionReceiver::receiveFiles(const std::vector<std::string>& paths)
{
    razuvez::Toplevel* toplevel = m_file.toplevel();
    CodeContextScope scope(toplevel->core(), m_file.codeContext());
    m_chosenFiles = razuvez::ArrayClass::of(toplevel)->newArray(uint32_t(paths.size()));
    m_chosen = std::make_unique<ScriptObjectHold>(m_chosenFiles);
    std::vector<FileReferenceCore*> cores;
    for (const std::string& path : paths) {
        razuvez::String* text = toplevel->core()->newStringFromUtf8(path.data(), int32_t(path.size()));
        FileReferenceObject* chosen = FileReferenceObject::newFileFor(toplevel, text, 0, 0);
        const razuvez::Atom item = chosen->toAtom();
        m_chosenFiles->push(&item, 1);
        cores.push_back(&chosen->core());
    }
    return cores;
}

void FileSelectionReceiver::listEnded(bool chosen)
{
    razuvez::VmCore* core = m_file.toplevel()->core();
    if (chosen && m_chosenFiles)
        EventRaising::dispatchFileListEvent(&m_file, core->internCString("selectMultiple"), m_chosenFiles);
    else
        EventRaising::dispatchSimpleEvent(&m_file, core->internCString("cancel"), false, false);
    m_chosenFiles = nullptr;
    m_chosen.reset();
}

} // namespace coreplayer::api
