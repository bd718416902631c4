// BitmapData's operations with other bitmaps, filters and points as script
// calls them: the two-bitmap operations judged by numpy references of their
// formulas on random opaque and transparent bitmaps, copyPixels through an
// alpha bitmap among them (bitmap_operations_reference.py), copies of a
// bitmap onto itself, the mask of copyPixels, the errors in the order the
// arguments are checked, hit tests at the edges, comparison, histograms,
// colour bounds, and the area a filter writes and reports.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "gmock/gmock.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/MessageTexts.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;
using testing::HasSubstr;

// Width and height of the square bitmaps compared with the numpy reference, 529 words apiece.
// Since 23 is a multiple of neither 5 nor 7, the special words planted at every fifth or seventh
// index move to other columns from row to row (by 3 and by 2) and so do not form vertical stripes.
constexpr int32_t kSide = 23;

// Reaches a bitmap by two routes. construct and callWith go through the script-visible class and
// methods, so argument conversion and checks take part, while coreOf, wordsOf and setWords touch
// the stored words directly, so that test data goes in and results come out without another script
// method altering them.
class BitmapDataOperationsApiTest : public ApiCallFixture {
protected:
    // Bounds the argv arrays, which have one slot more for the receiver in slot 0. The arguments
    // are copied in without a check on their number, so this has to grow before a call with more
    // than ten is added; the longest here is threshold with eight.
    static constexpr size_t kMaxArguments = 10;

    void SetUp() override
    {
        // The base comes first because messageTexts is built on the core that the fixture holds.
        ApiCallFixture::SetUp();
        messageTexts.emplace(core);
    }

    void TearDown() override
    {
        // Released in the reverse order of SetUp, while the core it was built on is still there.
        messageTexts.reset();
        ApiCallFixture::TearDown();
    }

    Atom number(double value) { return core->atomFromDouble(value); }
    Atom uintValue(uint32_t value) { return razuvez::VmCore::atomFromUint32(value); }
    Atom string(const char* value) { return core->internLatin1(value)->toAtom(); }

    Atom construct(uint32_t classId, std::initializer_list<Atom> arguments = {})
    {
        razuvez::VmObject* classObject = toplevel->apiClass(classId);
        // The class object takes the receiver's slot, and the count passed below leaves it out.
        Atom argv[kMaxArguments + 1] = {classObject->toAtom()};
        std::copy(arguments.begin(), arguments.end(), argv + 1);
        return classObject->construct(int32_t(arguments.size()), argv);
    }

    // The sizes go in as ints but the fill as a uint, because a colour with a high alpha such as
    // 0xff0000ff does not fit a signed 32-bit int.
    Atom bitmapData(int32_t width, int32_t height, bool transparent = true, uint32_t fill = 0)
    {
        return construct(classes::zephyl_display_BitmapData,
                         {razuvez::intAtom(width), razuvez::intAtom(height), razuvez::booleanAtom(transparent),
                          uintValue(fill)});
    }
    Atom rect(double x, double y, double w, double h)
    {
        return construct(classes::zephyl_geom_Rectangle, {number(x), number(y), number(w), number(h)});
    }
    Atom point(double x, double y) { return construct(classes::zephyl_geom_Point, {number(x), number(y)}); }

    Atom callWith(Atom object, const char* name, std::initializer_list<Atom> arguments)
    {
        Atom argv[kMaxArguments + 1] = {object};
        std::copy(arguments.begin(), arguments.end(), argv + 1);
        // The method is looked up by name on the object as a script would do it, and the count
        // excludes the receiver in slot 0.
        return razuvez::atomObject(get(object, name))->call(int32_t(arguments.size()), argv);
    }
    // Runs the call inside outcome, so that a raised error comes back as text to search instead of
    // ending the test.
    std::string outcomeOf(Atom object, const char* name, std::initializer_list<Atom> arguments)
    {
        return outcome([&] { return callWith(object, name, arguments); });
    }

