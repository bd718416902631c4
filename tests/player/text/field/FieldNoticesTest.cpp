// What a field tells its owner and the stage view: one scroll event per
// change, the older engine's queued handler, the field's stage bounds for
// the native editor, and the small services script calls.

#include <gtest/gtest.h>

#include "FieldEditDoubles.h"
#include "FieldTestSupport.h"
#include "player/core/player/RootMovieInfo.h"
#include "player/core/player/ZephylKey.h"
#include "player/text/field/FieldOwnerNotices.h"
#include "player/text/field/TextInputController.h"

namespace coreplayer::test {
namespace {

class RecordingNotices : public FieldOwnerNotices {
public:
    bool hasScrollListener() override { return listens; }
    bool drivenByOlderEngine() override { return olderEngine; }
    bool onDisplayList() override { return true; }
    void queueOlderEngineAction(int32_t kind) override { queued.push_back(kind); }
    bool listens = true;
    bool olderEngine = false;
    std::vector<int32_t> queued;
};

class RecordingController : public TextInputController {
public:
    bool isEditing(const RichEditField* field) override { return field == editing; }
    void setFieldBounds(const RichEditField*, const SRECT& rect) override { bounds.push_back(rect); }
    void passwordKey(bool special) override { passwordKeys.push_back(special); }
    bool selectionChanged(const RichEditField*, int64_t start, int64_t end) override
    {
        selections.push_back({start, end});
        return gestureInProgress;
    }
    bool formatsChanged(int32_t reason) override
    {
        formatQuestions.push_back(reason);
        return remeasure;
    }
    void setLegacyContent(bool older) override { legacy.push_back(older); }
    void setFieldFocus(bool focused) override { focus.push_back(focused); }
    const RichEditField* editing = nullptr;
    bool gestureInProgress = false;
    bool remeasure = false;
    std::vector<std::pair<int64_t, int64_t>> selections;
    std::vector<int32_t> formatQuestions;
    std::vector<bool> legacy;
    std::vector<bool> focus;
    std::vector<SRECT> bounds;
    std::vector<bool> passwordKeys;
};

class Version10Root : public RootMovieInfo {
public:
    int32_t swfVersion() const override { return 10; }
    bool namesUndefinedAsText() const override { return true; }
};

class FieldNoticesTest : public FieldFixture {
protected:
    RichEditField& tallField(int32_t version)
    {
        RichEditField& field = placedField(monoFont() + "edit_text 2 bounds 0 2000 0 300 font 1 height 240 outlines multiline", version);
        setText(field, u"a\rb\rc\rd\re");
        return field;
    }
};

TEST_F(FieldNoticesTest, OneScrollEventPerChange)
{
    RichEditField& field = tallField(10);
    RecordingScriptEvents events;
    RecordingNotices notices;
    field.setScriptEvents(&events);
    field.setOwnerNotices(&notices);
    EXPECT_TRUE(field.checkScrollChanged(0, nullptr)) << "the first values differ from the zeros kept";
    events.heard.clear();
    field.setScrollV(1);
    EXPECT_TRUE(field.checkScrollChanged(0, nullptr));
    EXPECT_FALSE(field.checkScrollChanged(0, nullptr));
    EXPECT_EQ(events.types(), std::vector<std::string>{"scroll"});
    notices.listens = false;
    field.setScrollV(2);
    EXPECT_FALSE(field.checkScrollChanged(RichEditField::kScrollReasonLayout, nullptr)) << "a layout change nobody listens for";
    bool checked = false;
    EXPECT_TRUE(field.checkScrollChanged(RichEditField::kScrollReasonLayout, &checked));
    EXPECT_TRUE(checked);
    field.setScriptEvents(nullptr);
}

TEST_F(FieldNoticesTest, NoScrollEventBefore6)
{
    RichEditField& field = tallField(5);
    RecordingScriptEvents events;
    field.setScriptEvents(&events);
    field.setScrollV(1);
    bool checked = true;
    EXPECT_FALSE(field.checkScrollChanged(0, &checked));
    EXPECT_FALSE(checked);
    EXPECT_TRUE(events.heard.empty());
    field.setScriptEvents(nullptr);
}

TEST_F(FieldNoticesTest, TheOlderEngineQueuesItsHandlerOnce)
{
    RichEditField& field = tallField(8);
    RecordingNotices notices;
    notices.olderEngine = true;
    field.setOwnerNotices(&notices);
    field.setScrollV(1);
    EXPECT_TRUE(field.checkScrollChanged(0, nullptr));
    field.setScrollV(2);
    EXPECT_TRUE(field.checkScrollChanged(0, nullptr));
    EXPECT_EQ(notices.queued, std::vector<int32_t>{FieldOwnerNotices::kOlderEngineScrollAction}) << "queued until it runs";
    field.clearScrollEventQueued();
    field.setScrollV(3);
    field.checkScrollChanged(0, nullptr);
    EXPECT_EQ(notices.queued.size(), 2u);
}

TEST_F(FieldNoticesTest, BoundsGoToTheEditorOnlyForAnEditableEditedField)
{
    RichEditField& field = tallField(10);
    // The player's own content decides: make the field's movie its root.
    RootMovieInfo* root = player->rootMovie();
    Version10Root content;
    player->setRootMovie(&content);
    RecordingController controller;
    field.setTextInputController(&controller);
    field.updateTextInputBounds();
    EXPECT_TRUE(controller.bounds.empty()) << "not being edited";
    EXPECT_TRUE(field.drawnRect().isEmpty());
    controller.editing = &field;
    field.updateTextInputBounds();
    ASSERT_EQ(controller.bounds.size(), 1u);
    EXPECT_FALSE(field.drawnRect().isEmpty());
    field.updateTextInputBounds();
    EXPECT_EQ(controller.bounds.size(), 1u) << "unchanged bounds are not told again";
    field.setFlags(field.flags() | RichEditField::kReadOnly);
    field.updateTextInputBounds();
    EXPECT_TRUE(field.drawnRect().isEmpty());
    field.setFlags(field.flags() & ~uint32_t(RichEditField::kReadOnly));
    field.updateTextInputBounds();
    EXPECT_EQ(controller.bounds.size(), 2u) << "told again once editable";
    player->setRootMovie(root);
}

TEST_F(FieldNoticesTest, KeysOfAPasswordFieldAreToldToTheEditor)
{
    RichEditField& field = placedField("edit_text 2 bounds 0 2000 0 300 password", 10);
    RichEditField& plain = placedField("edit_text 2 bounds 0 2000 0 300", 10);
    RecordingController controller;
    field.setTextInputController(&controller);
    plain.setTextInputController(&controller);
    ZephylKey left;
    left.code = 1;
    left.flags[ZephylKey::kSpecial] = true;
    ZephylKey letter;
    letter.code = u'a';
    field.handleKeyDown(left);
    field.handleKeyDown(letter);
    plain.handleKeyDown(letter);
    EXPECT_EQ(controller.passwordKeys, (std::vector<bool>{true, false}));
}

TEST_F(FieldNoticesTest, SmallServices)
{
    RichEditField& field = tallField(10);
    EXPECT_EQ(field.findCharFormat(field.charFormatCount()), nullptr);
    EXPECT_EQ(field.findCharFormat(-1), nullptr);
    EXPECT_NE(field.findCharFormat(0), nullptr);
    EXPECT_EQ(field.findParaFormat(field.paraFormatCount()), nullptr);
    field.setTextColorAll(0xff00ff00);
    EXPECT_EQ(field.charFormat.color, 0xff00ff00u);
    for (int32_t i = 0; i < field.charFormatCount(); ++i)
        EXPECT_EQ(field.charFormatAt(i).color, 0xff00ff00u);
    field.setMaxChars(2);
    const std::u16string restrict = u"0-9";
    field.setRestrict(&restrict);
    field.setPlainText("xyz");
    EXPECT_EQ(field.copyText(0, field.textLength(), std::nullopt), u"xyz") << "untyped: neither restrict nor maxChars";
}

} // namespace
} // namespace coreplayer::test
