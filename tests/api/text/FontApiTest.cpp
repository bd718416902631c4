// Script's Font and TextRenderer, called as a movie's code: the movie's
// embedded fonts and the registered ones, device families on request, the
// glyphs a font has (FreeType judging a font file's character map), and the
// rendering settings and anti-aliasing tables script sets on movies.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "platform/ios/text/DeviceFonts.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/text/field/RichEditField.h"
#include "player/text/glyph/TextRendererOptions.h"
#include "tests/api/BlockMovieFixture.h"
#include "tests/api/MessageTexts.h"
#include "vm/abc/PoolObject.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// The movie's two font files and the FreeType check in freeSansHas read this same file, so both
// sides judge one character map. The path is absolute, so the font must be installed there on the
// machine that runs the tests.
constexpr const char* kFreeSans = "/usr/share/fonts/opentype/freefont/FreeSans.otf";

// The test classes as atoms, indexed by FontClass. It is a global because the script function that
// fills it receives only the global object and its environment, not the fixture.
std::vector<Atom> g_fontTestClasses;

// Native body of the movie's script: it defines the classes declared in kFontTestClasses and keeps
// them for the tests.
Atom fontTestClassesScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    // Without this a second run would append behind the atoms of the run before, and FontClass
    // would index the old classes.
    g_fontTestClasses.clear();
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        g_fontTestClasses.push_back(defineClass(frame, global->toAtom(), uint32_t(i)));
    return razuvez::undefinedAtom;
}

// Each class stands for one case: Plain, Sans and Unnamed are fonts bound to font symbols, Unbound
// is a font without a symbol, and NotAFont has a font symbol but does not extend Font.
constexpr const char* kFontTestClasses = R"(
    script movie {
        import zephyl.text.Font;
        package {
            public class Plain extends Font { public function Plain(); }
            public class Sans extends Font { public function Sans(); }
            public class Unnamed extends Font { public function Unnamed(); }
            public class Unbound extends Font { public function Unbound(); }
            public class NotAFont { public function NotAFont(); }
        }
    })";
// Must follow the order of the classes in kFontTestClasses, because the values index
// g_fontTestClasses: kSans is 1 and Sans is the second class declared.
enum FontClass { kPlain, kSans, kUnnamed, kUnbound, kNotAFont };

// "Plain" (H and i, half and a quarter em wide), two fonts "arial" and "Arial", FreeSans as a font file
// and a font file without a name.
const std::string kFontDefinitions = std::string("font 1 version 2 name \"Plain\" language 3 layout\n  glyph 72 advance 512\n  glyph 105 advance 256\nend\n"
                                                 "font 2 version 3 name \"arial\" bold layout\n  glyph 65\nend\n"
                                                 "font 3 version 2 name \"Arial\" layout\n  glyph 66\nend\n"
                                                 "font 6 version 2 name \"Other\" layout\n  glyph 67\nend\n"
                                                 "font4 4 name \"Free Sans\" file \"")
                                     + kFreeSans + "\"\nfont4 5 name \"\" file \"" + kFreeSans
                                     + "\"\nsymbol 1 \"Plain\"\nsymbol 4 \"Sans\"\nsymbol 5 \"Unnamed\"\n"
                                       "symbol 6 \"NotAFont\"\n"
                                       "edit_text 7 bounds 0 2000 0 400 font_class \"Plain\" height 300 outlines\n"
                                       "edit_text 8 bounds 0 2000 0 400 font_class \"Missing\" height 200 outlines\n";
// Fields naming their fonts by class.
const char* const kFieldPlacements = "place 7 depth 1\nplace 8 depth 2\n";

// Loads one movie with its fonts, fields and script classes before each test. Tests go through
// asMovie to call script as that movie, then compare the text of the answer or look at the native
// movie, display list and fields directly.
class FontApiTest : public BlockMovieFixture {
protected:
    const test::DeclaredBlock& movieBlock() const override { return block; }