    // The cast is unchecked: the atom must hold a BitmapData. Where a call may return something
    // else, as compare does, test the result's text before coming here.
    static BitmapDataCore& coreOf(Atom bitmap)
    {
        return *static_cast<BitmapDataObject*>(razuvez::atomObject(bitmap))->core();
    }
    // Returns the words as stored, which in a transparent bitmap means premultiplied: straight
    // 0x80ff0000 is held as 0x80800000. Use pixel32 to get the colour a script sees.
    static std::vector<uint32_t> wordsOf(Atom bitmap)
    {
        BitmapDataCore& core = coreOf(bitmap);
        std::vector<uint32_t> words;
        // Goes row by row through rowAddress, so nothing here depends on one row following the
        // previous one directly in memory.
        for (int32_t y = 0; y < core.getHeight(); ++y)
            words.insert(words.end(), core.rowAddress(y), core.rowAddress(y) + core.getWidth());
        return words;
    }
    // Overwrites the stored words without conversion, so the words must already be premultiplied
    // for a transparent bitmap and there must be at least width times height of them.
    static void setWords(Atom bitmap, const std::vector<uint32_t>& words)
    {
        BitmapDataCore& core = coreOf(bitmap);
        for (int32_t y = 0; y < core.getHeight(); ++y)
            std::copy_n(words.begin() + int64_t(y) * core.getWidth(), core.getWidth(), core.rowAddress(y));
    }
    uint32_t pixel32(Atom bitmap, int32_t x, int32_t y)
    {
        return core->convertToUint32(callWith(bitmap, "getPixel32", {razuvez::intAtom(x), razuvez::intAtom(y)}));
    }
    // Takes a straight colour through the script method, unlike setWords, which takes stored
    // words.
    void setPixel32(Atom bitmap, int32_t x, int32_t y, uint32_t colour)
    {
        callWith(bitmap, "setPixel32", {razuvez::intAtom(x), razuvez::intAtom(y), uintValue(colour)});
    }

    // Random opaque words, some of them repeated so that comparisons and
    // thresholds meet equal values.
    static std::vector<uint32_t> randomOpaque(uint32_t seed)
    {
        std::vector<uint32_t> words(size_t(kSide) * kSide);
        // A fixed seed gives the same words on each run, so a mismatch can be reproduced.
        uint32_t state = seed;
        for (uint32_t& word : words) {
            state = state * 1664525 + 1013904223;
            // The top 24 bits of the state become the colour, because the low bits of a generator
            // that wraps at a power of two repeat after short periods. Alpha is forced to 255.
            word = 0xff000000 | (state >> 8);
        }
        // Plants 106 equal words, at indices 0, 5, 10 up to 525. The positions do not depend on
        // the seed, so two bitmaps from different seeds also agree there, and the threshold test
        // uses this very word as its threshold.
        for (size_t i = 0; i < words.size(); i += 5)
            words[i] = 0xff808080;
        return words;
    }

    // Random premultiplied words: alphas of every kind, clear and opaque
    // among them, each channel at most its alpha.
    static std::vector<uint32_t> randomPremultiplied(uint32_t seed)
    {
        std::vector<uint32_t> words(size_t(kSide) * kSide);
        uint32_t state = seed;
        const auto next = [&state] {
            state = state * 1664525 + 1013904223;
            return state >> 8;
        };
        for (size_t i = 0; i < words.size(); ++i) {
            // Of each seven words the first is clear and the second opaque, so both extremes are
            // certain to occur; the other five draw their alpha from the generator.
            const uint32_t alpha = i % 7 == 0 ? 0 : i % 7 == 1 ? 255 : next() & 0xff;
            uint32_t word = alpha << 24;
            // The remainder by alpha + 1 keeps a channel within 0 to alpha, as premultiplied words
            // require. With alpha 0 it is a remainder by 1, so a clear word is zero throughout;
            // with alpha 255 a channel can take any byte value.
            for (int32_t shift = 0; shift < 24; shift += 8)
                word |= (next() % (alpha + 1)) << shift;
            words[i] = word;
        }
        return words;
    }

