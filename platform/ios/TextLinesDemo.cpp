/*
 * Puts native functions into the method table of a compiled ABC record, so that script's class
 * runs the C++ constructor here. The constructor builds one text block from the runs table, asks
 * it for lines until none is left, stacks them downwards and traces them; further lines and a
 * masked shape follow untraced. The helpers work through the CompiledFrame of the running method,
 * which looks up names, constructs objects and calls properties, and they pass script values on as
 * Atoms. The table has to be bound before the record is put to use.
 */
#include "platform/ios/TextLinesDemo.h"

#include <string>

#include "api/library/ApiScriptSupport.h"
#include "platform/ios/DemoScript.h"
#include "platform/ios/TextLinesIndices.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/AotHelpers.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::textlines {
extern const ::razuvez::CompiledAbcRecord kTextLinesAbcRecord;
// The array itself can be written, though what its entries point at is const; that lets
// bindTextLinesDemo fill it at run time.
extern const void* kTextLinesAbcRecordMethods[];
} // namespace vyr::textlines

namespace vyr {

// embeddedLine takes its font, look-up and colour from the last entry, so the embedded font has to
// stay last. A list shorter than kTextLinesRunCount would compile and leave null texts at its end,
// which text16 cannot take.
const TextLinesRun kTextLinesRuns[kTextLinesRunCount] = {
    {u"The quick brown fox jumps over the lazy dog.\u2029", "Helvetica", "device", 0x000000},
    {u"\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 \u064A\u0627 "
     u"\u0635\u062F\u064A\u0642\u064A\u2029",
     "Geeza Pro", "device", 0x204080},
    {u"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3092\u4E26\u3079\u307E\u3059\u3002\u2029", "Hiragino Kaku Gothic ProN",
     "device", 0x802020},
    {u"FreeSans, embedded in the movie.", "FreeSans", "embeddedCFF", 0x206020},
};

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;

// Stage pixels.
constexpr double kLeft = 10;
// The top of the first line, not its baseline: the constructor adds the line's ascent before
// placing it.
constexpr double kTop = 10;
// Between one line's descent and the next one's ascent.
constexpr double kLineGap = 4;

using demoscript::text;

Atom text16(CompiledFrame& frame, const char16_t* value)
{
    // The length is counted in UTF-16 units up to the terminating zero.
    const std::u16string units(value);
    return frame.core()->newStringFromUtf16(units.data(), int32_t(units.size()))->toAtom();
}

Atom engineClass(CompiledFrame& frame, const char* name)
{
    return frame.getLex(frame.packageName("zephyl.text.engine", name));
}

// new TextElement(text, new ElementFormat(new FontDescription(...), size, color))
Atom textElement(CompiledFrame& frame, const TextLinesRun& run, double size = kTextLinesFontSize)
{
    // Built from the inside out, as each object is an argument of the next one's constructor.
    const Atom description = frame.construct(engineClass(frame, "FontDescription"), text(frame, run.fontName),
                                             text(frame, "normal"), text(frame, "normal"), text(frame, run.fontLookup));
    const Atom format =
        frame.construct(engineClass(frame, "ElementFormat"), description, frame.toAtom(size), frame.toAtom(run.color));
    return frame.construct(engineClass(frame, "TextElement"), text16(frame, run.text), format);
}

// A Vector.<ContentElement> of the runs' elements.
Atom elementsOf(CompiledFrame& frame)
{
    // The generic class comes first and its type argument second; the count of 2 passed below
    // covers both.
    Atom typeArguments[] = {frame.getLex(frame.packageName("__AS3__.vec", "Vector")), engineClass(frame, "ContentElement")};
    const Atom elements = frame.construct(razuvez::aotApplyType(frame.link(), 2, typeArguments));
    for (const TextLinesRun& run : kTextLinesRuns)
        frame.callProperty(frame.publicName("push"), elements, textElement(frame, run));
    return elements;
}

void traceLine(CompiledFrame& frame, Atom line)
{
    const int32_t begin = frame.toInt32(frame.getProperty(frame.publicName("textBlockBeginIndex"), line));
    const int32_t length = frame.toInt32(frame.getProperty(frame.publicName("rawTextLength"), line));
    demoscript::trace(frame, text(frame, ("line " + std::to_string(begin) + " " + std::to_string(length)).c_str()));
    demoscript::trace(frame, frame.callProperty(frame.publicName("dump"), line));
}

// A line of the embedded font's text, the block turned as rotation names.
Atom embeddedLine(CompiledFrame& frame, const char16_t* value, double size, const char* rotation)
{
    // A copy, so that the shared table keeps its own text.
    TextLinesRun run = kTextLinesRuns[kTextLinesRunCount - 1];
    run.text = value;
    const Atom block = frame.construct(engineClass(frame, "TextBlock"), textElement(frame, run, size));
    // The rotation is the block's, so it is set before a line is made from it.
    frame.setProperty(frame.publicName("lineRotation"), block, text(frame, rotation));
    // A null previous line asks for the block's first line; no further line is requested.
    return frame.callProperty(frame.publicName("createTextLine"), block, razuvez::nullObjectAtom,
                              frame.toAtom(kTextLinesWidth));
}

void place(CompiledFrame& frame, VmObject* self, Atom child, double x, double y)
{
    // For a text line y is the baseline, as in the constructor's loop. Children placed later are
    // drawn above earlier ones.
    frame.setProperty(frame.publicName("x"), child, frame.toAtom(x));
    frame.setProperty(frame.publicName("y"), child, frame.toAtom(y));
    frame.callProperty(frame.publicName("addChild"), self->toAtom(), child);
}

// Below the block, untraced: lines whose glyphs only outlines draw, a line
// turned a quarter, a line that masks a striped square, and a glyph too
// tall for a glyph image.
void addOutlineLines(CompiledFrame& frame, VmObject* self)
{
    place(frame, self, embeddedLine(frame, u"Turned", kTextLinesFontSize, "rotate90"), 290, 180);

    const Atom shape = frame.construct(frame.getLex(frame.packageName("zephyl.display", "Shape")));
    const Atom graphics = frame.getProperty(frame.publicName("graphics"), shape);
    // Four stripes of 8 pixels cover y 180 to 212 in alternating colours; stripe 3 starts at 180 +
    // 24 = 204.
    for (int32_t stripe = 0; stripe < 4; ++stripe) {
        frame.callProperty(frame.publicName("beginFill"), graphics, frame.toAtom(stripe % 2 ? 0x2040c0 : 0xc04020));
        frame.callProperty(frame.publicName("drawRect"), graphics, frame.toAtom(10.0), frame.toAtom(180.0 + 8 * stripe),
                           frame.toAtom(200.0), frame.toAtom(8.0));
        frame.callProperty(frame.publicName("endFill"), graphics);
    }
    place(frame, self, shape, 0, 0);
    const Atom mask = embeddedLine(frame, u"Masking", 28, "rotate0");
    // The baseline at 206 falls inside the stripes, 6 pixels above their lower edge. The shape
    // stands at 0, 0 in the same parent, so both use the same coordinates.
    place(frame, self, mask, 10, 206);
    frame.setProperty(frame.publicName("mask"), shape, mask);

    place(frame, self, embeddedLine(frame, u"Ag", 120, "rotate0"), 10, 330);
}

// public function TextLines(): the block's lines one below the other.
Atom textLinesConstruct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The superclass sets up the object before it is given children.
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    const Atom group = frame.construct(engineClass(frame, "GroupElement"), elementsOf(frame));
    const Atom block = frame.construct(engineClass(frame, "TextBlock"), group);
    Atom previous = razuvez::nullObjectAtom;
    double y = kTop;
    for (;;) {
        const Atom line =
            frame.callProperty(frame.publicName("createTextLine"), block, previous, frame.toAtom(kTextLinesWidth));
        if (razuvez::isNullOrUndefined(line))
            break;
        // With an ascent of 15 and a descent of 5, the first baseline is 10 + 15 = 25 and the next
        // line's top 25 + 5 + 4 = 34.
        y += frame.toNumber(frame.getProperty(frame.publicName("ascent"), line));
        frame.setProperty(frame.publicName("x"), line, frame.toAtom(kLeft));
        frame.setProperty(frame.publicName("y"), line, frame.toAtom(y));
        y += frame.toNumber(frame.getProperty(frame.publicName("descent"), line)) + kLineGap;
        frame.callProperty(frame.publicName("addChild"), self->toAtom(), line);
        traceLine(frame, line);
        // The next call continues after this line; left null, it would ask for the first line
        // again and the loop would not end.
        previous = line;
    }
    addOutlineLines(frame, self);
    return razuvez::undefinedAtom;
}

} // namespace

const razuvez::CompiledAbcRecord* bindTextLinesDemo()
{
    using namespace textlines;
    const void** code = kTextLinesAbcRecordMethods;
    // The cast hides the signature: a function stored here must take the parameters the VM passes
    // to that method.
    code[methods::TextLines_iinit] = reinterpret_cast<const void*>(&textLinesConstruct);
    code[methods::TextLines_cinit] = reinterpret_cast<const void*>(&coreplayer::api::emptyClassInit);
    code[methods::textlines_init] =
        reinterpret_cast<const void*>(&coreplayer::api::classesScriptInit<classes::TextLines>);
    return &kTextLinesAbcRecord;
}

} // namespace vyr
