#include "api/text/TextSnapshotObject.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectContainerObject.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/GlyphRunInfoWriter.h"
#include "player/core/vm/PlayerAmf0Reader.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/display/SObject.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/bytes/ByteArray.h"
#include "vm/builtins/bytes/ByteArrayStream.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

using razuvez::MethodEnv;
using razuvez::String;

constexpr double kTwipsPerPixel = 20.0;
constexpr int64_t kFarthest = 32767;
constexpr uint32_t kOpaque = 0xff000000;
const char16_t kLineSeparator[] = u"\n";

String* stringOf(const std::u16string& text, MethodEnv* env)
{
    return env->core()->newStringFromUtf16(text.data(), int32_t(text.size()));
}

std::u16string unitsOf(String* text)
{
    std::u16string units(size_t(text->length()), u'\0');
    for (int32_t i = 0; i < text->length(); ++i)
        units[size_t(i)] = text->charCodeAtIndex(i);
    return units;
}

} // namespace

TextSnapshotObject::TextSnapshotObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : razuvez::VmObject(dispatchTable, delegate)
{
}

TextSnapshotObject::~TextSnapshotObject() = default;

razuvez::VmObject* TextSnapshotObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        TextSnapshotObject(table, classObject->prototype());
}

bool TextSnapshotObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    razuvez::VmObject::gcTrace(gc, cursor);
    if (m_record)
        m_record->trace(gc);
    return false;
}

razuvez::VmObject* TextSnapshotObject::ofContainer(DisplayObjectContainerObject* container, MethodEnv* env)
{
    razuvez::VmObject* snapshotClass =
        PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_text_TextSnapshot);
    razuvez::Atom argv[1] = {snapshotClass->toAtom()};
    auto* snapshot = static_cast<TextSnapshotObject*>(razuvez::atomObject(snapshotClass->construct(0, argv)));
    snapshot->m_record = std::make_unique<TextSnapshotRecord>(container->displayNode());
    return snapshot;
}

TextSnapshotObject::Range TextSnapshotObject::clamp(int32_t begin, int32_t end) const
{
    const int32_t last = (m_record ? m_record->charCount() : 0) - 1;
    begin = std::max(begin, 0);
    end = std::max({end, begin, 0});
    return {std::min(begin, last), std::min(end, last)};
}

template <typename Visit>
void TextSnapshotObject::forEachCovered(Range range, Visit visit) const
{
    if (!m_record || range.end < 0)
        return;
    for (const TextSnapshotRecord::Entry& entry : m_record->entries()) {
        const int32_t from = std::max(range.begin - entry.first, 0);
        const int32_t to = std::min(range.end - entry.first, entry.count - 1);
        if (from <= to)
            visit(entry, from, to);
    }
}

int32_t TextSnapshotObject::getCharCount(TextSnapshotObject* self, MethodEnv*)
{
    return self->m_record ? self->m_record->charCount() : 0;
}

int32_t TextSnapshotObject::findText(TextSnapshotObject* self, int32_t begin, String* find, bool caseSensitive,
                                     MethodEnv* env)
{
    requireArgument(find, "textToFind", env);
    return self->m_record ? self->m_record->findText(begin, unitsOf(find), caseSensitive) : -1;
}

bool TextSnapshotObject::getSelected(TextSnapshotObject* self, int32_t begin, int32_t end, MethodEnv*)
{
    bool selected = false;
    self->forEachCovered(self->clamp(begin, end - 1), [&](const TextSnapshotRecord::Entry& entry, int32_t from,
                                                          int32_t to) { selected |= entry.node->getSelected(from, to); });
    return selected;
}

void TextSnapshotObject::setSelected(TextSnapshotObject* self, int32_t begin, int32_t end, bool selected, MethodEnv*)
{
    self->forEachCovered(self->clamp(begin, end - 1),
                         [&](const TextSnapshotRecord::Entry& entry, int32_t from, int32_t to) {
                             entry.node->setSelected(entry.count, from, to, selected);
                         });
}