    // The numpy reference's answer for the operation over the two bitmaps.
    std::vector<uint32_t> reference(uint32_t operation, const std::vector<uint32_t>& parameters,
                                    const std::vector<uint32_t>& source, const std::vector<uint32_t>& destination,
                                    const std::vector<uint32_t>& tables = {})
    {
        // The request is a plain run of 32-bit words in the machine's byte order: operation,
        // width, height, eight parameter slots, source, destination, then whatever extra table the
        // operation takes. The script reads the same layout, so a change here needs one there.
        std::vector<uint32_t> request = {operation, uint32_t(kSide), uint32_t(kSide)};
        request.insert(request.end(), parameters.begin(), parameters.end());
        // Pads the header to a fixed 11 words, so the source starts at byte 44 and the destination
        // at byte 2160 however many parameters were given. More than eight parameters would be cut
        // off here.
        request.resize(11, 0);
        request.insert(request.end(), source.begin(), source.end());
        request.insert(request.end(), destination.begin(), destination.end());
        request.insert(request.end(), tables.begin(), tables.end());
        // The process id keeps test processes running side by side from overwriting each other's
        // request and answer.
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("vyr-bitmap-reference-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file before the script is started to read it.
        std::ofstream(dir / "request.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(request.data()), std::streamsize(request.size() * 4));
        const std::string command = std::string(VYR_API_PYTHON) + " " + VYR_API_REFERENCES
                                    + "/bitmap_operations_reference.py " + (dir / "request.bin").string() + " "
                                    + (dir / "answer.bin").string();
        // Not fatal: if the script fails, the function goes on and returns the zeros the answer
        // starts with, so the caller's comparison normally fails as well, after the command has
        // been reported.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<uint32_t> answer(source.size());
        std::ifstream(dir / "answer.bin", std::ios::binary)
            .read(reinterpret_cast<char*>(answer.data()), std::streamsize(answer.size() * 4));
        // Removed after each request, so that a later failing run cannot pick up the answer of an
        // earlier one.
        std::filesystem::remove_all(dir);
        return answer;
    }

    // Builds a script array with one uint per table entry, the form in which paletteMap takes its
    // four tables.
    Atom numbersArray(const uint32_t* values, size_t count)
    {
        razuvez::ArrayObject* made = razuvez::ArrayClass::of(toplevel)->newArray(0);
        for (size_t i = 0; i < count; ++i)
            made->setByIndex(uint32_t(i), uintValue(values[i]));
        return made->toAtom();
    }

    // Optional so that it can be created after the base's SetUp and destroyed before the base's
    // TearDown.
    std::optional<MessageTexts> messageTexts;
};

// Each operation over two random opaque bitmaps writes what the reference's
// formula gives, pixel for pixel.
TEST_F(BitmapDataOperationsApiTest, TwoBitmapOperationsMatchTheirNumpyReferences)
{
    const std::vector<uint32_t> source = randomOpaque(7);
    const std::vector<uint32_t> destination = randomOpaque(99);
    struct Case {
        const char* method;
        uint32_t operation;
        // The same values twice: extra holds them as atoms for the script call after the source,
        // rectangle and point, parameters as plain words for the reference. Both must be changed
        // together.
        std::vector<Atom> extra;
        std::vector<uint32_t> parameters;
    };
    // Operation numbers are those of the reference's request: 0 is merge, 1 copyChannel, 2
    // paletteMap, 3 threshold, 4 compare, 5 copyPixels through an alpha bitmap. Most channel
    // arguments are single bits; the last case passes 3, which has two bits set.
    const Case cases[] = {
        {"merge", 0, {uintValue(10), uintValue(128), uintValue(256), uintValue(50)}, {10, 128, 256, 50}},
        // Multipliers past 256 take the source whole.
        {"merge", 0, {uintValue(300), uintValue(0), uintValue(65536), uintValue(1)}, {300, 0, 65536, 1}},
        {"copyChannel", 1, {uintValue(1), uintValue(4)}, {1, 4}},
        {"copyChannel", 1, {uintValue(8), uintValue(2)}, {8, 2}},
        {"copyChannel", 1, {uintValue(3), uintValue(1)}, {3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // New bitmaps for each case, so the result of one operation never becomes the input of the
        // next.
        const Atom from = bitmapData(kSide, kSide, false);
        const Atom to = bitmapData(kSide, kSide, false);
        setWords(from, source);
        setWords(to, destination);
        std::vector<Atom> arguments = {from, rect(0, 0, kSide, kSide), point(0, 0)};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        // Built by hand because the arguments are a vector here, while callWith takes an
        // initializer list.
        Atom argv[kMaxArguments + 1] = {to};
        std::copy(arguments.begin(), arguments.end(), argv + 1);
        razuvez::atomObject(get(to, c.method))->call(int32_t(arguments.size()), argv);
        EXPECT_EQ(wordsOf(to), reference(c.operation, c.parameters, source, destination));
    }
}

// Over transparent bitmaps merge, copyChannel and paletteMap work on
// straight colours and store them premultiplied, and copyPixels through an
// alpha bitmap scales the source by it and replaces or, with mergeAlpha,
// blends: each as the reference's formulas give, word for word.
TEST_F(BitmapDataOperationsApiTest, OverTransparentBitmapsTheOperationsMatchTheirNumpyReferences)
{
    // A flag above the operation numbers that is combined with them, so copyPixels, number 5, is
    // requested as 0x105.
    constexpr uint32_t kTransparent = 0x100;
    const std::vector<uint32_t> source = randomPremultiplied(17);
    const std::vector<uint32_t> destination = randomPremultiplied(29);
    const std::vector<uint32_t> alphas = randomPremultiplied(41);
    // Four tables of 256 entries in one run. The script call gets them as four arrays, the
    // reference as a single block after the destination.
    std::vector<uint32_t> tables(1024);
    uint32_t state = 9;
    for (uint32_t& word : tables) {
        state = state * 22695477 + 1;
        // The whole state is kept, so entries have bits in all four bytes and not just in the
        // channel whose table they belong to.
        word = state;
    }
    struct Case {
        const char* name;
        std::vector<Atom> extra;
        uint32_t operation;
        std::vector<uint32_t> parameters;
        // Words appended after the destination: the four tables for paletteMap, the alpha bitmap's
        // words for copyPixels, empty for the others.
        std::vector<uint32_t> more;
    };
    // One alpha bitmap serves both copyPixels cases, as it is only read; its stored words go to
    // the reference unchanged.
    const Atom alphaBitmap = bitmapData(kSide, kSide, true);
    setWords(alphaBitmap, alphas);
    const Case cases[] = {
        {"merge", {uintValue(10), uintValue(128), uintValue(256), uintValue(50)}, 0, {10, 128, 256, 50}, {}},
        {"merge", {uintValue(256), uintValue(0), uintValue(300), uintValue(200)}, 0, {256, 0, 300, 200}, {}},
        {"copyChannel", {uintValue(8), uintValue(1)}, 1, {8, 1}, {}},
        {"copyChannel", {uintValue(1), uintValue(8)}, 1, {1, 8}, {}},
        {"copyChannel", {uintValue(4), uintValue(2)}, 1, {4, 2}, {}},
        {"paletteMap",
         {numbersArray(&tables[0], 256), numbersArray(&tables[256], 256), numbersArray(&tables[512], 256),
          numbersArray(&tables[768], 256)},
         2,
         {},
         tables},
        {"copyPixels", {alphaBitmap, point(0, 0), razuvez::falseAtom}, 5, {0}, alphas},
        {"copyPixels", {alphaBitmap, point(0, 0), razuvez::trueAtom}, 5, {1}, alphas},
    };
    for (const Case& c : cases) {
        // The first parameter tells cases of the same method apart, such as merge 10 from merge
        // 256.
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.parameters.empty() ? 0 : c.parameters[0]));
        const Atom from = bitmapData(kSide, kSide, true);
        const Atom to = bitmapData(kSide, kSide, true);
        setWords(from, source);
        setWords(to, destination);
        std::vector<Atom> arguments = {from, rect(0, 0, kSide, kSide), point(0, 0)};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        Atom argv[kMaxArguments + 1] = {to};
        std::copy(arguments.begin(), arguments.end(), argv + 1);
        razuvez::atomObject(get(to, c.name))->call(int32_t(arguments.size()), argv);
        const std::vector<uint32_t> expected =
            reference(c.operation | kTransparent, c.parameters, source, destination, c.more);
        const std::vector<uint32_t> got = wordsOf(to);
        // Counts the differing words and keeps the index of the first, which gives a short message
        // instead of two lists of 529 words. Index 50, for instance, is reported as 4,2, since 50
        // = 2 * 23 + 4.
        size_t differing = 0, first = got.size();
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i] != expected[i] && differing++ == 0)
                first = i;
        EXPECT_EQ(differing, 0u) << "first at " << first % kSide << "," << first / kSide << ": "
                                 << std::hex << (first < got.size() ? got[first] : 0) << " for "
                                 << (first < got.size() ? expected[first] : 0) << " (source "
                                 << (first < got.size() ? source[first] : 0) << ", destination "
                                 << (first < got.size() ? destination[first] : 0) << ")";
    }
}