    void SetUp() override
    {
        BlockMovieFixture::SetUp();
        vyr::installDeviceFonts();
        // An ASSERT that fails inside loadMovie only leaves that helper. The macro makes SetUp
        // stop as well, so the lines below do not go on with a movie that failed to load.
        ASSERT_NO_FATAL_FAILURE(loadMovie(kFontDefinitions, kFieldPlacements));
        list->setRootMovie(movie);
        player->setMainDisplayList(list);
        texts.emplace(core);
    }

    void TearDown() override
    {
        // The texts were built on the core, so they go before the base fixture tears down; the
        // optional is there to allow this order.
        texts.reset();
        BlockMovieFixture::TearDown();
    }

    // The body's answer as text, or its error's, run as the movie's code.
    std::string asMovie(const std::function<Atom()>& body)
    {
        Atom answer = razuvez::undefinedAtom;
        const RaisedError error = raised([&] {
            // Makes the movie's code context the current one while the body runs. Calls that act
            // on the caller's movie, such as setting an anti-aliasing table, need it to find this
            // movie. The scope ends with the lambda, before the answer is turned into text.
            CodeContextScope scope(core, env()->codeContext());
            answer = body();
        });
        // An error's text takes the place of the answer, so a test that expects "undefined" also
        // shows that nothing was raised.
        return error.raised ? error.text : text(answer);
    }

    Atom fontClass() { return toplevel->apiClass(classes::zephyl_text_Font)->toAtom(); }
    Atom rendererClass() { return toplevel->apiClass(classes::zephyl_text_TextRenderer)->toAtom(); }
    Atom str(const char* value) { return core->internLatin1(value)->toAtom(); }
    Atom make(Atom classAtom)
    {
        // Slot 0 holds the class itself as receiver and is not counted, so construct gets 0
        // although argv has one entry.
        Atom argv[1] = {classAtom};
        return hold(razuvez::atomObject(razuvez::atomObject(classAtom)->construct(0, argv)))->toAtom();
    }
    Atom makeSettings(double size, double inside, double outside)
    {
        Atom settingsClass = toplevel->apiClass(classes::zephyl_text_CSMSettings)->toAtom();
        Atom argv[4] = {settingsClass, core->atomFromDouble(size), core->atomFromDouble(inside),
                        core->atomFromDouble(outside)};
        // Three arguments in four slots, the first being the receiver: size, inside cutoff,
        // outside cutoff.
        return hold(razuvez::atomObject(razuvez::atomObject(settingsClass)->construct(3, argv)))->toAtom();
    }
    Atom array(std::initializer_list<Atom> values)
    {
        // An empty list gives an empty array, which the anti-aliasing table treats differently
        // from null.
        razuvez::ArrayObject* made = razuvez::ArrayClass::of(toplevel)->newArray(0);
        for (Atom value : values)
            made->push(&value, 1);
        return hold(made)->toAtom();
    }

    // Each font as name/style/type, in the order enumerateFonts gives them.
    std::vector<std::string> enumerated(bool deviceFonts)
    {
        Atom fonts = razuvez::undefinedAtom;
        EXPECT_EQ(asMovie([&] { return fonts = call(fontClass(), "enumerateFonts", {razuvez::booleanAtom(deviceFonts)}); }),
                  asMovie([&] { return fonts; }));
        std::vector<std::string> rows;
        // The script array, which hides the fixture's display list of the same name in this
        // function. A null object gives no rows.
        razuvez::VmObject* list = razuvez::atomObject(fonts);
        for (uint32_t i = 0; list && i < list->getLengthProperty(); ++i) {
            Atom font = list->getByIndex(i);
            // A row reads like "Plain/regular/embedded", so tests can match a style or type by its
            // slash.
            rows.push_back(text(get(font, "fontName")) + "/" + text(get(font, "fontStyle")) + "/"
                           + text(get(font, "fontType")));
        }
        return rows;
    }

    std::string registerFont(Atom font)
    {
        // A registration that works returns nothing and so reads "undefined"; a refused one gives
        // the error's text.
        return asMovie([&] { return call(fontClass(), "registerFont", {font}); });
    }

    // Takes atoms and passes them on unchanged, so a test can give null for any argument.
    std::string setTable(Atom name, Atom style, Atom color, Atom table)
    {
        return asMovie([&] { return call(rendererClass(), "setAdvancedAntiAliasingTable", {name, style, color, table}); });
    }