String* TextSnapshotObject::getSelectedText(TextSnapshotObject* self, bool lineEndings, MethodEnv* env)
{
    std::u16string text;
    if (!self->m_record)
        return stringOf(text, env);
    const SObject* previous = nullptr;
    for (const TextSnapshotRecord::Entry& entry : self->m_record->entries()) {
        for (int32_t i = 0; i < entry.count; ++i) {
            if (!entry.node->getSelected(i, i))
                continue;
            if (!lineEndings) {
                text += self->m_record->text()[size_t(entry.first + i)];
                continue;
            }
            if (previous && previous != entry.node)
                text += kLineSeparator;
            std::u16string one;
            entry.node->getStaticText(i, i, kLineSeparator, one, nullptr);
            text += one;
            previous = entry.node;
        }
    }
    return stringOf(text, env);
}

String* TextSnapshotObject::getText(TextSnapshotObject* self, int32_t begin, int32_t end, bool lineEndings,
                                    MethodEnv* env)
{
    const Range range = self->clamp(begin, end);
    std::u16string text;
    if (!self->m_record || range.end < 0)
        return stringOf(text, env);
    if (!lineEndings)
        return stringOf(self->m_record->text().substr(size_t(range.begin), size_t(range.end - range.begin + 1)), env);
    bool produced = false;
    self->forEachCovered(range, [&](const TextSnapshotRecord::Entry& entry, int32_t from, int32_t to) {
        std::u16string part;
        if (!entry.node->getStaticText(from, to, kLineSeparator, part, nullptr))
            return;
        if (produced)
            text += kLineSeparator;
        text += part;
        produced = true;
    });
    return stringOf(text, env);
}

// The rows travel as the older engine's Array does, through AMF0.
razuvez::Atom TextSnapshotObject::getTextRunInfo(TextSnapshotObject* self, int32_t begin, int32_t end, MethodEnv* env)
{
    std::vector<SObject::GlyphRunInfo> rows;
    self->forEachCovered(self->clamp(begin, end), [&](const TextSnapshotRecord::Entry& entry, int32_t from,
                                                      int32_t to) { entry.node->getTextRunInfo(from, to, rows); });
    razuvez::Toplevel* toplevel = env->toplevel();
    const std::vector<uint8_t> bytes = GlyphRunInfoWriter::write(rows);
    razuvez::ByteArray buffer(toplevel, nullptr);
    razuvez::ByteArrayStream stream(buffer);
    stream.write(bytes.data(), uint32_t(bytes.size()));
    buffer.setPosition(0);
    const razuvez::Atom read = PlayerAmf0Reader(toplevel, stream).readValue();
    return razuvez::isObjectAtom(read) ? read : razuvez::nullObjectAtom;
}

double TextSnapshotObject::hitTestTextNearPos(TextSnapshotObject* self, double x, double y, double maxDistance,
                                              MethodEnv*)
{
    const auto twips = [](double pixels) { return int32_t(std::trunc(pixels * kTwipsPerPixel)); };
    const int64_t reach = std::fabs(maxDistance) >= double(kFarthest) ? kFarthest : twips(maxDistance);
    const int64_t limit = reach * reach;
    int64_t best = INT64_MAX;
    int32_t nearest = -1;
    if (!self->m_record)
        return -1;
    for (const TextSnapshotRecord::Entry& entry : self->m_record->entries()) {
        const int32_t hit =
            entry.node->hitTestGlyphs(twips(x), twips(y), entry.first, limit ? &best : nullptr, &nearest);
        if (hit >= 0)
            return hit;
    }
    return limit && nearest >= 0 && best <= limit ? nearest : -1;
}

void TextSnapshotObject::setSelectColor(TextSnapshotObject* self, uint32_t color, MethodEnv*)
{
    if (!self->m_record)
        return;
    for (const TextSnapshotRecord::Entry& entry : self->m_record->entries())
        entry.node->setSelectColor(entry.count, kOpaque | color);
}

} // namespace coreplayer::api
