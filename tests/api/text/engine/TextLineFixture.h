/*
 * Gives the line tests a text block, a font and a movie script, and turns content into finished
 * lines. A block is filled in one of two ways: blockOver lays the text out directly in FreeSans,
 * while formattedBlockOver lets TextBlockParagraph build it from the elements' formats. makeLine
 * then breaks either kind of paragraph, starting where the previous line ended. The script must
 * have run first, because it stores the environment that the native calls use. The fixture frees
 * the native layout objects in TearDown, and the listeners' record is global and cleared there.
 */
#pragma once

// Lines made straight from a paragraph: a text block of the test's own that
// lays its content out in FreeSans through the font engine (one unit per
// character, each naming its element) and hands each line to the line
// itself, as the text block does. Native calls run as the movie's code,
// with the environment of its script.

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "api/events/EventObject.h"
#include "api/events/MouseEventObject.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/engine/ContentOwner.h"
#include "api/text/engine/GroupElementObject.h"
#include "api/text/engine/TextBlockParagraph.h"
#include "api/text/engine/TextJustifierObject.h"
#include "api/text/engine/TextLineObject.h"
#include "player/text/FontEngineHost.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontSource.h"
#include "player/text/fontengine/font/MemoryFontSource.h"
#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/BreakAnalysis.h"
#include "player/text/fontengine/layout/JustifierRules.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LineBreaking.h"
#include "player/text/fontengine/layout/TextAnalysis.h"
#include "player/text/fontengine/layout/shaping/GlyphPlacement.h"
#include "tests/StreamBytes.h"
#include "tests/api/text/engine/TextEngineFixture.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"

namespace coreplayer::api {

// Null until the movie's script has run; textLineTestScript sets it.
inline razuvez::MethodEnv* g_lineTestEnv = nullptr;
inline razuvez::Atom g_listenerClass = razuvez::undefinedAtom;
// What the listeners heard: "name:type" and, for events related to an
// object, "@" and that object's name.
inline std::vector<std::string> g_heard;
// Filled by a test that wants readable records. An object without an entry is recorded with an
// empty name.
inline std::map<razuvez::VmObject*, std::string> g_names;

// Stands in for the compiled script body. The class numbers follow the order of declaration in
// kTextLineTestClasses, CustomElement 0 and Listener 1, so reordering the classes there means
// changing them here.
inline razuvez::Atom textLineTestScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    g_lineTestEnv = env;
    razuvez::CompiledFrame frame(env);
    // The global object goes on the scope stack before the classes are defined in that frame.
    frame.pushScope(global->toAtom());
    g_customElementClass = defineClass(frame, global->toAtom(), 0);
    g_listenerClass = defineClass(frame, global->toAtom(), 1);
    return razuvez::undefinedAtom;
}

inline razuvez::Atom heardEvent(razuvez::VmObject* self, razuvez::VmObject* event, razuvez::MethodEnv* env)
{
    auto* heard = static_cast<EventObject*>(event);
    std::string line = g_names[self] + ":" + razuvez::StringUtf8View(heard->type()).c_str();
    // relatedObject belongs to mouse events, so the type is checked before the cast. A listener
    // named "a" hearing a click related to "b" would record "a:click@b"; without a related object
    // it stays "a:click".
    if (isApiInstance(event->toAtom(), classes::zephyl_events_MouseEvent, env->toplevel())) {
        if (razuvez::VmObject* related = static_cast<MouseEventObject*>(heard)->relatedObject)
            line += "@" + g_names[related];
    }
    g_heard.push_back(line);
    return razuvez::undefinedAtom;
}

// Declares signatures without bodies; Listener.on gets its native body in TextLineTestBlock.
constexpr const char* kTextLineTestClasses = R"(
    script movie {
        import zephyl.events.Event;
        import zephyl.text.engine.ContentElement;
        package {
            public class CustomElement extends ContentElement { public function CustomElement(); }
            public class Listener {
                public function Listener();
                public function on(e:Event):void;
            }
        }
    })";

// The test's block, with Listener.on bound to heardEvent.
struct TextLineTestBlock : test::DeclaredBlock {
    explicit TextLineTestBlock(const abcasm::Assembly& assembly) : DeclaredBlock(assembly, &textLineTestScript)
    {
        for (const abcasm::BlockSymbol& symbol : assembly.symbols) {
            // Matches by the last part of the method's name, whatever the class, so another
            // declared method called "on" would get the same body. The empty check comes first
            // because back() needs an element.
            if (symbol.kind == abcasm::BlockSymbol::Kind::Method && !symbol.nameParts.empty()
                && symbol.nameParts.back() == "on")
                compiled[symbol.index] = reinterpret_cast<const void*>(&heardEvent);
        }
    }
};

