#pragma once

// What a script FileReference (or File) hears from its file reference core:
// the core's events as the script's own, each inside the object's flow, and
// the counted hold that keeps the object while an operation runs.

#include <cstdint>
#include <memory>
#include <string>

#include "api/events/ScriptObjectHold.h"
#include "player/net/file/FileReferenceOwner.h"

namespace coreplayer::api {

class FileReferenceObject;

class ScriptFileReferenceOwner final : public FileReferenceOwner {
public:
    explicit ScriptFileReferenceOwner(FileReferenceObject& object);
    ~ScriptFileReferenceOwner() override;

    void hold() override;
    void release() override;
    void notify(const FileReferenceNotice& notice) override;
    void progress(double loaded, double total) override;
    void uploadEnded(const UploadResponse& response, const std::string& url) override;

private:
    FileReferenceObject& m_object;
    CountedScriptHold m_hold;
};

} // namespace coreplayer::api
