// Fields of older-engine movies bound to a variable by their record's
// name or a name set later: what they show when they bind, what they write
// back, unbinding, script VM movies that never bind, and the editing state
// a focused bound field leaves to the field the timeline makes in its place;
// then the same fields over the engine's own variables, which change them at
// the next frame.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FieldTestSupport.h"
#include "player/core/legacy/LegacyBoundFields.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/LegacyVariables.h"
#include "player/swf/CharacterPlacer.h"
#include "player/swf/ChildRemoval.h"
#include "player/swf/PlaceInfo.h"
#include "tests/player/core/legacy/RecordingLegacyTargets.h"
#include "tests/player/display/RecordingRichEdit.h"

namespace coreplayer::test {
namespace {

// Variables as text by path ("_level0:" and the name), the bound fields
// by path, and the saved editing states by list.
class TableVariables : public LegacyVariables {
public:
    // Every name resolves to the root whatever the thread, so "v" becomes "_level0:v". The one
    // exception, "nowhere", gives a test a name that cannot be bound.
    std::optional<std::string> resolvePath(ScriptThread*, const std::string& name) override
    {
        if (name == "nowhere")
            return std::nullopt;
        return "_level0:" + name;
    }
    // A missing variable is nullopt, not empty text. The difference matters to a binding field:
    // for a missing variable it writes its own initial text, while an existing one is shown.
    std::optional<std::string> readText(ScriptPlayer*, const std::string& path) override
    {
        const auto found = values.find(path);
        return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    void writeText(ScriptPlayer*, const std::string& path, const std::string& text) override { values[path] = text; }
    // The table holds plain pointers and does not own the fields, in the order they were bound.
    void addBoundField(const std::string& path, RichEdit* field) override { bound[path].push_back(field); }
    void removeBoundField(const std::string& path, RichEdit* field) override { std::erase(bound[path], field); }
    RichEdit* firstBoundField(const std::string& path) override
    {
        const auto found = bound.find(path);
        // Removing the last field leaves an empty list under its path, so an empty list has to
        // count as no field just as an absent path does.
        return found == bound.end() || found->second.empty() ? nullptr : found->second.front();
    }
    SavedEditing* savedEditing(const DisplayList* list) override
    {
        const auto found = saved.find(list);
        // Points into the map's own entry. It stays good while states of other lists are added,
        // because std::map does not move its entries.
        return found == saved.end() ? nullptr : &found->second;
    }
    // There is one state for each list, so a later save replaces the earlier one.
    void saveEditing(const DisplayList* list, const SavedEditing& state) override { saved[list] = state; }

    std::map<std::string, std::string> values;
    std::map<std::string, std::vector<RichEdit*>> bound;
    std::map<const DisplayList*, SavedEditing> saved;
};

// Hands out the test's table wherever the player asks these targets for variables, so a test can
// fill and read the maps directly, with no script object behind them.
class VariableEngine : public RecordingLegacyTargets {
public:
    VariableEngine() : RecordingLegacyTargets(journal) {}
    LegacyVariables* variables() override { return &table; }

    std::vector<std::string> journal;
    TableVariables table;
};

class VariableBindingTest : public FieldFixture {
protected:
    void SetUp() override
    {
        FieldFixture::SetUp();
        // Set before any field is placed, because a field with a variable name binds and reads its
        // variable as it is placed.
        player->loading().legacyTargets = &engine;
    }
    void TearDown() override
    {
        // The engine is a member of this fixture, so the player lets go of it before the rest is
        // torn down.
        player->loading().legacyTargets = nullptr;
        FieldFixture::TearDown();
    }

    // A field bound to "v" with the initial text, 200 × 60 pixels.
    RichEditField& boundField(const std::string& options, bool script3 = false, int32_t version = 8)
    {
        // The height of 240 twips is 12 points, which comes back as SIZE="12" in the HTML form
        // that a field writes.
        return placedField(monoFont() + "edit_text 2 bounds 0 4000 0 1200 font 1 height 240 outlines multiline word_wrap "
                               + options,
                           version, script3);
    }

    static std::string plain(RichEditField& field) { return linesOf(field); }

