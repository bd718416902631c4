#pragma once

// The movie a script Loader's bytes go to: it tells its Loader what
// arrives, refuses SWF data when the Loader imports no code, and at the
// end of the stream turns an image into the Loader's content or reports
// the failure.

#include <cstdint>
#include <vector>

#include "player/swf/LoaderLink.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer::api {

class LoaderObject;

class LoaderMovie final : public ScriptPlayer, public LoaderLink {
public:
    static constexpr uint32_t kScript3Attribute = 0x8;

    LoaderMovie(CorePlayer* player, LoaderObject* loader);
    ~LoaderMovie() override;

    LoaderObject* loader() const { return m_loader; }
    // The Loader lets go: nothing more reaches it.
    void dropLoader();
    // SWF data was refused because the Loader imports no code.
    bool codeImportRefused() const { return m_codeImportRefused; }

    // LoaderLink
    bool hasLoader() const override { return m_loader != nullptr; }
    void dispatchSecurityError(int32_t errorId, const char* message) override;
    void dispatchImportRefused(const char* importerUrl, const char* exporterUrl) override;
    void dispatchOpen() override;
    void dispatchProgress(int32_t bytesLoaded, int32_t bytesTotal) override;
    void setLoaderBytesTotal(int32_t bytesTotal) override;
    // Nobody hears a warning once the Loader let the movie go.
    void reportLocalizedWarning(int32_t, int32_t, const char*) override {}
    razuvez::DomainEnv* chosenDomainEnv() const override { return m_chosenDomainEnv; }
    razuvez::VmObject* loaderInfo() const override;
    // While the Loader holds the movie its load decides: the movie's own
    // sandbox, the movie's URL and the Loader's verdict on its bytes.
    int32_t accessQuery(const SObject& object, LoadRecord& record) const override;
    // The movie's code goes into this environment rather than its security domain's.
    void chooseDomainEnv(razuvez::DomainEnv* env);

    // An image's bytes are kept past the end of the stream, for its decoding
    // and for LoaderInfo.bytes.
    void endOfStream() override;
    void loadComplete(bool success, int32_t version) override;
    const std::vector<uint8_t>& imageBytes() const { return m_imageBytes; }
    // A movie whose first tag does not mark it as script 3 content: its
    // root is shown as an older-engine movie, whose code nothing here runs.
    bool olderEngineContent() const;
    // A fetched movie's own sandbox, once its header and first tag are in:
    // the context of its URL at its version and script kind.
    void takeOwnSandbox();
    // A fetched image's sandbox is its URL's: what may read it is the
    // target's policy, never a grant of code.
    void takeDataSandbox();
    // The movie's root display node, made detached on the list's display
    // at the first call and kept; null when placing refuses.
    SObject* placeRoot(DisplayList* list);

protected:
    bool examineFirstTag(bool* stopOut) override;
    bool checkCodeImport() override;

private:
    // The sandbox of the tree's root movie, else that of the Loader's code.
    SecurityContext* requestingContext() const;

    LoaderObject* m_loader;
    bool m_codeImportRefused = false;
    // Found by the scan of the movie's memory, kept with the write barrier.
    razuvez::DomainEnv* m_chosenDomainEnv = nullptr;
    std::vector<uint8_t> m_imageBytes;
};

} // namespace coreplayer::api