// Runs the six comparison operators with varied masks and both settings of copySource, checking
// the image and the returned count, then paletteMap over opaque bitmaps.
TEST_F(BitmapDataOperationsApiTest, ThresholdAndPaletteMapMatchTheirNumpyReferences)
{
    const std::vector<uint32_t> source = randomOpaque(3);
    const std::vector<uint32_t> destination = randomOpaque(4);
    struct Case {
        const char* operation;
        uint32_t code;
        uint32_t mask;
        bool copySource;
    };
    // The code is the operator's number in the reference's request. Mask 0x00ff0000 lets just the
    // red byte take part and 0x000000f0 the upper half of blue, while the equality case with the
    // full mask passes on the planted 0xff808080 words.
    for (const Case& c : {Case{"<", 0, 0xffffffff, false}, Case{">=", 5, 0x00ff0000, true},
                          Case{"==", 2, 0xffffffff, false}, Case{"!=", 3, 0x000000f0, true},
                          Case{">", 1, 0xff00ff00, false}, Case{"<=", 4, 0xffffffff, true}}) {
        SCOPED_TRACE(c.operation);
        const Atom from = bitmapData(kSide, kSide, false);
        const Atom to = bitmapData(kSide, kSide, false);
        setWords(from, source);
        setWords(to, destination);
        const Atom passed = callWith(to, "threshold",
                                     {from, rect(0, 0, kSide, kSide), point(0, 0), string(c.operation),
                                      uintValue(0xff808080), uintValue(0xff123456), uintValue(c.mask),
                                      razuvez::booleanAtom(c.copySource)});
        // Parameters in the order code, threshold, colour, mask, copySource, the bool going over
        // as 0 or 1.
        const std::vector<uint32_t> expected =
            reference(3, {c.code, 0xff808080, 0xff123456, c.mask, c.copySource}, source, destination);
        EXPECT_EQ(wordsOf(to), expected);
        // The number of passing pixels is worked out from the reference's image by counting the
        // replacement colour. With copySource a failing pixel shows its source, so a source pixel
        // that already had that colour is left out of the count.
        size_t count = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            count += expected[i] == 0xff123456 && (source[i] != 0xff123456 || !c.copySource) ? 1 : 0;
        EXPECT_EQ(core->convertToUint32(passed), count);
    }

    std::vector<uint32_t> tables(1024);
    uint32_t state = 5;
    for (uint32_t& word : tables) {
        state = state * 22695477 + 1;
        word = state;
    }
    const Atom from = bitmapData(kSide, kSide, false);
    const Atom to = bitmapData(kSide, kSide, false);
    setWords(from, source);
    setWords(to, destination);
    callWith(to, "paletteMap",
             {from, rect(0, 0, kSide, kSide), point(0, 0), numbersArray(&tables[0], 256),
              numbersArray(&tables[256], 256), numbersArray(&tables[512], 256), numbersArray(&tables[768], 256)});
    EXPECT_EQ(wordsOf(to), reference(2, {}, source, destination, tables));
}

