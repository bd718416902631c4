/*
 * Encodes tags field by field and appends them to the timeline that is open. Each tag method fills
 * a TagDraft, which gathers the bytes and the layout of their fields, and hands both to add, the
 * one place where a tag joins the model. Open sprites form a stack that decides which list add
 * appends to, and showFrame also draws on the sound blocks left by streamSound. Returned
 * references point into a vector, so use them before adding another tag.
 */
#include "tools/swf/MovieBuilder.h"

#include <algorithm>
#include <stdexcept>

#include "tools/swf/MovieWriter.h"
#include "tools/swf/RecordWriter.h"
#include "tools/swf/TagDraft.h"

namespace swfbuild {

using namespace tag_codes;

// Kind "place" and key 5 give "place(5)".
std::string labelOf(std::string_view kind, uint32_t key)
{
    return std::string(kind) + "(" + std::to_string(key) + ")";
}

MovieBuilder::MovieBuilder(MovieHeader header)
{
    m_movie.header = std::move(header);
}

// Walks down from the movie's tags through the open sprites, outermost first. The stack holds
// indices because a growing vector moves its tags and would leave pointers dangling. With a sprite
// open at 2 and another inside it at 0, the result is tags[2].children[0].children. Inserting or
// removing tags ahead of an open sprite through movie() would break the indices.
std::vector<Tag>& MovieBuilder::timeline()
{
    std::vector<Tag>* tags = &m_movie.tags;
    for (const OpenSprite& sprite : m_openSprites)
        tags = &(*tags)[sprite.index].children;
    return *tags;
}

Tag& MovieBuilder::add(uint16_t code, std::string label, RecordSink& body, MovieLayout layout)
{
    Tag tag;
    tag.code = code;
    tag.body = body.take();
    tag.bodyLayout = std::move(layout);
    tag.label = std::move(label);
    std::vector<Tag>& tags = timeline();
    tags.push_back(std::move(tag));
    return tags.back();
}

// The bytes go in without a field name, so the layout tells nothing about their parts.
Tag& MovieBuilder::raw(uint16_t code, std::vector<uint8_t> body, std::string label)
{
    TagDraft draft;
    draft.out.bytes(body);
    return add(code, std::move(label), draft.out, std::move(draft.layout));
}

// While stream blocks are pending, the next one goes in just ahead of the ShowFrame, but only at
// the sprite depth where streamSound was called: for a stream begun on the main timeline (depth
// 0), a ShowFrame inside a sprite (depth 1) takes none. A ShowFrame added through raw() takes no
// block either.
Tag& MovieBuilder::showFrame()
{
    if (m_nextBlock < m_pendingBlocks.size() && m_streamDepth == m_openSprites.size()) {
        const StreamBlock& block = m_pendingBlocks[m_nextBlock++];
        soundStreamBlock(block.data, block.mp3);
    }
    return raw(kShowFrame, {});
}

Tag& MovieBuilder::end()
{
    return raw(kEnd, {});
}

Tag& MovieBuilder::fileAttributes(uint32_t flags)
{
    TagDraft draft;
    draft.u32("flags", flags);
    return add(kFileAttributes, {}, draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::metadata(std::string_view xml)
{
    TagDraft draft;
    draft.string("text", xml);
    return add(kMetadata, {}, draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::backgroundColor(Rgba color)
{
    TagDraft draft;
    // SWF stores this colour as RGB, without alpha.
    draft.field("color", [&] { RecordWriter::color(draft.out, color, false); });
    return add(kSetBackgroundColor, {}, draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::scriptLimits(uint16_t maxRecursion, uint16_t timeoutSeconds)
{
    TagDraft draft;
    draft.u16("max_recursion", maxRecursion);
    draft.u16("timeout", timeoutSeconds);
    return add(kScriptLimits, {}, draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::debugId(std::span<const uint8_t> id)
{
    TagDraft draft;
    draft.bytes("id", id);
    return add(kDebugId, {}, draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::enableDebugger2(std::string_view passwordHash, uint16_t reserved)
{
    TagDraft draft;
    draft.u16("reserved", reserved);
    draft.string("password", passwordHash);
    return add(kEnableDebugger2, {}, draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::enableTelemetry(std::span<const uint8_t> passwordHash, uint16_t reserved)
{
    TagDraft draft;
    draft.u16("reserved", reserved);
    draft.bytes("password", passwordHash);
    return add(kEnableTelemetry, {}, draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::frameLabel(std::string_view name, std::optional<uint8_t> anchor)
{
    TagDraft draft;
    draft.string("name", name);
    // No flag announces the anchor; a reader tells it by the byte left over after the name.
    if (anchor)
        draft.u8("anchor", *anchor);
    return add(kFrameLabel, {}, draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::sceneAndFrameLabels(const SceneLabels& scenes)
{
    TagDraft draft;
    // Scenes and labels share one form: a count, then a frame number and a name for each entry,
    // with counts and frames as variable-length integers.
    auto entries = [&](std::string_view list, std::string_view entry, const auto& items) {
        draft.field(std::string(list) + "_count", [&] { draft.out.encodedU32(static_cast<uint32_t>(items.size())); });
        for (size_t i = 0; i < items.size(); ++i) {
            RecordSink::Element element(draft.out, indexed(entry, i));
            draft.field("frame", [&] { draft.out.encodedU32(items[i].first); });
            draft.string("name", items[i].second);
        }
    };
    entries("scene", "scene", scenes.scenes);
    entries("label", "label", scenes.labels);
    return add(kDefineSceneAndFrameLabelData, {}, draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::placeObject(const PlaceObject& place)
{
    TagDraft draft;
    RecordSink& out = draft.out;
    // The first version has no flags, so id, depth and matrix are written in any case, with 0 and
    // a default matrix standing in for missing ones. Only the colour transform, at the end, may be
    // left out.
    if (place.version == 1) {
        draft.u16("id", place.id.value_or(0));
        draft.u16("depth", place.depth);
        draft.field("matrix", [&] { RecordWriter::matrix(out, place.matrix.value_or(Matrix{})); });
        if (place.cxform)
            draft.field("cxform", [&] { RecordWriter::colorTransform(out, *place.cxform, false); });
        return add(kPlaceObject, labelOf("place", place.depth), out, std::move(draft.layout));
    }
    // Optional fields are tested for presence, not value, so a visible or ratio of 0 still sets
    // its bit. A new object with id, matrix and name gives 0x2 | 0x4 | 0x20 = 0x26. The move and
    // hasImage bits have no field of their own below.
    const uint16_t computed = static_cast<uint16_t>(
        (place.move ? 0x1 : 0) | (place.id ? 0x2 : 0) | (place.matrix ? 0x4 : 0) | (place.cxform ? 0x8 : 0)
        | (place.ratio ? 0x10 : 0) | (place.name ? 0x20 : 0) | (place.clipDepth ? 0x40 : 0) | (place.clipActions ? 0x80 : 0)
        | (place.filters ? 0x100 : 0) | (place.blend ? 0x200 : 0) | (place.cacheAsBitmap ? 0x400 : 0)
        | (place.className ? 0x800 : 0) | (place.hasImage ? 0x1000 : 0) | (place.visible ? 0x2000 : 0)
        | (place.background ? 0x4000 : 0));
    // Given flags replace the word alone; the fields below still follow what is set in place, so
    // the two can disagree.
    const uint16_t flags = place.flags.value_or(computed);
    // Version 2 has one byte of flags, so it can announce fields only up to the clip actions
    // (0x80); the later versions write both bytes.
    if (place.version == 2)
        draft.u8("flags", static_cast<uint8_t>(flags));
    else
        draft.u16("flags", flags);
    draft.u16("depth", place.depth);
    // Readers take the fields in this fixed order, which is not the order of the bits: the class
    // name (0x800) comes before the id (0x2), and the clip actions (0x80) come after the
    // background (0x4000).
    if (place.className)
        draft.string("class", *place.className);
    if (place.id)
        draft.u16("id", *place.id);
    if (place.matrix)
        draft.field("matrix", [&] { RecordWriter::matrix(out, *place.matrix); });
    if (place.cxform)
        draft.field("cxform", [&] { RecordWriter::colorTransform(out, *place.cxform, true); });
    if (place.ratio)
        draft.u16("ratio", *place.ratio);
    if (place.name)
        draft.string("name", *place.name);
    if (place.clipDepth)
        draft.u16("clip_depth", *place.clipDepth);
    if (place.filters)
        draft.field("filters", [&] { RecordWriter::filterList(out, *place.filters); });
    if (place.blend)
        draft.u8("blend", *place.blend);
    if (place.cacheAsBitmap)
        draft.u8("cache", *place.cacheAsBitmap);
    if (place.visible)
        draft.u8("visible", *place.visible);
    if (place.background)
        draft.field("background", [&] { RecordWriter::color(out, *place.background, true); });
    if (place.clipActions)
        draft.bytes("clip_actions", *place.clipActions);
    if (!place.trailing.empty())
        draft.bytes("properties", place.trailing);
    // Indexed by version, with anything above 4 treated as 4. Version 1 has returned above, so its
    // slot only keeps the positions in step.
    const uint16_t codes[] = {kPlaceObject2, kPlaceObject2, kPlaceObject2, kPlaceObject3, kPlaceObject4};
    return add(codes[std::min(place.version, 4)], labelOf("place", place.depth), out, std::move(draft.layout));
}

// The id picks the tag: with one, RemoveObject holds id and depth; without one, RemoveObject2
// holds the depth alone.
Tag& MovieBuilder::removeObject(uint16_t depth, std::optional<uint16_t> id)
{
    TagDraft draft;
    if (id)
        draft.u16("id", *id);
    draft.u16("depth", depth);
    return add(id ? kRemoveObject : kRemoveObject2, labelOf("remove", depth), draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::setTabIndex(uint16_t depth, uint16_t index)
{
    TagDraft draft;
    draft.u16("depth", depth);
    draft.u16("index", index);
    return add(kSetTabIndex, {}, draft.out, std::move(draft.layout));
}

// The actions are written as given; no end action is added.
Tag& MovieBuilder::doAction(std::vector<uint8_t> actions)
{
    TagDraft draft;
    draft.bytes("actions", actions);
    return add(kDoAction, {}, draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::doInitAction(uint16_t spriteId, std::vector<uint8_t> actions)
{
    TagDraft draft;
    draft.u16("id", spriteId);
    draft.bytes("actions", actions);
    return add(kDoInitAction, labelOf("init_action", spriteId), draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::placeBitmap(uint16_t bitmapId, uint16_t depth, const Rect& bounds)
{
    TagDraft draft;
    draft.u16("id", bitmapId);
    draft.u16("depth", depth);
    draft.field("bounds", [&] { RecordWriter::rect(draft.out, bounds); });
    return add(kPlaceBitmap, labelOf("place", depth), draft.out, std::move(draft.layout));
}

void MovieBuilder::beginSprite(uint16_t id, std::optional<uint16_t> frameCount)
{
    TagDraft draft;
    draft.u16("id", id);
    draft.u16("frame_count", frameCount.value_or(0));
    add(kDefineSprite, labelOf("sprite", id), draft.out, std::move(draft.layout));
    // The index is worked out before the push, while timeline() is still the parent's list, whose
    // last tag is the new sprite. A frame count that was not given stands as 0 until endSprite
    // fills it in.
    m_openSprites.push_back(OpenSprite{timeline().size() - 1, !frameCount});
}

Tag& MovieBuilder::endSprite()
{
    if (m_openSprites.empty())
        throw std::logic_error("no sprite is open");
    // End has to be added while the sprite is still open, or it would land in the parent. After
    // the pop, timeline() is the parent again and its last tag is this sprite, since nothing joins
    // the parent while a child is open.
    end();
    const bool countFrames = m_openSprites.back().countFrames;
    m_openSprites.pop_back();
    Tag& sprite = timeline().back();
    if (countFrames) {
        // Counts the direct children only; a nested sprite keeps its ShowFrame tags in its own
        // list.
        uint16_t frames = 0;
        for (const Tag& tag : sprite.children)
            frames += tag.code == kShowFrame ? 1 : 0;
        // The count follows the two bytes of the id, low byte first: 300 frames are written as 2c
        // 01.
        sprite.body[2] = static_cast<uint8_t>(frames);
        sprite.body[3] = static_cast<uint8_t>(frames >> 8);
    }
    return sprite;
}

Tag& MovieBuilder::defineScalingGrid(uint16_t id, const Rect& grid)
{
    TagDraft draft;
    draft.u16("id", id);
    draft.field("grid", [&] { RecordWriter::rect(draft.out, grid); });
    return add(kDefineScalingGrid, labelOf("scaling_grid", id), draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::doAbc(const DoAbc& abc)
{
    TagDraft draft;
    // The old form is the bare data. The newer one puts flags and a name first, where given flags
    // win over lazy, which otherwise sets bit 0.
    if (!abc.oldForm) {
        draft.u32("flags", abc.flags.value_or(abc.lazy ? 1 : 0));
        draft.string("name", abc.name);
    }
    draft.bytes("data", abc.data);
    return add(abc.oldForm ? kDoAbc1 : kDoAbc, {}, draft.out, std::move(draft.layout));
}

namespace {

// The list shared by symbolClass, exportAssets and importAssets. The count is 16 bits wide, so a
// list may hold at most 65535 entries.
void symbolList(TagDraft& draft, const std::vector<std::pair<uint16_t, std::string>>& symbols)
{
    draft.u16("count", static_cast<uint16_t>(symbols.size()));
    for (size_t i = 0; i < symbols.size(); ++i) {
        RecordSink::Element element(draft.out, indexed("symbol", i));
        draft.u16("id", symbols[i].first);
        draft.string("name", symbols[i].second);
    }
}

}

Tag& MovieBuilder::symbolClass(const std::vector<std::pair<uint16_t, std::string>>& symbols)
{
    TagDraft draft;
    symbolList(draft, symbols);
    return add(kSymbolClass, {}, draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::exportAssets(const std::vector<std::pair<uint16_t, std::string>>& assets)
{
    TagDraft draft;
    symbolList(draft, assets);
    return add(kExportAssets, {}, draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::importAssets(int version, std::string_view url, const std::vector<std::pair<uint16_t, std::string>>& assets,
                                std::array<uint8_t, 2> reserved)
{
    TagDraft draft;
    draft.string("url", url);
    // Version 2 has two more bytes between the URL and the count; any other version is written as
    // the plain ImportAssets.
    if (version == 2)
        draft.bytes("reserved", reserved);
    symbolList(draft, assets);
    return add(version == 2 ? kImportAssets2 : kImportAssets, {}, draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::defineBinaryData(uint16_t id, std::span<const uint8_t> data, uint32_t reserved)
{
    TagDraft draft;
    draft.u16("id", id);
    draft.u32("reserved", reserved);
    draft.bytes("data", data);
    return add(kDefineBinaryData, labelOf("binary", id), draft.out, std::move(draft.layout));
}

// Writes the model as it stands, as bytes() does. Close the sprites first: an open one still lacks
// its End tag and its counted frames.
MovieImage MovieBuilder::image() const
{
    return MovieWriter::writeImage(m_movie);
}

std::vector<uint8_t> MovieBuilder::bytes() const
{
    return MovieWriter::write(m_movie);
}

}
