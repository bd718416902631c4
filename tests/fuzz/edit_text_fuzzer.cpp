// Text fields over arbitrary movies: each edit-text node of the first frame
// gets its field, filled with text of the record and the movie's codes, and
// laid out, measured, scrolled and fitted at several widths, with word wrap
// and without. Broken font and edit-text records must end in the player's
// aborting flag, never in a crash or a leak.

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
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"

namespace coreplayer {
namespace {

constexpr int32_t kImageLimit = 1 << 20;
constexpr int32_t kWidths[] = {0, 37, 600, 2400};

// The record's initial text, then the input's last bytes as codes, in line 0.
void fill(RichEditField& field, const uint8_t* data, size_t size)
{
    std::vector<EChar> cells;
    const uint16_t charFormat = uint16_t(field.internCharFormat(field.charFormat));
    const uint16_t paraFormat = uint16_t(field.internParaFormat(field.paraFormat));
    if (const char* text = field.initialText()) {
        for (const char* p = text; *p && cells.size() < 200; ++p)
            cells.push_back({uint8_t(*p), charFormat, paraFormat});
    }
    for (size_t i = size > 64 ? size - 64 : 0; i + 1 < size; i += 2)
        cells.push_back({uint16_t(data[i] | data[i + 1] << 8), charFormat, paraFormat});
    field.line(0).insertChars(0, cells.data(), int32_t(cells.size()), false);
}

void exercise(RichEditField& field, CorePlayer* player)
{
    for (const int32_t width : kWidths) {
        for (const bool wrap : {true, false}) {
            if (player->life().aborting)
                return;
            field.setFlags(wrap ? field.flags() | RichEditField::kWordWrap : field.flags() & ~uint32_t(RichEditField::kWordWrap));
            field.setLayoutRect(SRECT{0, width, 0, 400});
            field.reflow(0, 0);
            field.textWidth();
            field.textHeight();
            field.setScrollV(field.maxScroll());
            field.maxScrollH();
            field.visibleLineCount();
            field.setSelection(field.textLength(), field.textLength());
            field.scrollCaretIntoView();
            field.charAtX(0, width / 2, false);
        }
    }
    field.reflowLegacy(0);
    field.setAutoSize(RichEditField::kAutoSizeCenter);
    field.calcAutoSizeBounds();
}

void play(CorePlayer* player, TagDispatchHost& host, const uint8_t* data, size_t size)
{
    auto* movie = new (player->gc(), ScriptPlayer::kAllocFlags) ScriptPlayer(player);
    movie->setImageLimit(kImageLimit);
    movie->setTagHost(&host);
    movie->receiveBytes(data, static_cast<int32_t>(size), true);
    movie->setDisplayList(DisplayList::create(player));
    movie->setLevel(1);
    movie->seekToFrame(0, false);
    SObject* root = movie->displayNode();
    for (SObject* node = root ? root->firstChild() : nullptr; node && !player->life().aborting; node = node->nextSibling()) {
        if (!node->character() || node->character()->kind != SCharacter::kEditText)
            continue;
        RichEditField field(node);
        fill(field, data, size);
        exercise(field, player);
    }
    movie->release();
}

} // namespace
} // namespace coreplayer

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace coreplayer;
    startFuzzHeapOnce();
    TVgc::HeapEntryFrame entry;
    auto* gc = new TVgc::GC(TVgc::GCHeap::instance(), TVgc::CollectorSettings());
    {
        TVgc::GCThreadScope scope(gc);
        FuzzPlayerGlobals globals;
        CorePlayer* player = globals.createPlatformPlayer(gc);
        {
            FuzzTagHost host(player);
            play(player, host, data, size);
        }
        delete player;
    }
    delete gc;
    return 0;
}