// The block the lines see: its content, its paragraph, its rotation and
// how often a line asked it to look for its first invalid line again.
class ParagraphBlock final : public ContentOwner {
public:
    using ContentOwner::ContentOwner;
    // A formatted paragraph owns its buffer and frees it itself. TearDown sets buffer to null, so
    // a block collected later frees nothing twice.
    ~ParagraphBlock() override
    {
        if (buffer && !formatted)
            fontengine::destroyLayoutBuffer(buffer);
    }

    ContentElementObject* content() const override { return root; }
    // Notices of changed content are ignored: a paragraph is laid out once, when the block is
    // made, and later edits don't reshape it.
    void invalidateCharRange(int32_t, int32_t) override {}
    void invalidateFrom(int32_t) override {}
    void invalidateAllLines() override {}
    fontengine::LayoutBuffer* paragraph() const override { return buffer; }
    int32_t lineRotation() const override { return rotation; }
    bool hasEventMirrors() const override { return mirrors; }
    void markFirstInvalidLineStale() override { ++staleMarks; }

    ContentElementObject* root = nullptr;
    // Owned by the block only while formatted is empty; otherwise a borrowed pointer into the
    // TextBlockParagraph.
    fontengine::LayoutBuffer* buffer = nullptr;
    int32_t rotation = 0;
    bool mirrors = false;
    // Only counts up, so a test compares running totals.
    int32_t staleMarks = 0;
    // Number of units in the laid out paragraph; makeLine returns null once the start reaches it.
    int32_t units = 0;
    // Built by the text block's own paragraph from the elements' formats,
    // which owns the buffer.
    std::unique_ptr<TextBlockParagraph> formatted;
    TextBlockSettings settings;
};

class TextLineFixture : public TextEngineFixture {
protected:
    // The base fixture asks for the movie here. lineBlock is a member, so it is already built when
    // SetUp runs.
    const test::DeclaredBlock& movieBlock() const override { return lineBlock; }

    // The base goes first, as the player and toplevel used below come from it. Then each step
    // needs the one before: bytes, source, font.
    void SetUp() override
    {
        TextEngineFixture::SetUp();
        host = FontEngineHost::instance(*player->globals(), toplevel);
        std::ifstream in(kEngineFreeSans, std::ios::binary);
        fontBytes = vyr::test::streamBytes(in);
        int32_t error = 0;
        source = fontengine::createMemoryFontSource(host->client(), &error, fontBytes.data(),
                                                    int64_t(fontBytes.size()), fontengine::FontSource::kMemory);
        font = fontengine::openFontObject(host->client(), &error, source, 0);
        ASSERT_NE(font, nullptr);
        rules = fontengine::createSpaceJustifierRules(host->client(), &error, fontengine::parseLanguageTag("en", 2));
    }

    // Takes things down in reverse order of use: buffers point to the font in their units, so they
    // go before it, and the font goes before the source it was opened from. The base comes last.
    void TearDown() override
    {
        g_heard.clear();
        g_names.clear();
        for (ParagraphBlock* block : blocks) {
            if (block->buffer && !block->formatted)
                fontengine::destroyLayoutBuffer(block->buffer);
            // The block itself may be destroyed later by the collector, and its destructor looks
            // at this pointer.
            block->buffer = nullptr;
            block->formatted.reset();
        }
        fontengine::destroyJustifierRules(rules);
        fontengine::destroyFontObject(font);
        fontengine::destroyFontSource(source);
        TextEngineFixture::TearDown();
    }

    ContentElementObject* element(razuvez::Atom value)
    {
        return static_cast<ContentElementObject*>(razuvez::atomObject(value));
    }

    // The format is null, which suits blockOver: layOut puts the font and size on the units
    // itself.
    razuvez::Atom textElement(const char* value, razuvez::Atom mirror = razuvez::nullObjectAtom)
    {
        return make(classes::zephyl_text_engine_TextElement, {str(value), razuvez::nullObjectAtom, mirror});
    }