    // Looks at the movie's native table instead of asking script. Null means either that the movie
    // has no renderer options yet or that its table has no record for this name and style.
    const CSMFontRecord* movieRecord(const char* name, int32_t style)
    {
        auto* options = static_cast<TextRendererOptions*>(movie->textOptions().get());
        return options ? options->table().find(name, style) : nullptr;
    }

    // Text and function belong together: the function defines by index the classes that the text
    // declares.
    test::DeclaredBlock block{kFontTestClasses, &fontTestClassesScript};
    std::optional<MessageTexts> texts;
};

std::string lowered(std::string text)
{
    // std::tolower is undefined for a negative char, hence the unsigned char parameter.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

TEST_F(FontApiTest, EnumerationListsTheMoviesFontsThenTheRegisteredOnesSortedIgnoringCase)
{
    std::vector<std::string> fonts = enumerated(false);
    // The order ignores case, so the rows are compared in lower case; this also turns
    // "embeddedCFF" into "embeddedcff" in the expected list.
    std::transform(fonts.begin(), fonts.end(), fonts.begin(), lowered);
    // The size must be known before the sort below steps two rows in from the start.
    ASSERT_EQ(fonts.size(), 6u);
    // The two arials sort together, either way round.
    std::sort(fonts.begin(), fonts.begin() + 2);
    EXPECT_EQ(fonts, std::vector<std::string>({"arial/bold/embedded", "arial/regular/embedded",
                                               "builtin-notdef/regular/embeddedcff", "free sans/regular/embeddedcff",
                                               "other/regular/embedded", "plain/regular/embedded"}));

    // Registering Plain a second time succeeds but adds no row: Plain counts two, not three, and
    // the total is the movie's 6 fonts plus 2 registered.
    ASSERT_EQ(registerFont(g_fontTestClasses[kPlain]), "undefined");
    ASSERT_EQ(registerFont(g_fontTestClasses[kPlain]), "undefined");
    ASSERT_EQ(registerFont(g_fontTestClasses[kSans]), "undefined");
    const std::vector<std::string> registered = enumerated(false);
    EXPECT_EQ(std::count(registered.begin(), registered.end(), "Plain/regular/embedded"), 2)
        << "once from the movie, once registered";
    EXPECT_EQ(std::count(registered.begin(), registered.end(), "Free Sans/regular/embeddedCFF"), 2);
    EXPECT_EQ(registered.size(), 8u);
}

TEST_F(FontApiTest, DeviceFamiliesAreListedOnRequestUnlessTheAdministratorForbids)
{
    const std::vector<std::string> embedded = enumerated(false);
    std::vector<std::string> all = enumerated(true);
    // Needs at least one device family; without one the checks below would pass on an empty list.
    ASSERT_GT(all.size(), embedded.size());
    std::vector<std::string> device;
    std::copy_if(all.begin(), all.end(), std::back_inserter(device),
                 [](const std::string& row) { return row.find("/device") != std::string::npos; });
    // Asking for device fonts only adds rows: what is not a device row must number the same as the
    // embedded list.
    EXPECT_EQ(device.size(), all.size() - embedded.size());
    for (const std::string& row : device)
        EXPECT_NE(row.find("/regular/device"), std::string::npos) << row;

    globals->settings.disableDeviceFontEnumeration = true;
    // The player may exempt a security context from the setting, so the test asks the player and
    // expects the full list if exempt, the embedded one if not.
    const bool exempt = !player->globals()->isDeviceFontEnumerationDisabled(env()->codeContext()->securityContext());
    EXPECT_EQ(enumerated(true).size(), exempt ? all.size() : embedded.size());
}

TEST_F(FontApiTest, RegisteringAClassNeedsAFontSymbolAndFontInstances)
{
    struct Case {
        const char* label;
        Atom font;
        const char* error;
    };
    // Unbound is a Font but has no symbol, so its value is refused. NotAFont has a symbol, yet its
    // instances are not fonts, so the coercion fails.
    const Case cases[] = {
        {"null", razuvez::nullObjectAtom, "TypeError: Error #2007: Parameter font must be non-null."},
        {"no symbol", g_fontTestClasses[kUnbound],
         "ArgumentError: Error #1508: The value specified for argument font is invalid."},
        {"not a Font", g_fontTestClasses[kNotAFont], "TypeError: Error #1034: Type Coercion failed"},
    };
    // rfind with position 0 tests for a prefix, which leaves room for the types named after
    // "failed" in the coercion error.
    for (const Case& c : cases)
        EXPECT_EQ(registerFont(c.font).rfind(c.error, 0), 0u) << c.label << ": " << registerFont(c.font);
}

// A movie of the same script environment that defines no font: its
// outline field measures "Hi" in "Plain" only once script registered the
// class, and asks for it in another style only with fallback.
TEST_F(FontApiTest, AnotherMoviesFieldMeasuresInAFontScriptRegistered)
{
    // Built in memory with a single empty frame, so a font found through this movie must come from
    // elsewhere.
    const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
        swfbuild::MovieDescription::build("other.swfd", "movie version 10\nframe\n", ".").movie);
    ScriptPlayer* other = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
    // The tag host is set before the bytes arrive, so it is in place when the movie's tags are
    // read.
    other->setTagHost(host.get());
    other->receiveBytes(bytes.data(), static_cast<int32_t>(bytes.size()), true);
    other->setRunsScript3(true);
    // The registered classes belong to this toplevel, so the rest of the test means something only
    // if both movies share it.
    ASSERT_EQ(core->movieScriptEnv(&other->scriptSide())->toplevel(), env()->toplevel());

    ECharFormat format;
    // The size is the negated height, as with the fields in AFieldsRecordNamesItsFontByClass,
    // where a height of 300 reads -300.
    format.set("Plain", -240, 0, 0xff000000, 10);
    // Makes a new field for each measurement, so no width or font found before the registration
    // can linger in it.
    auto widthOfHi = [&] {
        RichEditField field(other, format);
        // Outlines make the field use embedded fonts, the kind that registration provides.
        field.setFlags(field.flags() | RichEditField::kUseOutlines);
        // Cells refer to their format by index, so the format must be interned in this field
        // before the cells are made.
        const uint16_t formatIndex = uint16_t(field.internCharFormat(format));
        const EChar cells[] = {{u'H', formatIndex, 0}, {u'i', formatIndex, 0}};
        field.line(0).insertChars(0, cells, 2, false);
        return field.textWidth();
    };
    // Character 1 of the first movie is the font "Plain". Comparing pointers shows that the other
    // movie gets this very font and not a copy.
    const SCharacter* plain = movie->findCharacter(1);
    EXPECT_EQ(widthOfHi(), 0) << "nothing registered yet";
    EXPECT_EQ(other->findFont("Plain", 0, false), nullptr);
    ASSERT_EQ(registerFont(g_fontTestClasses[kPlain]), "undefined");
    // At height 240 the H is half an em wide, 512/1024 * 240 = 120, and the i a quarter, 60.
    EXPECT_EQ(widthOfHi(), 120 + 60);
    EXPECT_EQ(other->findFont("Plain", 0, false), plain);
    // The last argument allows fallback. Only a regular Plain is registered, so bold finds nothing
    // without it.
    EXPECT_EQ(other->findFont("Plain", ScriptPlayer::kFontBold, false), nullptr);
    EXPECT_EQ(other->findFont("Plain", ScriptPlayer::kFontBold, true), plain) << "bold falls back to regular";
    ASSERT_EQ(registerFont(g_fontTestClasses[kSans]), "undefined");
    EXPECT_EQ(other->findFont("Free Sans", 0, true), nullptr) << "a DefineFont4 font is no field's";
    // Plain stays registered and was found a moment ago, so the flag is checked at lookup, not at
    // registration.
    other->setRunsScript3(false);
    EXPECT_EQ(other->findFont("Plain", 0, false), nullptr) << "only script 3 movies see registered fonts";
}