// Covers the three kinds of answer compare gives: an image, a negative code for differing sizes,
// and 0 for equal bitmaps.
TEST_F(BitmapDataOperationsApiTest, CompareGivesTheDifferenceImageOrItsCode)
{
    const std::vector<uint32_t> mine = randomOpaque(11);
    std::vector<uint32_t> other = mine;
    // Changes red, green and blue but not alpha in every seventh word. At index 10, a planted
    // word, mine is 0xff808080 and other 0xffb1c1d1, so the red difference is 0x80 - 0xb1 = 0xcf
    // modulo 256.
    for (size_t i = 3; i < other.size(); i += 7)
        other[i] ^= 0x00314151;
    const Atom a = bitmapData(kSide, kSide, false);
    const Atom b = bitmapData(kSide, kSide, false);
    setWords(a, mine);
    setWords(b, other);
    const Atom difference = callWith(a, "compare", {b});
    // Fatal, because wordsOf casts without a check and compare may also return a number.
    ASSERT_EQ(text(difference), "[object BitmapData]");
    // The argument of compare goes in the source place and the receiver in the destination place.
    // The order matters, since the difference is the receiver minus the argument.
    EXPECT_EQ(wordsOf(difference), reference(4, {}, other, mine));

    // A differing width gives -3 and a differing height -4, in both cases without an image.
    EXPECT_EQ(text(callWith(a, "compare", {bitmapData(kSide + 1, kSide, false)})), "-3");
    EXPECT_EQ(text(callWith(a, "compare", {bitmapData(kSide, kSide - 1, false)})), "-4");
    EXPECT_EQ(text(callWith(a, "compare", {callWith(a, "clone", {})})), "0");

    const Atom one = bitmapData(1, 1, true);
    const Atom two = bitmapData(1, 1, true);
    setPixel32(one, 0, 0, 0xff0a141e);
    setPixel32(two, 0, 0, 0xff14141e);
    EXPECT_EQ(pixel32(callWith(one, "compare", {two}), 0, 0), 0xfff60000u) << "10 - 20 is 246 mod 256";
    // Same colour with alpha 128 instead of 255: the alpha of the result is 255 - 128 = 127, or
    // 0x7f. Just the top byte is checked here.
    setPixel32(two, 0, 0, 0x800a141e);
    EXPECT_EQ(pixel32(callWith(one, "compare", {two}), 0, 0) >> 24, 0x7fu) << "only alpha differs";
    EXPECT_THAT(outcomeOf(one, "compare", {razuvez::nullObjectAtom}), HasSubstr("Parameter otherBitmapData must be non-null."));
}

// A copy of a bitmap onto itself reads as if from an untouched copy,
// wherever the destination lies.
TEST_F(BitmapDataOperationsApiTest, CopyPixelsOntoItselfOverlappingEveryWay)
{
    const std::vector<uint32_t> start = randomOpaque(21);
    // The offsets are all smaller than the 10 by 9 area, so source and destination overlap each
    // time. A copy in one fixed direction would, for some of them, overwrite pixels it has yet to
    // read.
    for (const auto& [dx, dy] : {std::pair{3, 0}, {-3, 0}, {0, 2}, {0, -2}, {2, 2}, {-2, 3}, {4, -1}, {0, 0}}) {
        SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
        const Atom bitmap = bitmapData(kSide, kSide, false);
        const Atom untouched = bitmapData(kSide, kSide, false);
        setWords(bitmap, start);
        setWords(untouched, start);
        // Placed so that no offset leaves the bitmap: the destinations lie within columns 2 to 18
        // and rows 4 to 17, so clipping plays no part in the comparison.
        const Atom area = rect(5, 6, 10, 9);
        callWith(bitmap, "copyPixels", {bitmap, area, point(5 + dx, 6 + dy)});
        // The expected image comes from the same method reading a separate bitmap, where no
        // overlap is possible.
        const Atom expected = bitmapData(kSide, kSide, false);
        setWords(expected, start);
        callWith(expected, "copyPixels", {untouched, area, point(5 + dx, 6 + dy)});
        EXPECT_EQ(wordsOf(bitmap), wordsOf(expected));
    }
}