    // A block over the content, laid out at the size in pixels.
    ParagraphBlock* blockOver(razuvez::Atom content, int32_t rotation = 0, double size = 20)
    {
        auto* objectClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(0));
        // The block borrows the table and prototype of a builtin class, so it needs no script
        // class of its own. It is also listed in blocks, through which TearDown finds its buffer.
        auto* block = hold(new (gc, 0) ParagraphBlock(objectClass->instanceTable(), objectClass->prototype()));
        blocks.push_back(block);
        block->root = element(content);
        block->rotation = rotation;
        element(content)->setTextBlock(block);
        layOut(block, size);
        return block;
    }

    // A block whose paragraph the text block's own building makes from the
    // elements' formats.
    ParagraphBlock* formattedBlockOver(razuvez::Atom content)
    {
        auto* objectClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(0));
        auto* block = hold(new (gc, 0) ParagraphBlock(objectClass->instanceTable(), objectClass->prototype()));
        blocks.push_back(block);
        block->root = element(content);
        element(content)->setTextBlock(block);
        block->formatted = std::make_unique<TextBlockParagraph>();
        block->settings.content = block->root;
        block->settings.textJustifier =
            static_cast<TextJustifierObject*>(razuvez::atomObject(make(classes::zephyl_text_engine_SpaceJustifier)));
        // prepare must come before shape, which returns the unit count. The lambda ends in
        // undefined, so any other text is an error raised on the way.
        const std::string failure = outcomeOf([&] {
            block->formatted->prepare(block->settings, g_lineTestEnv);
            block->units = block->formatted->shape(block->settings, false, g_lineTestEnv);
            return razuvez::undefinedAtom;
        });
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_EQ(failure, "undefined");
        block->buffer = block->formatted->buffer();
        return block;
    }

    // A line of the width after the previous one, as the block makes it;
    // null when nothing is left or nothing fits.
    TextLineObject* makeLine(ParagraphBlock* block, double width, TextLineObject* previous = nullptr,
                             TextLineObject* reused = nullptr)
    {
        // Without a previous line the paragraph is broken from its first unit.
        const int32_t start = previous ? previous->nextLineStartUnit() : 0;
        if (start >= block->units)
            return nullptr;
        fontengine::LineBreakResult result{};
        // The width goes over in 1/2048 pixel, rounded to the nearest step: 100 pixels become
        // 204800.
        fontengine::breakLine(block->buffer, start, block->units, int32_t(width * 2048 + 0.5), false, 0,
                              rules, nullptr, nullptr, nullptr, &result);
        // No progress means that nothing fitted. Returning here keeps a caller that makes lines in
        // a loop from getting the same start again.
        if (result.nextLineStart == start)
            return nullptr;
        LineCreationRecord record;
        // The content's end and the next line's start are kept apart, as they can differ, for
        // instance by what is skipped at the break.
        record.endUnit = result.contentEnd;
        record.nextLineStartUnit = result.nextLineStart;
        record.unjustifiedWidth = result.naturalWidth;
        record.textWidth = result.finalWidth;
        record.hasTabs = result.hasTab != 0;
        int32_t baselines[8];
        // A starting point from the font; for a formatted block the values are then worked out
        // from the formats and the units aligned to them, before the line receives them.
        lineBaselines(baselines);
        TextLineObject* line = nullptr;
        const std::string failure = outcomeOf([&] {
            if (block->formatted) {
                block->formatted->computeLineBaselines(block->settings, start, result.nextLineStart, false, baselines,
                                                       g_lineTestEnv);
                block->formatted->alignToLineBaselines(start, result.nextLineStart, baselines, g_lineTestEnv);
            }
            // A reused line keeps its object, and the flag passed to both initLine and finishLine
            // tells them so.
            line = reused ? reused : TextLineObject::create(g_lineTestEnv);
            line->initLine(block, previous, nullptr, start, characterOf(block, start),
                           characterOf(block, result.contentEnd), characterOf(block, result.nextLineStart), width,
                           baselines, record, false, reused != nullptr, LineSwitches{}, g_lineTestEnv);
            line->finishLine(reused != nullptr, g_lineTestEnv);
            return line->toAtom();
        });
        // Success yields the line's own text and not a fixed word, so the check looks for "Error"
        // in it.
        EXPECT_EQ(failure.find("Error"), std::string::npos) << failure;
        return line ? static_cast<TextLineObject*>(hold(line)) : nullptr;
    }

    // The font's own ascent and descent at the size; the roman baseline is zero.
    void lineBaselines(int32_t baselines[8]) const
    {
        for (int32_t i = 0; i < 6; ++i)
            baselines[i] = 0;
        // Size in 1/2048 pixel, 40960 for 20 pixels. The products are 64 bit because an ascender
        // of 2000 at 600 pixels gives 2000 * 1228800, about 2.46 billion, which is more than an
        // int32_t holds.
        const int64_t size = int64_t(layoutSize * 2048);
        baselines[6] = int32_t(int64_t(font->ascender) * size / font->unitsPerEm);
        baselines[7] = int32_t(int64_t(font->descender) * size / font->unitsPerEm);
    }

    razuvez::Atom lineAtom(TextLineObject* line) { return line->toAtom(); }

    // The text that layOut stored for the block; for a block from formattedBlockOver it is empty.
    const std::string& rawText(ParagraphBlock* block) { return blockTexts[block]; }

    FontEngineHost* host = nullptr;
    fontengine::FontObject* font = nullptr;
    fontengine::JustifierRules* rules = nullptr;
    // Follows the latest layOut, so with blocks of two sizes the lines of one should be made
    // before the other is laid out.
    double layoutSize = 20;