    VariableEngine engine;
};

TEST_F(VariableBindingTest, ABoundFieldShowsItsVariableOrGivesItItsInitialText)
{
    // The value is what the variable holds before the field is placed, with nullopt for no
    // variable; the members from shown on are what is expected afterwards. An existing variable
    // wins over "init" and keeps its markup, although an HTML field shows it without the tags.
    struct Case {
        const char* name;
        std::optional<std::string> value;
        bool script3;
        const char* shown;
        std::optional<std::string> variableAfter;
        size_t boundFields;
    } const cases[] = {
        {"an existing variable", "from <b>var</b>", false, "from var", "from <b>var</b>", 1},
        {"a missing variable", std::nullopt, false, "init", "init", 1},
        {"a script VM movie", "from var", true, "init", "from var", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.table.values.clear();
        if (c.value)
            engine.table.values["_level0:v"] = *c.value;
        RichEditField& field = boundField("html variable \"v\" text \"init\"", c.script3);
        EXPECT_EQ(plain(field), c.shown);
        EXPECT_EQ(field.variablePath(), c.script3 ? "" : "_level0:v");
        EXPECT_EQ(engine.table.bound["_level0:v"].size(), c.boundFields);
        EXPECT_EQ(engine.table.readText(nullptr, "_level0:v"), c.variableAfter);
        // The next case places another field in the same table, so the entries are dropped to let
        // its count start from none.
        engine.table.bound.clear();
    }
}

TEST_F(VariableBindingTest, AnEmptyNameUnbindsAndKeepsTheText)
{
    engine.table.values["_level0:v"] = "kept";
    RichEditField& field = boundField("variable \"v\"");
    ASSERT_EQ(plain(field), "kept");
    field.setVariableName("");
    EXPECT_EQ(field.variablePath(), "");
    EXPECT_TRUE(engine.table.bound["_level0:v"].empty());
    EXPECT_EQ(plain(field), "kept");
    // Importing changes only the field's own text. It is writeVariable that would carry it to the
    // table, and without a path it leaves the old value there.
    field.importHtmlText("changed", false);
    field.writeVariable();
    EXPECT_EQ(engine.table.values["_level0:v"], "kept") << "an unbound field writes nothing";
}

TEST_F(VariableBindingTest, ANewNameBindsAgainAndPullsItsVariable)
{
    engine.table.values["_level0:v"] = "first";
    engine.table.values["_level0:w"] = "second";
    RichEditField& field = boundField("variable \"v\"");
    // Binding to another name first takes the field off the old path, so "v" ends with no fields
    // and "w" with one.
    field.setVariableName("w");
    EXPECT_EQ(plain(field), "second");
    EXPECT_TRUE(engine.table.bound["_level0:v"].empty());
    EXPECT_EQ(engine.table.bound["_level0:w"].size(), 1u);
    field.setVariableName("nowhere");
    EXPECT_EQ(field.variablePath(), "") << "a name that leads nowhere binds nothing";
}

TEST_F(VariableBindingTest, SetTextWritesTheHtmlFormInHtmlFields)
{
    // Both fields are given the bare text "ab". The HTML field writes it with its paragraph and
    // font spelled out, while the other writes only the characters.
    struct Case {
        const char* options;
        const char* written;
    } const cases[] = {
        {"html variable \"v\"", "<P ALIGN=\"LEFT\"><FONT FACE=\"M\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" "
                                "KERNING=\"0\">ab</FONT></P>"},
        {"variable \"v\"", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        engine.table.values.clear();
        RichEditField& field = boundField(c.options);
        field.importHtmlText("ab", false);
        field.writeVariable();
        EXPECT_EQ(engine.table.values["_level0:v"], c.written);
    }
}

// The timeline removes a focused bound field and places it again: the new
// field takes back the selection and scroll the old one had.
TEST_F(VariableBindingTest, AFocusedFieldMadeAgainGetsBackItsSelectionAndScroll)
{
    engine.table.values["_level0:v"] = "a<br>b<br>c<br>d<br>e<br>f<br>g<br>h<br>i<br>j<br>k";
    RichEditField& first = boundField("html variable \"v\"");
    // Read now, because the node is about to be removed and the character has to be placed again
    // under the same parent.
    SObject* parent = lastNode->parent();
    SCharacter* character = lastNode->character();
    // Focus has to be on the field when it is removed, since it is a focused bound field that
    // leaves its editing state behind.
    list->setFocusNode(lastNode);
    first.setSelection(2, 5, false);
    first.setScrollV(3);
    ASSERT_EQ(first.scrollV(), 3);

    ChildRemoval::removeChildAtDepth(parent, 1);
    ASSERT_EQ(engine.table.saved.count(list), 1u) << "the focused field left its state";
    PlaceInfo info;
    info.flags = PlaceInfo::kHasCharacter | PlaceInfo::kHasMatrix | PlaceInfo::kHasColorTransform;
    info.character = character;
    // The depth the first field had, which makes this the same place. The new field has to pick up
    // the saved state while it is being placed, as nothing else is called before the checks.
    info.depth = 1;
    SObject* again = CharacterPlacer::placeCharacter(player, parent, info);
    ASSERT_NE(again, nullptr);
    auto* second = static_cast<RichEditField*>(again->aux().textField);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->selStart(), 2);
    EXPECT_EQ(second->selEnd(), 5);
    EXPECT_EQ(second->scrollV(), 3);

    // The same character with the same variable, but at depth 2: the saved state goes by the place
    // as well, so this field starts at scroll 0.
    info.depth = 2;
    SObject* elsewhere = CharacterPlacer::placeCharacter(player, parent, info);
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_EQ(static_cast<RichEditField*>(elsewhere->aux().textField)->scrollV(), 0) << "another place keeps its own";
}

// The engine's own variables: two fields of a SWF 8 movie's root, bound
// to "v" (initially "init") and "w" (initially "other").
class EngineBindingTest : public FieldFixture {
protected:
    void SetUp() override
    {
        FieldFixture::SetUp();
        // The list becomes the player's main one and its movie takes level 0, which is why the
        // paths in these tests begin with "_level0".
        player->setMainDisplayList(list);
        nextLevel = 0;
        const std::string field = " bounds 0 4000 0 1200 font 1 height 240 outlines ";
        RichEditField& first = placedField(monoFont() + "edit_text 2" + field + "variable \"v\" text \"init\"\n"
                                               + "edit_text 3" + field + "variable \"w\" text \"other\"",
                                           8, false, "place 2 depth 1\nplace 3 depth 2");
        v = &first;
        // The field returned above is the one at depth 1; the second, at depth 2, is reached as
        // the next sibling of its node.
        w = static_cast<RichEditField*>(lastNode->nextSibling()->aux().textField);
        movie = lastNode->parent()->thread()->movie();
        list->setRootMovie(movie);
        // The player has to know the movie before paths such as "_level0:v" can be looked up from
        // it.
        player->setMovies(&movie->scriptSide());
        root = ScriptClipObject::forThread(*player, *movie);
    }
    void TearDown() override
    {
        player->setMovies(nullptr);
        FieldFixture::TearDown();
    }
    std::string shown(RichEditField* field) { return linesOf(*field); }
    ScriptVariable* record(const char* name) { return root->findVariableExact(player->internAtom(name)); }

    RichEditField* v = nullptr;
    RichEditField* w = nullptr;
    // Hides the fixture's inherited member of the same name, so in these tests movie means the
    // root's script player.
    ScriptPlayer* movie = nullptr;
    ScriptObject* root = nullptr;
};

TEST_F(EngineBindingTest, ASetVariableShowsInItsFieldsAtTheNextFrame)
{
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(v->variablePath(), "_level0:v");
    EXPECT_EQ(shown(v), "init");
    EXPECT_FALSE(player->legacy().boundFields().empty());

    // Setting a variable only marks its path as changed. The field is brought up to date when the
    // changes are applied, which here happens within a frame.
    ASSERT_TRUE(player->setPathVariableText(movie, "_level0:v", "hello"));
    EXPECT_EQ(shown(v), "init") << "not before the frame";
    // A real frame is run here: it is given an interval of about 16.7 milliseconds, a running
    // movie and a started clock before doPlay is called.
    player->frameTimer().setMovieFrameInterval(1000.0 / 60);
    player->frameTimer().movieRunning = true;
    player->frameClock().start(player->getTimer());
    player->doPlay(true);
    EXPECT_EQ(shown(v), "hello") << "the player's next frame";
    EXPECT_EQ(shown(w), "other");
    ASSERT_NE(record("v"), nullptr);
    EXPECT_EQ(LegacyConversions::utf8Text(record("v")->value.boundName()), "_level0:v")
        << "the value carries its path";

    // Set by its plain name on the root object, with no path passed in. The stored value still
    // carries "_level0:v" from before, which leads to the field, and the new value has to carry it
    // on. Calling applyTextFieldChanges does this one step without a frame.
    root->setVariable(player->internAtom("v"), ScriptAtom::fromInt(42), 0);
    player->applyTextFieldChanges();
    EXPECT_EQ(shown(v), "42") << "a bound value is found by the path it carries";
    EXPECT_EQ(LegacyConversions::utf8Text(record("v")->value.boundName()), "_level0:v");
    // The path does not alter the value itself: script code still sees the integer 42, though the
    // field shows it as text.
    EXPECT_EQ(record("v")->value.seen().asInt(), 42);
}

TEST_F(EngineBindingTest, AFieldWritesItsTextIntoTheVariable)
{
    v->importHtmlText("typed", false);
    ASSERT_TRUE(v->writeVariable());
    EXPECT_EQ(player->getPathVariableText(movie, "_level0:v"), std::optional<std::string>("typed"));
    // Asked from the root movie, the bare name leads to the same variable as the full path.
    EXPECT_EQ(player->getPathVariableText(movie, "v"), std::optional<std::string>("typed"));
}

// A changed variable is read and converted once, by its newest field, and
// its text handed to every field bound to it, a path marked twice once.
TEST_F(EngineBindingTest, AChangedVariableIsReadOnceForAllItsFields)
{
    LegacyBoundFields& fields = player->legacy().boundFields();
    // Recording edits are added to the table by hand, so each can offer a different text and count
    // how often it is read. The text that both end up showing tells which one was asked.
    RecordingRichEdit older(SRECT{}), newer(SRECT{});
    older.variableText = "as the older field reads it";
    newer.variableText = "as the newer field reads it";
    fields.addBoundField("_level0:u", &older);
    fields.addBoundField("_level0:u", &newer);
    ASSERT_TRUE(fields.markChanged("_level0:u"));
    // Differs from the first mark only in case and names the same path, so together they must
    // cause a single read.
    ASSERT_TRUE(fields.markChanged("_level0:U"));
    fields.applyChanges();
    EXPECT_EQ(older.variableReads + newer.variableReads, 1);
    const std::vector<std::optional<std::string>> shown = {"as the newer field reads it"};
    EXPECT_EQ(older.shownVariableTexts, shown);
    EXPECT_EQ(newer.shownVariableTexts, shown);
    // Both edits are locals and the table holds only pointers to them, so they are taken out
    // before they go out of scope.
    fields.removeBoundField("_level0:u", &older);
    fields.removeBoundField("_level0:u", &newer);
}

// Deleting a variable empties only the fields bound to it.
TEST_F(EngineBindingTest, DeletingAVariableEmptiesItsOwnFieldsAlone)
{
    ASSERT_TRUE(player->setPathVariableText(movie, "v", "one"));
    ASSERT_TRUE(player->setPathVariableText(movie, "w", "two"));
    // Both fields have to show their texts first, or there would be nothing to see emptied.
    player->applyTextFieldChanges();
    ASSERT_EQ(shown(v), "one");
    ASSERT_EQ(shown(w), "two");
    EXPECT_EQ(root->deleteVariable(player->internAtom("v")), 1);
    // Checked without applying changes in between: a deletion empties the field at once, while a
    // set waits for the next application.
    EXPECT_EQ(shown(v), "");
    EXPECT_EQ(shown(w), "two");
}

// A list nothing holds gets a saved editing state; only its hidden address
// is kept, so the collector's scan of the stack cannot keep it alive.
[[gnu::noinline]] uintptr_t saveStateOfAnUnheldList(CorePlayer* player, LegacyBoundFields& fields)
{
    constexpr uintptr_t kHidden = 0x5a5a;
    LegacyVariables::SavedEditing state;
    state.path = "_level0:v";
    DisplayList* unheld = DisplayList::create(player);
    // The table records a state for this list without owning it; the entry alone must not keep the
    // list alive.
    fields.saveEditing(unheld, state);
    return reinterpret_cast<uintptr_t>(unheld) ^ kHidden;
}

TEST_F(EngineBindingTest, AListsSavedEditingStateGoesWithTheList)
{
    LegacyBoundFields& fields = player->legacy().boundFields();
    LegacyVariables::SavedEditing state;
    // This list is held by the fixture and gets a state as well, to show that the collection drops
    // only the entry of a list that dies.
    fields.saveEditing(list, state);
    const uintptr_t hidden = saveStateOfAnUnheldList(player, fields);
    // Applying the same exclusive or again gives back the address, so the number has to match
    // kHidden. It serves here as the key for the two lookups.
    const auto* unheld = reinterpret_cast<const DisplayList*>(hidden ^ 0x5a5a);
    ASSERT_NE(fields.savedEditing(unheld), nullptr);
    gc->collect(false, true);
    // The collector may put off its sweeping, so the sweep is finished here to have the dead list
    // really gone before the lookup.
    gc->finishLazySweep();
    EXPECT_EQ(fields.savedEditing(unheld), nullptr) << "a later list made at its place finds none";
    EXPECT_NE(fields.savedEditing(list), nullptr) << "a held list keeps its state";
}

// Only a field that binds a variable brings in the older engine's state:
// a newer-engine movie's field with a name, and an older movie's field
// without one, leave the player without it.
TEST_F(FieldFixture, OnlyABindingMakesTheEnginesVariables)
{
    // The case that makes the state has to stay last, since each round begins by asserting that
    // the player has none.
    struct Case {
        const char* name;
        const char* variable;
        bool script3;
        bool made;
    } const cases[] = {
        {"a newer-engine field with a name", "variable \"v\" ", true, false},
        {"an older field without a name", "", false, false},
        {"an older field with a name", "variable \"v\" ", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With false this only asks for the variables and does not make them, so the check itself
        // cannot bring in what it looks for.
        ASSERT_EQ(player->legacyVariables(false), nullptr);
        RichEditField& field = placedField(monoFont() + "edit_text 2 bounds 0 4000 0 1200 font 1 height 240 outlines "
                                               + c.variable + "text \"init\"",
                                           8, c.script3);
        // Called even for fields without a binding, to show that pulling alone does not bring in
        // the state either.
        field.pullVariable();
        EXPECT_EQ(player->legacyVariables(false) != nullptr, c.made);
        if (c.made)
            break;
    }
}

// A field inside the clip "c" binds the clip's variable, not the root's.
TEST_F(FieldFixture, AFieldInANestedClipBindsItsClipsVariable)
{
    player->setMainDisplayList(list);
    // Puts the root at level 0, so the clip's path starts with "_level0".
    nextLevel = 0;
    ScriptPlayer* movie = startOn(list, "movie version 8\n" + monoFont()
                                            + "edit_text 2 bounds 0 4000 0 1200 font 1 height 240 outlines "
                                              "variable \"x\" text \"init\"\n"
                                              "sprite 3\n  place 2 depth 1\n  frame\nend\n"
                                              "place 3 depth 1 name \"c\"\nframe\n",
                                  false);
    list->setRootMovie(movie);
    player->setMovies(&movie->scriptSide());
    // The root's first child is the clip placed as "c", and the clip's own first child is the
    // field inside it.
    SObject* clip = movie->displayNode()->firstChild();
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(clip->firstChild(), nullptr);
    auto* field = static_cast<RichEditField*>(clip->firstChild()->aux().textField);
    ASSERT_NE(field, nullptr);
    // The clip follows the level after a slash, and the variable's name follows the clip after a
    // colon.
    EXPECT_EQ(field->variablePath(), "_level0/c:x");

    // Both the root and the clip get a variable "x", so a field bound to the wrong one would show
    // "outer".
    ASSERT_TRUE(player->setPathVariableText(movie, "_level0:x", "outer"));
    ASSERT_TRUE(player->setPathVariableText(movie, "_level0/c:x", "inner"));
    player->applyTextFieldChanges();
    EXPECT_EQ(linesOf(*field), "inner");
    // This test uses the plain fixture, whose own tear-down is not the one that clears the movies
    // in EngineBindingTest, so it does that itself.
    player->setMovies(nullptr);
}

TEST_F(EngineBindingTest, AnUnboundFieldLeavesTheTable)
{
    // Both fields have to let go, because the table counts as empty only once neither "v" nor "w"
    // has a field.
    v->setVariableName("");
    w->setVariableName("");
    EXPECT_TRUE(player->legacy().boundFields().empty());
    // With no field on the path, the value is stored without a bound name, unlike in the earlier
    // test, where it carried "_level0:v".
    ASSERT_TRUE(player->setPathVariableText(movie, "v", "free"));
    EXPECT_TRUE(record("v")->value.boundName().isUndefined()) << "no field, no path";
}

} // namespace
} // namespace coreplayer::test
