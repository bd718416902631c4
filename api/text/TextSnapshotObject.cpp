/*
 * Answers script's text snapshot calls by handing them to a TextSnapshotCore that each snapshot
 * object owns. An object starts without a core: ofContainer constructs it through its script class
 * and then attaches a core built from the container's display node. The natives therefore test for
 * the core first and fall back to zero, -1, false, an empty string or no action. Strings and run
 * tables are converted here between script values and the plain C++ types the core works with.
 */
#include "api/text/TextSnapshotObject.h"

#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectContainerObject.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/GlyphRunInfoWriter.h"
#include "player/core/vm/PlayerAmf0Reader.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/display/DisplayList.h"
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

// Full alpha, combined with the colors script passes to setSelectColor.
constexpr uint32_t kOpaque = 0xff000000;

String* stringOf(const std::u16string& text, MethodEnv* env)
{
    return env->core()->newStringFromUtf16(text.data(), int32_t(text.size()));
}

// Copies the script string unit by unit into a buffer sized beforehand; an empty string gives an
// empty buffer.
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
    // The extra bytes hold what the traits declare beyond the native part. With a total size of 96
    // and a native size of 64, 32 bytes are added behind the object.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        TextSnapshotObject(table, classObject->prototype());
}

bool TextSnapshotObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    razuvez::VmObject::gcTrace(gc, cursor);
    // The core is held by a unique_ptr and not by a collected reference, so whatever it refers to
    // has to be traced through its owner.
    if (m_core)
        m_core->trace(gc);
    return false;
}

razuvez::VmObject* TextSnapshotObject::ofContainer(DisplayObjectContainerObject* container, MethodEnv* env)
{
    razuvez::VmObject* snapshotClass =
        PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_text_TextSnapshot);
    // The one entry is the receiver; the argument count passed to construct is 0 because it leaves
    // the receiver out.
    razuvez::Atom argv[1] = {snapshotClass->toAtom()};
    auto* snapshot = static_cast<TextSnapshotObject*>(razuvez::atomObject(snapshotClass->construct(0, argv)));
    SObject* node = container->displayNode();
    // A container without a display node has no list either, so the core's create gets null for
    // both the node and the root.
    const DisplayList* list = node ? node->getTargetDisplayList() : nullptr;
    snapshot->m_core = TextSnapshotCore::create(node, true, list ? list->rootNode() : nullptr);
    return snapshot;
}

int32_t TextSnapshotObject::getCharCount(TextSnapshotObject* self, MethodEnv*)
{
    return self->m_core ? self->m_core->charCount() : 0;
}

int32_t TextSnapshotObject::findText(TextSnapshotObject* self, int32_t begin, String* find, bool caseSensitive,
                                     MethodEnv* env)
{
    // Checked ahead of the core, so a null text is treated alike for an empty snapshot and a
    // filled one.
    requireArgument(find, "textToFind", env);
    return self->m_core ? self->m_core->findText(begin, unitsOf(find), caseSensitive) : -1;
}

bool TextSnapshotObject::getSelected(TextSnapshotObject* self, int32_t begin, int32_t end, MethodEnv*)
{
    // Script's end lies one past the range while the core takes the last index itself: 2 and 5
    // here ask about characters 2 to 4.
    return self->m_core && self->m_core->getSelected(begin, end - 1);
}

void TextSnapshotObject::setSelected(TextSnapshotObject* self, int32_t begin, int32_t end, bool selected, MethodEnv*)
{
    if (self->m_core)
        self->m_core->setSelected(begin, end - 1, selected);
}

String* TextSnapshotObject::getSelectedText(TextSnapshotObject* self, bool lineEndings, MethodEnv* env)
{
    return stringOf(self->m_core ? self->m_core->getSelectedText(lineEndings) : std::u16string(), env);
}

String* TextSnapshotObject::getText(TextSnapshotObject* self, int32_t begin, int32_t end, bool lineEndings,
                                    MethodEnv* env)
{
    return stringOf(self->m_core ? self->m_core->getText(begin, end, lineEndings) : std::u16string(), env);
}

// The rows travel as the older engine's Array does, through AMF0.
razuvez::Atom TextSnapshotObject::getTextRunInfo(TextSnapshotObject* self, int32_t begin, int32_t end, MethodEnv* env)
{
    // Stays empty without a core, and the empty table still goes through the same write and read
    // below.
    std::vector<SObject::GlyphRunInfo> rows;
    if (self->m_core)
        self->m_core->getTextRunInfo(begin, end, rows);
    razuvez::Toplevel* toplevel = env->toplevel();
    const std::vector<uint8_t> bytes = GlyphRunInfoWriter::write(rows);
    razuvez::ByteArray buffer(toplevel, nullptr);
    razuvez::ByteArrayStream stream(buffer);
    stream.write(bytes.data(), uint32_t(bytes.size()));
    // Writing leaves the position behind the last byte, so the reader would find nothing without
    // this rewind.
    buffer.setPosition(0);
    const razuvez::Atom read = PlayerAmf0Reader(toplevel, stream).readValue();
    // Script receives null when the value read back is not an object.
    return razuvez::isObjectAtom(read) ? read : razuvez::nullObjectAtom;
}

double TextSnapshotObject::hitTestTextNearPos(TextSnapshotObject* self, double x, double y, double maxDistance,
                                              MethodEnv*)
{
    return self->m_core ? self->m_core->hitTestTextNearPos(x, y, maxDistance) : -1;
}

void TextSnapshotObject::setSelectColor(TextSnapshotObject* self, uint32_t color, MethodEnv*)
{
    // Alpha is forced on whatever script passes: 0x00ff00 reaches the core as 0xff00ff00.
    if (self->m_core)
        self->m_core->setSelectColor(kOpaque | color);
}

} // namespace coreplayer::api