private:
    static int32_t characterOf(ParagraphBlock* block, int32_t unit)
    {
        // A boundary packs the text offset together with other bits, which the mask removes. It is
        // also read at the end of the last unit, where the next line would start.
        return int32_t(block->buffer->boundary(unit) & fontengine::boundary_bits::kTextOffsetMask);
    }

    // Every text leaf, in order, one unit per character naming its element.
    void appendLeaves(ContentElementObject* node, fontengine::LayoutBuffer* buffer, std::u16string& all)
    {
        if (node->kind() == ContentElementObject::kGroup) {
            auto* group = static_cast<GroupElementObject*>(node);
            for (int32_t i = 0; i < group->count(); ++i)
                appendLeaves(group->at(i), buffer, all);
            return;
        }
        razuvez::String* raw = node->rawText(g_lineTestEnv);
        const razuvez::StringUtf8View view(raw);
        std::u16string text;
        // Takes one byte as one character, so this path is for ASCII content; other text goes
        // through formattedBlockOver.
        for (const char* c = view.c_str(); *c; ++c)
            text.push_back(char16_t(*c));
        const int32_t first = buffer->count();
        // The last argument is where this leaf begins in the whole text: after "ab" the leaf "cd"
        // starts at 2. That is why all grows only after the append.
        buffer->appendText(reinterpret_cast<const uint16_t*>(text.data()), 0, int32_t(text.size()),
                           fontengine::decodeUtf16, int32_t(all.size()));
        for (int32_t i = first; i < buffer->count(); ++i) {
            // The client area is raw bytes, so values are copied in and not assigned through a
            // cast pointer: the element first, then an opaque black at byte 8.
            std::memcpy(buffer->element(i).clientArea, &node, sizeof node);
            const uint32_t colour = 0xFF000000u;
            std::memcpy(buffer->element(i).clientArea + 8, &colour, sizeof colour);
        }
        all += text;
    }

    void layOut(ParagraphBlock* block, double size)
    {
        layoutSize = size;
        int32_t error = 0;
        block->buffer = fontengine::createLayoutBuffer(host->client(), &error, 0);
        std::u16string all;
        appendLeaves(block->root, block->buffer, all);
        fontengine::LayoutBuffer* buffer = block->buffer;
        // The order matters: the text is analysed first, and font and size must be on the units
        // before glyphs are placed. Sizes count in 1/2048 pixel, as the line width does.
        fontengine::analyzeText(buffer, 0, buffer->count());
        for (int32_t i = 0; i < buffer->count(); ++i) {
            buffer->element(i).fontOrGroupBox = font;
            buffer->element(i).fontSize = int32_t(size * 2048);
        }
        fontengine::analyzeBreaks(buffer, 0, buffer->count(), rules);
        // The count is taken from the placement's result and not from the number of characters
        // appended.
        block->units = fontengine::placeGlyphs(buffer, 0, buffer->count(), nullptr, 0);
        blockTexts[block] = std::string(all.begin(), all.end());
    }

    TextLineTestBlock lineBlock{
        abcasm::DeclAssembler::assemble({abcasm::DeclParser::parse("movie.decl", kTextLineTestClasses)})};
    // Kept as a member so that the bytes last as long as the memory source made over them.
    std::vector<uint8_t> fontBytes;
    fontengine::FontSource* source = nullptr;
    std::vector<ParagraphBlock*> blocks;
    std::map<ParagraphBlock*, std::string> blockTexts;
};

} // namespace coreplayer::api
