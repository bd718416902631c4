// HTML text read into fields of several versions and kinds, written out
// and read again. The first byte picks the version and the field's flags,
// the rest is the HTML. Nothing may crash, leak or read out of bounds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzPlayerHost.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"
#include "player/text/field/RichEditField.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"

namespace coreplayer {
namespace {

// Eight versions by four kinds give movieFor 32 movies, with the kind changing fastest. A choice
// of 6 picks entry 6: version 6 (6 / 4 = 1) with "html multiline word_wrap" (6 % 4 = 2).
constexpr int32_t kVersions[] = {5, 6, 7, 8, 9, 10, 12, 13};
constexpr const char* kKinds[] = {"html", "html multiline", "html multiline word_wrap", "multiline read_only"};

// One movie per version and kind: an edit-text field placed at depth 1.
const std::vector<uint8_t>& movieFor(uint8_t choice)
{
    // Built on the first call and kept for the whole process, so later inputs skip the movie
    // writer and the returned reference stays valid.
    static const std::vector<std::vector<uint8_t>> movies = [] {
        std::vector<std::vector<uint8_t>> out;
        for (const int32_t version : kVersions) {
            for (const char* kind : kKinds) {
                const std::string text = "movie version " + std::to_string(version) + "\nedit_text 2 bounds 0 3000 0 2000 " + kind
                    + "\nplace 2 depth 1\nframe\n";
                out.push_back(swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("f.swfd", text, ".").movie));
            }
        }
        return out;
    }();
    return movies[choice % movies.size()];
}

void exercise(RichEditField& field, const std::string& html, uint8_t choice)
{
    // The top bit does not disturb the movie choice, since 32 divides 128: 0x06 and 0x86 load the
    // same movie and differ only here.
    field.condenseWhite = choice & 0x80;
    field.importHtmlText(html.c_str(), true);
    const std::string exported = field.getHtmlOrPlainText();
    field.setSelection(0, field.textLength());
    field.importHtmlText(exported.c_str(), true);
    field.getHtmlOrPlainText();
    field.getTextRange(0, field.textLength(), nullptr);
    field.getFormatRuns(0, field.textLength());
    // The input goes in once more with the other value of the second argument, into a field that
    // has already been through two imports.
    field.importHtmlText(html.c_str(), false);
}

void play(CorePlayer* player, TagDispatchHost& host, uint8_t choice, const std::string& html)
{
    const std::vector<uint8_t>& bytes = movieFor(choice);
    auto* movie = new (player->gc(), ScriptPlayer::kAllocFlags) ScriptPlayer(player);
    movie->setTagHost(&host);
    movie->receiveBytes(bytes.data(), static_cast<int32_t>(bytes.size()), true);
    // The display list has to be in place before the seek, which builds the first frame and with
    // it the nodes walked below.
    movie->setDisplayList(DisplayList::create(player));
    movie->setLevel(1);
    movie->seekToFrame(0, false);
    SObject* root = movie->displayNode();
    for (SObject* node = root ? root->firstChild() : nullptr; node; node = node->nextSibling()) {
        if (!node->character() || node->character()->kind != SCharacter::kEditText)
            continue;
        RichEditField field(node);
        exercise(field, html, choice);
    }
    movie->release();
}

} // namespace
} // namespace coreplayer

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace coreplayer;
    // The choice byte must exist: with no input, data[0] would be out of bounds and size - 1 would
    // wrap.
    if (size == 0)
        return 0;
    startFuzzHeapOnce();
    const std::string html(reinterpret_cast<const char*>(data + 1), size - 1);
    TVgc::HeapEntryFrame entry;
    auto* gc = new TVgc::GC(TVgc::GCHeap::instance(), TVgc::CollectorSettings());
    {
        TVgc::GCThreadScope scope(gc);
        FuzzPlayerGlobals globals;
        CorePlayer* player = globals.createPlatformPlayer(gc);
        {
            FuzzTagHost host(player);
            play(player, host, data[0], html);
        }
        // Teardown runs inside out: the host goes first, then the player while the collector's
        // thread scope is still open, and the collector last.
        delete player;
    }
    delete gc;
    return 0;
}