// A record naming its font by class takes the class's font for its default
// format and its break mode; a name that gives no class leaves the field's
// font unset and breaks as Latin, the error dropped.
TEST_F(FontApiTest, AFieldsRecordNamesItsFontByClass)
{
    std::vector<SObject*> nodes;
    // Collects the children in sibling order, so nodes[0] is the field at depth 1 and nodes[1] the
    // one at depth 2. A movie without a display node gives an empty list, which the size check
    // catches.
    for (SObject* node = movie->displayNode() ? movie->displayNode()->firstChild() : nullptr; node; node = node->nextSibling())
        nodes.push_back(node);
    ASSERT_EQ(nodes.size(), 2u);
    RichEditField plain(nodes[0]);
    EXPECT_EQ(plain.charFormat.font().modernName(), "Plain");
    EXPECT_EQ(plain.charFormat.size, -300);
    EXPECT_EQ(plain.fontBreakMode(), 3) << "the font's language";
    // No class is called "Missing". The record's height still reaches the format, so only the font
    // is lost: the size reads -200.
    RichEditField missing(nodes[1]);
    EXPECT_EQ(missing.charFormat.font().modernName(), "");
    EXPECT_EQ(missing.charFormat.size, -200);
    EXPECT_EQ(missing.fontBreakMode(), 1);
}