// The mask scales each source pixel by its alpha; mergeAlpha blends over
// the destination where replacing takes the source's alpha.
TEST_F(BitmapDataOperationsApiTest, CopyPixelsThroughAnAlphaBitmap)
{
    // Opaque red goes over opaque blue through mask alphas 0, 255, 128 and 0 from left to right.
    const Atom source = bitmapData(4, 1, true, 0xffff0000);
    const Atom mask = bitmapData(4, 1, true, 0x00000000);
    setPixel32(mask, 1, 0, 0xff000000);
    setPixel32(mask, 2, 0, 0x80000000);
    for (const bool merge : {false, true}) {
        SCOPED_TRACE(merge);
        const Atom destination = bitmapData(4, 1, true, 0xff0000ff);
        callWith(destination, "copyPixels",
                 {source, rect(0, 0, 4, 1), point(0, 0), mask, point(0, 0), razuvez::booleanAtom(merge)});
        EXPECT_EQ(pixel32(destination, 0, 0), merge ? 0xff0000ffu : 0u) << "a clear mask pixel copies nothing";
        EXPECT_EQ(pixel32(destination, 1, 0), 0xffff0000u);
        const uint32_t half = pixel32(destination, 2, 0);
        // Replacing leaves the scaled source alpha, about 128. Blending adds the part of the
        // opaque destination that shows through, 128 + 127 = 255. The tolerance of 1 allows for
        // rounding.
        EXPECT_NEAR(double(half >> 24), merge ? 255 : 128, 1) << "half of the mask's alpha";
        EXPECT_EQ(pixel32(destination, 3, 0), merge ? 0xff0000ffu : 0u);
    }
    const Atom opaqueMask = bitmapData(4, 1, false, 0xff000000);
    const Atom destination = bitmapData(4, 1, true, 0);
    callWith(destination, "copyPixels", {source, rect(0, 0, 4, 1), point(0, 0), opaqueMask});
    EXPECT_EQ(pixel32(destination, 0, 0), 0xffff0000u) << "an opaque alpha bitmap is ignored";
}

