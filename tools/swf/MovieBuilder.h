#pragma once

// Builds a Movie a tag at a time, each tag's body encoded from its fields with
// the layout of its parts (MovieLayout) and a label naming it by id or depth.
// Tags go to the current timeline: the movie's, or a sprite's between
// beginSprite and endSprite. Nothing is checked here: ids need not be
// defined, so that a test can place a missing character; the description
// front end checks what a description may not do.
//
// Malformed movies come from the model (header().signature, .version,
// .fileLength, .frameCount; Tag::length, Tag::longForm; raw bit counts and
// counts of the records; raw() tags) or from MovieImage edits of the written
// bytes (see MovieImage.h for which edit reaches which refusal).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/swf/Movie.h"
#include "tools/swf/MovieImage.h"
#include "tools/swf/MovieTags.h"
#include "tools/swf/RecordSink.h"
#include "tools/swf/SoundEncoder.h"

namespace swfbuild {

class MovieBuilder {
public:
    explicit MovieBuilder(MovieHeader header = {});

    Movie& movie() { return m_movie; }
    MovieHeader& header() { return m_movie.header; }

    Tag& raw(uint16_t code, std::vector<uint8_t> body, std::string label = {});

    Tag& showFrame();
    Tag& end();
    Tag& fileAttributes(uint32_t flags);
    Tag& metadata(std::string_view xml);
    Tag& backgroundColor(Rgba color);
    Tag& scriptLimits(uint16_t maxRecursion, uint16_t timeoutSeconds);
    Tag& debugId(std::span<const uint8_t> id);
    Tag& enableDebugger2(std::string_view passwordHash, uint16_t reserved = 0);
    Tag& enableTelemetry(std::span<const uint8_t> passwordHash, uint16_t reserved = 0);
    Tag& frameLabel(std::string_view name, std::optional<uint8_t> anchor = std::nullopt);
    Tag& sceneAndFrameLabels(const SceneLabels& scenes);
    Tag& placeObject(const PlaceObject& place);
    Tag& removeObject(uint16_t depth, std::optional<uint16_t> id = std::nullopt);
    Tag& setTabIndex(uint16_t depth, uint16_t index);
    Tag& doAction(std::vector<uint8_t> actions);
    Tag& doInitAction(uint16_t spriteId, std::vector<uint8_t> actions);
    Tag& placeBitmap(uint16_t bitmapId, uint16_t depth, const Rect& bounds);

    // A sprite: its tags follow until endSprite, which adds End; the frame
    // count is its ShowFrame tags unless given.
    void beginSprite(uint16_t id, std::optional<uint16_t> frameCount = std::nullopt);
    Tag& endSprite();

    Tag& defineShape(const DefineShape& shape);
    Tag& defineMorphShape(const DefineMorphShape& morph);
    Tag& defineScalingGrid(uint16_t id, const Rect& grid);

    Tag& defineBitsLossless(const DefineBitsLossless& bitmap);
    Tag& defineBitsJpeg(const DefineBitsJpeg& bitmap);
    Tag& jpegTables(std::vector<uint8_t> tables);

    Tag& defineSound(const DefineSound& sound);
    Tag& soundStreamHead(const SoundStreamHead& head);
    // MP3 blocks carry their sample count and seek before the data.
    Tag& soundStreamBlock(std::span<const uint8_t> data, std::optional<std::pair<uint16_t, int16_t>> mp3 = std::nullopt);
    // A streaming sound: its head now, then one block before each later
    // ShowFrame of this timeline until the blocks run out.
    Tag& streamSound(const SoundStreamHead& head, std::vector<StreamBlock> blocks);
    Tag& startSound(uint16_t id, const SoundInfo& info);
    Tag& startSound2(std::string_view className, const SoundInfo& info);
    Tag& defineVideoStream(uint16_t id, uint16_t frames, uint16_t width, uint16_t height, uint8_t flags, uint8_t codec);
    Tag& videoFrame(uint16_t streamId, uint16_t frame, std::span<const uint8_t> data);

    Tag& defineFont(uint16_t id, const std::vector<Shape>& glyphs);
    Tag& defineFont2(const DefineFont2& font);
    Tag& defineFontInfo(const DefineFontInfo& info);
    Tag& defineFontAlignZones(uint16_t fontId, uint8_t csmHint, const std::vector<AlignZone>& zones);
    Tag& defineFont4(uint16_t id, uint8_t flags, std::string_view name, std::span<const uint8_t> data);
    Tag& defineText(const DefineText& text);
    Tag& defineEditText(const DefineEditText& text);
    Tag& csmTextSettings(uint16_t id, uint8_t flags, float thickness, float sharpness);

    Tag& defineButton(const DefineButton& button);
    Tag& defineButtonSound(uint16_t buttonId, const std::array<std::pair<uint16_t, SoundInfo>, 4>& sounds);
    Tag& defineButtonCxform(uint16_t buttonId, const std::vector<ColorTransform>& cxforms);

    Tag& doAbc(const DoAbc& abc);
    Tag& symbolClass(const std::vector<std::pair<uint16_t, std::string>>& symbols);
    Tag& exportAssets(const std::vector<std::pair<uint16_t, std::string>>& assets);
    Tag& importAssets(int version, std::string_view url, const std::vector<std::pair<uint16_t, std::string>>& assets,
                      std::array<uint8_t, 2> reserved = {1, 0});
    Tag& defineBinaryData(uint16_t id, std::span<const uint8_t> data, uint32_t reserved = 0);

    MovieImage image() const;
    std::vector<uint8_t> bytes() const;

private:
    Tag& add(uint16_t code, std::string label, RecordSink& body, MovieLayout layout);
    std::vector<Tag>& timeline();

    Movie m_movie;
    struct OpenSprite {
        size_t index;  // in its parent's list
        bool countFrames;
    };
    // Innermost last.
    std::vector<OpenSprite> m_openSprites;
    std::vector<StreamBlock> m_pendingBlocks;
    size_t m_nextBlock = 0;
    size_t m_streamDepth = 0;
};

std::string labelOf(std::string_view kind, uint32_t key);

}