TEST_F(FontApiTest, AFontFileWithoutANameIsTheBuiltinNotdefOne)
{
    const Atom font = make(g_fontTestClasses[kUnnamed]);
    EXPECT_EQ(asMovie([&] { return get(font, "fontName"); }), "Builtin-Notdef");
    EXPECT_EQ(asMovie([&] { return get(font, "fontType"); }), "embeddedCFF");
    EXPECT_EQ(asMovie([&] { return get(font, "fontStyle"); }), "regular");
    // An instance can be made without a symbol, although registering its class fails; it just has
    // no name.
    const Atom unbound = make(g_fontTestClasses[kUnbound]);
    EXPECT_EQ(asMovie([&] { return get(unbound, "fontName"); }), "null");
}

// FreeType says which characters FreeSans maps to a glyph.
bool freeSansHas(char16_t code)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, kFreeSans, 0, &face), 0);
    // FreeType gives glyph index 0 for a character that the font does not map.
    const bool has = FT_Get_Char_Index(face, code) != 0;
    // Closing the library also frees the faces still open in it, so the face has to go first.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return has;
}

TEST_F(FontApiTest, AFontHasTheGlyphsOfEveryUnitOfAText)
{
    struct Case {
        FontClass font;
        std::u16string text;
        bool expected;
    };
    // Plain has glyphs only for H and i, so one x makes "Hx" fail. Empty text is true for a font
    // with a symbol but false for Unbound, which has none. The answers for Sans come from
    // FreeType, so they hold for whichever FreeSans is installed.
    const Case cases[] = {
        {kPlain, u"", true},           {kPlain, u"Hi", true},
        {kPlain, u"Hx", false},        {kSans, u"", true},
        {kSans, u"A", freeSansHas(u'A')}, {kSans, u"A\u0416", freeSansHas(u'\u0416')},
        {kSans, u"A\u4E00", freeSansHas(u'\u4E00')}, {kUnbound, u"", false},
    };
    // Ensures that at least one Sans row expects false; otherwise an answer of true for every text
    // could pass them all.
    ASSERT_FALSE(freeSansHas(u'\u4E00')) << "the judge must see a missing glyph";
    for (const Case& c : cases) {
        const Atom font = make(g_fontTestClasses[c.font]);
        const Atom textAtom = core->newStringFromUtf16(c.text.data(), int32_t(c.text.size()))->toAtom();
        EXPECT_EQ(asMovie([&] { return call(font, "hasGlyphs", {textAtom}); }), c.expected ? "true" : "false")
            << c.font << " " << c.text.size();
    }
    const Atom plain = make(g_fontTestClasses[kPlain]);
    // Null is an error, unlike the empty text above, which gets an answer.
    EXPECT_EQ(asMovie([&] { return call(plain, "hasGlyphs", {razuvez::nullObjectAtom}); }),
              "TypeError: Error #2007: Parameter string must be non-null.");
}