// Several cases hold more than one bad argument, and the message then shows which check came
// first. Reordering the checks in a method changes the error a script sees and fails here.
TEST_F(BitmapDataOperationsApiTest, ArgumentsAreCheckedInOrder)
{
    const Atom bitmap = bitmapData(4, 4);
    const Atom other = bitmapData(4, 4);
    const Atom disposed = bitmapData(4, 4);
    callWith(disposed, "dispose", {});
    struct Case {
        const char* method;
        std::vector<Atom> arguments;
        const char* raises;
    };
    const Atom none = razuvez::nullObjectAtom;
    // In the first pixelDissolve case the three leading nulls are passed over and the negative
    // numPixels is reported; generateFilterRect with two nulls names sourceRect. The 1508 cases
    // use coordinates that fit an int32 themselves but no longer do once the bitmap's side of 4 is
    // added: 2147483646 + 4 is past 2147483647.
    const Case cases[] = {
        {"threshold", {other, rect(0, 0, 4, 4), point(0, 0), string("="), uintValue(0)},
         "Error #2005: Parameter 0 is of the incorrect type. Should be type Operation."},
        {"threshold", {other, rect(0, 0, 4, 4), point(0, 0), razuvez::nullStringAtom, uintValue(0)},
         "Parameter operationStr must be non-null."},
        {"pixelDissolve", {none, none, none, razuvez::intAtom(0), razuvez::intAtom(-1)},
         "Error #2027: Parameter numPixels must be a non-negative number; got -1."},
        {"pixelDissolve", {none, rect(0, 0, 1, 1), point(0, 0)}, "Parameter sourceBitmapData must be non-null."},
        {"copyPixels", {other, none, point(0, 0)}, "Parameter sourceRect must be non-null."},
        {"merge", {other, rect(0, 0, 1, 1), none, uintValue(1), uintValue(1), uintValue(1), uintValue(1)},
         "Parameter destPoint must be non-null."},
        {"copyChannel", {disposed, rect(0, 0, 1, 1), point(0, 0), uintValue(1), uintValue(1)}, "Error #2015"},
        {"applyFilter", {other, rect(0, 0, 4, 4), point(0, 0), none}, "Parameter filterObject must be non-null."},
        {"generateFilterRect", {none, none}, "Parameter sourceRect must be non-null."},
        {"hitTest", {none, uintValue(0), point(0, 0)}, "Parameter firstPoint must be non-null."},
        {"hitTest", {point(0, 0), uintValue(0), string("x")},
         "Error #2005: Parameter 0 is of the incorrect type. Should be type BitmapData."},
        {"hitTest", {point(0, 0), uintValue(0), other}, "Parameter secondBitmapDataPoint must be non-null."},
        {"hitTest", {point(2147483646, 0), uintValue(0), point(0, 0)},
         "Error #1508: The value specified for argument firstPoint is invalid."},
        {"hitTest", {point(0, 0), uintValue(0), other, point(0, 2147483645)},
         "Error #1508: The value specified for argument secondBitmapDataPoint is invalid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.raises);
        Atom argv[kMaxArguments + 1] = {bitmap};
        std::copy(c.arguments.begin(), c.arguments.end(), argv + 1);
        // The method lookup is inside the lambda too, so an error raised there would also end up
        // in the text that is searched.
        const std::string raised = outcome(
            [&] { return razuvez::atomObject(get(bitmap, c.method))->call(int32_t(c.arguments.size()), argv); });
        EXPECT_THAT(raised, HasSubstr(c.raises));
    }
}

// With its corner at 20,30 the 10 by 5 bitmap has pixels in columns 20 to 29 and rows 30 to 34.
// The cases sit on and just past these limits, since opaque bitmaps, transparent bitmaps and
// rectangles treat the far edge differently.
TEST_F(BitmapDataOperationsApiTest, HitTestsIncludeTheFarEdges)
{
    const Atom opaque = bitmapData(10, 5, false, 0xff000000);
    const Atom clear = bitmapData(10, 5, true, 0x00000000);
    // The single opaque pixel of the clear bitmap, which lies at 29,30 once the corner is at
    // 20,30.
    setPixel32(clear, 9, 0, 0xff000000);
    const Atom x0y0 = point(20, 30);
    struct Case {
        const char* name;
        Atom bitmap;
        Atom second;
        Atom secondPoint;
        bool hits;
    };
    // An opaque bitmap is hit at x = 30, one past its last column, but not at 31; a transparent
    // one has no pixel to look at there and misses. A rectangle must share area, so 29,34 hits and
    // 30,30 misses. The 2 by 2 bitmaps at 28,29 and 29,29 both cover 29,30, the opaque pixel.
    const Case cases[] = {
        {"opaque at x0 + width", opaque, point(30, 30), razuvez::nullObjectAtom, true},
        {"transparent at x0 + width", clear, point(30, 30), razuvez::nullObjectAtom, false},
        {"transparent on its opaque pixel", clear, point(29, 30), razuvez::nullObjectAtom, true},
        {"opaque past the edge", opaque, point(31, 30), razuvez::nullObjectAtom, false},
        {"rectangle overlapping", opaque, rect(29, 34, 5, 5), razuvez::nullObjectAtom, true},
        {"rectangle touching an edge", opaque, rect(30, 30, 5, 5), razuvez::nullObjectAtom, false},
        {"rectangle over the clear part", clear, rect(20, 30, 9, 5), razuvez::nullObjectAtom, false},
        {"opaque bitmaps touching", opaque, bitmapData(3, 3, false), point(30, 35), true},
        {"opaque bitmaps apart", opaque, bitmapData(3, 3, false), point(31, 30), false},
        {"transparent over an opaque bitmap", clear, bitmapData(2, 2, false), point(28, 29), true},
        {"transparent bitmaps whose pixels meet", clear, bitmapData(2, 2, true, 0xff000000), point(29, 29), true},
        {"transparent bitmaps over clear pixels", clear, bitmapData(2, 2, true, 0xff000000), point(20, 30), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Alpha threshold 1 on both sides makes any pixel that is not fully clear count. The null
        // second point is accepted for points and rectangles; it is required once the second
        // object is a bitmap.
        EXPECT_EQ(text(callWith(c.bitmap, "hitTest", {x0y0, uintValue(1), c.second, c.secondPoint, uintValue(1)})),
                  c.hits ? "true" : "false");
    }
}

TEST_F(BitmapDataOperationsApiTest, HistogramAndColourBoundsCountTheStraightPixels)
{
    // Twelve pixels, of which three are set below, leaving nine clear ones.
    const Atom bitmap = bitmapData(4, 3, true, 0x00000000);
    setPixel32(bitmap, 1, 1, 0xff102030);
    setPixel32(bitmap, 2, 1, 0xff102030);
    setPixel32(bitmap, 3, 2, 0x80ff0000);
    // Four arrays of 256 counts in the order red, green, blue, alpha. The keys below are decimal,
    // so 0x10, 0x20 and 0x30 are read at 16, 32 and 48.
    const Atom counts = callWith(bitmap, "histogram", {});
    EXPECT_EQ(text(get(counts, "length")), "4");
    EXPECT_EQ(text(get(get(counts, "0"), "16")), "2") << "red 0x10 twice";
    EXPECT_EQ(text(get(get(counts, "1"), "32")), "2");
    EXPECT_EQ(text(get(get(counts, "2"), "48")), "2");
    EXPECT_EQ(text(get(get(counts, "3"), "0")), "9") << "nine clear pixels";
    EXPECT_EQ(text(get(get(counts, "3"), "255")), "2");
    EXPECT_EQ(text(get(get(counts, "0"), "length")), "256");
    // The upper left 2 by 2 pixels include just one that was set, at 1,1, so three have alpha 0.
    const Atom part = callWith(bitmap, "histogram", {rect(0, 0, 2, 2)});
    EXPECT_EQ(text(get(get(part, "3"), "0")), "3");

    // Mask and colour together ask for alpha 255, which holds at 1,1 and 2,1: two wide and one
    // high.
    EXPECT_EQ(text(callWith(bitmap, "getColorBoundsRect", {uintValue(0xff000000), uintValue(0xff000000)})),
              "(x=1, y=1, w=2, h=1)");
    // With false the bounds enclose the pixels that do not match, here those whose alpha is not 0.
    // The half-transparent one at 3,2 now counts and stretches the area to 3 by 2.
    EXPECT_EQ(text(callWith(bitmap, "getColorBoundsRect",
                            {uintValue(0xff000000), uintValue(0x00000000), razuvez::falseAtom})),
              "(x=1, y=1, w=3, h=2)");
}

// The filter writes its whole output, the source rectangle grown by its
// reach, with the source's pixels at destPoint, and that same area is the
// one reported; nothing outside it changes.
TEST_F(BitmapDataOperationsApiTest, ApplyFilterReportsTheAreaItWrites)
{
    const Atom source = bitmapData(20, 20, true, 0x00000000);
    callWith(source, "fillRect", {rect(8, 8, 4, 4), uintValue(0xffffffff)});
    const Atom blur = construct(classes::zephyl_filters_BlurFilter, {number(4), number(4), razuvez::intAtom(1)});
    // A blur of 4 in one pass reaches 2 pixels on each side, so 8 becomes 6 and the width 4
    // becomes 4 + 2 * 2 = 8.
    const std::string grown = text(callWith(source, "generateFilterRect", {rect(8, 8, 4, 4), blur}));
    EXPECT_EQ(grown, "(x=6, y=6, w=8, h=8)");

    const Atom destination = bitmapData(40, 40, true, 0x00000000);
    // Forgets changes recorded so far, so that the area read below comes from applyFilter alone.
    coreOf(destination).clearChangedPixels();
    callWith(destination, "applyFilter", {source, rect(8, 8, 4, 4), point(20, 20), blur});
    // The source corner 8,8 lands on 20,20 and the reach of 2 is added outside it, so the area
    // starts at 18. The maximum is exclusive: 18 + 8 = 26.
    const SRECT changed = coreOf(destination).changedPixels();
    EXPECT_EQ(changed.xmin, 18);
    EXPECT_EQ(changed.ymin, 18);
    EXPECT_EQ(changed.xmax, 26);
    EXPECT_EQ(changed.ymax, 26);
    // Stops at the first stray pixel, as up to 1536 of the 1600 pixels could otherwise report a
    // failure each.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const bool inside = x >= changed.xmin && x < changed.xmax && y >= changed.ymin && y < changed.ymax;
            if (!inside)
                ASSERT_EQ(pixel32(destination, x, y), 0u) << x << "," << y;
        }
    // Without this an area reported too large would still pass, since the loop above looks only
    // outside it. Column 18 is the first one the blur reaches.
    EXPECT_NE(pixel32(destination, 18, 22), 0u) << "the blur reaches the reported edge";
    EXPECT_GT(pixel32(destination, 22, 22) >> 24, pixel32(destination, 18, 22) >> 24) << "densest at the middle";

    // A ShaderFilter constructed without arguments has no shader to run, and applying it must
    // raise an error.
    const Atom shader = construct(classes::zephyl_filters_ShaderFilter);
    EXPECT_THAT(outcomeOf(destination, "applyFilter", {source, rect(0, 0, 4, 4), point(0, 0), shader}),
                HasSubstr("Error #2171"));
}

} // namespace
} // namespace coreplayer::api