TEST_F(FontApiTest, TheRenderersSettingsKeepOnlyTheValuesTheyKnow)
{
    struct Case {
        const char* property;
        Atom value;
        const char* reads;
    };
    // The rows share the renderer's state and depend on their order: a value it does not take
    // leaves the earlier one in place. So 5 leaves maxLevel at 4, 7 is taken, and 8 reads 7 only
    // because of the row before it.
    const Case cases[] = {
        {"antiAliasType", str("advanced"), "off"},
        {"antiAliasType", str("on"), "on"},
        {"antiAliasType", str("default"), "default"},
        {"antiAliasType", razuvez::nullObjectAtom, "TypeError: Error #2007: Parameter antialiasType must be non-null."},
        {"maxLevel", razuvez::intAtom(5), "4"},
        {"maxLevel", razuvez::intAtom(7), "7"},
        {"maxLevel", razuvez::intAtom(8), "7"},
        {"displayMode", str("lcd"), "crt"},
    };
    for (const Case& c : cases) {
        // Sets and reads back in one body, so if the setter raises, its error becomes the result.
        const std::string set = asMovie([&] {
            toplevel->setPublicProperty(rendererClass(), core->internCString(c.property), c.value);
            return get(rendererClass(), c.property);
        });
        EXPECT_EQ(set, c.reads) << c.property << " " << text(c.value);
    }
}

TEST_F(FontApiTest, AnAntiAliasingTableChecksItsArgumentsBeforeItChangesTheCallersMovie)
{
    const Atom null = razuvez::nullObjectAtom;
    struct Case {
        Atom name, style, color;
        const char* error;
    };
    // Each row fills in one argument more, which shows the order of the checks: name, style, then
    // color type. With all three null, only the name is reported.
    const Case nulls[] = {
        {null, null, null, "fontName"},
        {str("Plain"), null, null, "fontStyle"},
        {str("Plain"), str("bold"), null, "colorType"},
    };
    for (const Case& c : nulls)
        EXPECT_EQ(setTable(c.name, c.style, c.color, array({})),
                  std::string("TypeError: Error #2007: Parameter ") + c.error + " must be non-null.");

    // Clears the flags first, so that kChanged can only come from the call below.
    list->rootNode()->setFlags(0);
    ASSERT_EQ(setTable(str("Plain"), str("bold"), str("light"), array({makeSettings(12, 0.5, -0.5)})), "undefined");
    EXPECT_TRUE(list->rootNode()->hasFlags(SObject::kChanged)) << "drawn again with the new rows";
    // Kept for the rest of the test: the later calls must leave this same record in the table, not
    // put a new one in its place.
    const CSMFontRecord* record = movieRecord("Plain", CSMFontRecord::kBold);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->rows().size(), 1u);
    EXPECT_EQ(record->rows()[0].fontSize, 12.0f);
    EXPECT_EQ(record->rows()[0].colorType, CSMEntry::kLight);

    // An instance of the plain Object class, valid as an array element but not a CSMSettings.
    razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
    Atom objectArgv[1] = {objectClass->toAtom()};
    const Atom plainObject = hold(razuvez::atomObject(objectClass->construct(0, objectArgv)))->toAtom();
    EXPECT_EQ(setTable(str("Plain"), str("bold"), str("dark"), array({makeSettings(20, 0.1, -0.1), plainObject})),
              "TypeError: Error #2005: Parameter 4 is of the incorrect type. Should be type CSMSettings.");
    EXPECT_EQ(record->rows().size(), 1u) << "the earlier rows stay";
    // Null is refused for the other three arguments but accepted for the table, where it means no
    // change.
    EXPECT_EQ(setTable(str("Plain"), str("bold"), str("dark"), null), "undefined");
    EXPECT_EQ(record->rows().size(), 1u) << "a null table changes no rows";
    // An empty array does clear the record, including the row set for light although this call
    // says dark. The record itself stays in the table without rows.
    EXPECT_EQ(setTable(str("Plain"), str("bold"), str("dark"), array({})), "undefined");
    EXPECT_EQ(movieRecord("Plain", CSMFontRecord::kBold), record);
    EXPECT_TRUE(record->rows().empty()) << "a record without rows";
}

} // namespace
} // namespace coreplayer::api
