#include "tools/swf/MovieDescription.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tools/abc/AbcWriter.h"
#include "tools/abc/CompiledCodeStub.h"
#include "tools/abc/DeclAssembler.h"
#include "tools/abc/DeclParser.h"
#include "tools/swf/DescriptionError.h"
#include "tools/swf/JpegCodec.h"

namespace swfbuild {

namespace {

const std::pair<std::string_view, uint8_t> kBlendModes[] = {
    {"normal", 1}, {"layer", 2}, {"multiply", 3}, {"screen", 4}, {"lighten", 5}, {"darken", 6}, {"difference", 7},
    {"add", 8}, {"subtract", 9}, {"invert", 10}, {"alpha", 11}, {"erase", 12}, {"overlay", 13}, {"hardlight", 14}};

std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool opensBlock(const DescriptionStatement& statement)
{
    const DescriptionToken& first = statement.tokens.front();
    if (first.kind != DescriptionToken::Kind::Word)
        return false;
    if (first.text == "font") {
        return std::none_of(statement.tokens.begin(), statement.tokens.end(), [](const DescriptionToken& token) {
            return token.kind == DescriptionToken::Kind::Word && token.text == "truetype";
        });
    }
    return first.text == "shape" || first.text == "morph" || first.text == "sprite" || first.text == "text" || first.text == "button";
}

std::vector<std::pair<uint16_t, std::string>> symbolPairs(StatementReader& r)
{
    std::vector<std::pair<uint16_t, std::string>> pairs;
    while (r.nextIsNumber()) {
        const uint16_t id = r.u16();
        pairs.push_back({id, r.string()});
    }
    return pairs;
}

}

std::string hexOperand(const std::vector<uint8_t>& bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "hex:";
    for (uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

DescribedMovie MovieDescription::build(std::string_view file, std::string_view text, const std::filesystem::path& folder)
{
    MovieDescription description(file, folder);
    description.run(DescriptionLexer::split(file, text));
    return DescribedMovie{description.m_builder.movie(), description.m_inputs};
}

DescribedMovie MovieDescription::buildFile(const std::filesystem::path& path)
{
    std::string text;
    try {
        text = readText(path);
    } catch (const std::runtime_error& error) {
        throw DescriptionError(path.string(), 0, error.what());
    }
    return build(path.string(), text, path.parent_path());
}

void MovieDescription::run(const Statements& statements)
{
    for (size_t at = 0; at < statements.size(); ++at)
        statement(statements, at);
    if (m_writeEnd)
        m_builder.end();
}

MovieDescription::Statements MovieDescription::blockBody(const Statements& statements, size_t& at, std::string_view what)
{
    const int line = statements[at].line;
    Statements body;
    int depth = 0;
    for (++at; at < statements.size(); ++at) {
        const DescriptionToken& first = statements[at].tokens.front();
        const bool isWord = first.kind == DescriptionToken::Kind::Word;
        if (isWord && first.text == "end" && depth == 0)
            return body;
        // Blocks inside a sprite nest.
        if (isWord && first.text == "end")
            --depth;
        else if (opensBlock(statements[at]))
            ++depth;
        body.push_back(statements[at]);
    }
    throw DescriptionError(m_file, line, std::string(what) + " without its end");
}

void MovieDescription::define(uint16_t id)
{
    m_defined.insert(id);
}

std::vector<uint8_t> MovieDescription::fileBytes(StatementReader& r, const std::string& name)
{
    const std::filesystem::path path = input(name);
    m_inputs.push_back(path);
    try {
        const std::string text = readText(path);
        return std::vector<uint8_t>(text.begin(), text.end());
    } catch (const std::runtime_error& error) {
        r.fail(error.what());
    }
}

void MovieDescription::applyTagOptions(StatementReader& r, Tag& tag)
{
    while (!r.done()) {
        if (r.accept("long_header"))
            tag.longForm = true;
        else if (r.accept("tag_length"))
            tag.length = r.u32();
        else
            r.expectEnd();
    }
}

void MovieDescription::statement(const Statements& statements, size_t& at)
{
    StatementReader r(m_file, statements[at]);
    const std::string keyword = r.word();
    if (keyword == "movie") {
        if (m_headerSeen || !m_builder.movie().tags.empty())
            r.fail("the movie statement comes first, once");
        header(r);
        return r.expectEnd();
    }
    m_headerSeen = true;
    try {
        dispatch(r, keyword, statements, at);
    } catch (const DescriptionError&) {
        throw;
    } catch (const std::exception& error) {
        // What the builder refuses (a count its field cannot hold, a palette
        // of too many colours) is the statement's fault.
        r.fail(error.what());
    }
}

void MovieDescription::dispatch(StatementReader& r, const std::string& keyword, const Statements& statements, size_t& at)
{
    if (keyword == "sprite")
        sprite(r, statements, at);
    else if (keyword == "shape")
        shape(r, blockBody(statements, at, "a shape"));
    else if (keyword == "morph")
        morph(r, blockBody(statements, at, "a morph shape"));
    else if (keyword == "font")
        font(r, statements, at);
    else if (keyword == "text")
        text(r, blockBody(statements, at, "a text"));
    else if (keyword == "button")
        button(r, blockBody(statements, at, "a button"));
    else if (!headerTag(r, keyword) && !controlTag(r, keyword) && !mediaTag(r, keyword) && !textTag(r, keyword) && !assetTag(r, keyword))
        r.fail("unknown element " + keyword);
}

bool MovieDescription::headerTag(StatementReader& r, const std::string& keyword)
{
    if (keyword == "frame") {
        applyTagOptions(r, m_builder.showFrame());
    } else if (keyword == "end_tag") {
        applyTagOptions(r, m_builder.end());
    } else if (keyword == "file_attributes") {
        applyTagOptions(r, m_builder.fileAttributes(r.u32()));
    } else if (keyword == "metadata") {
        applyTagOptions(r, m_builder.metadata(r.string()));
    } else if (keyword == "background") {
        applyTagOptions(r, m_builder.backgroundColor(r.color()));
    } else if (keyword == "script_limits") {
        const uint16_t recursion = r.u16();
        applyTagOptions(r, m_builder.scriptLimits(recursion, r.u16()));
    } else if (keyword == "debug_id") {
        applyTagOptions(r, m_builder.debugId(r.bytes()));
    } else if (keyword == "enable_debugger2") {
        const std::string hash = r.string();
        const uint16_t reserved = r.accept("reserved") ? r.u16() : 0;
        applyTagOptions(r, m_builder.enableDebugger2(hash, reserved));
    } else if (keyword == "enable_telemetry") {
        const std::vector<uint8_t> hash = r.nextIsBytes() ? r.bytes() : std::vector<uint8_t>{};
        const uint16_t reserved = r.accept("reserved") ? r.u16() : 0;
        applyTagOptions(r, m_builder.enableTelemetry(hash, reserved));
    } else if (keyword == "label") {
        const std::string name = r.string();
        applyTagOptions(r, m_builder.frameLabel(name, r.accept("anchor") ? std::optional<uint8_t>(1) : std::nullopt));
    } else if (keyword == "scenes") {
        SceneLabels scenes;
        while (!r.done() && r.nextIsOneOf({"scene", "frame_label"})) {
            auto& list = r.word() == "scene" ? scenes.scenes : scenes.labels;
            const uint32_t frame = r.u32();
            list.push_back({frame, r.string()});
        }
        applyTagOptions(r, m_builder.sceneAndFrameLabels(scenes));
    } else {
        return false;
    }
    return true;
}

bool MovieDescription::controlTag(StatementReader& r, const std::string& keyword)
{
    if (keyword == "place") {
        place(r);
    } else if (keyword == "remove") {
        r.expect("depth");
        const uint16_t depth = r.u16();
        const std::optional<uint16_t> id = r.accept("id") ? std::optional<uint16_t>(r.u16()) : std::nullopt;
        applyTagOptions(r, m_builder.removeObject(depth, id));
    } else if (keyword == "tab_index") {
        const uint16_t depth = r.u16();
        applyTagOptions(r, m_builder.setTabIndex(depth, r.u16()));
    } else if (keyword == "do_action") {
        applyTagOptions(r, m_builder.doAction(r.bytes()));
    } else if (keyword == "do_init_action") {
        const uint16_t id = r.u16();
        applyTagOptions(r, m_builder.doInitAction(id, r.bytes()));
    } else if (keyword == "place_bitmap") {
        const uint16_t id = r.u16();
        r.expect("depth");
        const uint16_t depth = r.u16();
        r.expect("bounds");
        applyTagOptions(r, m_builder.placeBitmap(id, depth, r.rect()));
    } else {
        return false;
    }
    return true;
}

bool MovieDescription::mediaTag(StatementReader& r, const std::string& keyword)
{
    if (keyword == "scaling_grid") {
        const uint16_t id = r.u16();
        applyTagOptions(r, m_builder.defineScalingGrid(id, r.rect()));
    } else if (keyword == "bitmap") {
        bitmap(r);
    } else if (keyword == "jpeg_tables") {
        const int quality = r.accept("quality") ? static_cast<int>(r.integer(1, 100)) : 90;
        Pixels one;
        one.width = one.height = 8;
        one.argb.assign(64, 0xff808080);
        applyTagOptions(r, m_builder.jpegTables(JpegCodec::split(JpegCodec::encode(one, quality)).tables));
    } else if (keyword == "sound") {
        sound(r);
    } else if (keyword == "stream") {
        stream(r);
    } else if (keyword == "stream_head") {
        SoundStreamHead head;
        head.version = r.accept("version") ? static_cast<int>(r.integer(1, 2)) : 1;
        r.expect("playback");
        head.playback = r.u8();
        r.expect("format");
        head.format = r.u8();
        r.expect("samples");
        head.samplesPerBlock = r.u16();
        if (r.accept("latency"))
            head.latencySeek = r.s16();
        applyTagOptions(r, m_builder.soundStreamHead(head));
    } else if (keyword == "stream_block") {
        const std::vector<uint8_t> data = r.bytes();
        std::optional<std::pair<uint16_t, int16_t>> mp3;
        if (r.accept("mp3")) {
            const uint16_t samples = r.u16();
            mp3 = {{samples, r.s16()}};
        }
        applyTagOptions(r, m_builder.soundStreamBlock(data, mp3));
    } else if (keyword == "start_sound") {
        const uint16_t id = r.u16();
        applyTagOptions(r, m_builder.startSound(id, r.soundInfo()));
    } else if (keyword == "start_sound2") {
        const std::string name = r.string();
        applyTagOptions(r, m_builder.startSound2(name, r.soundInfo()));
    } else if (keyword == "video") {
        const uint16_t id = r.u16();
        r.expect("frames");
        const uint16_t frames = r.u16();
        r.expect("width");
        const uint16_t width = r.u16();
        r.expect("height");
        const uint16_t height = r.u16();
        const uint8_t flags = r.accept("flags") ? r.u8() : 0;
        r.expect("codec");
        define(id);
        applyTagOptions(r, m_builder.defineVideoStream(id, frames, width, height, flags, r.u8()));
    } else if (keyword == "video_frame") {
        const uint16_t id = r.u16();
        const uint16_t frame = r.u16();
        applyTagOptions(r, m_builder.videoFrame(id, frame, r.bytes()));
    } else {
        return false;
    }
    return true;
}

bool MovieDescription::textTag(StatementReader& r, const std::string& keyword)
{
    if (keyword == "font_info") {
        fontInfo(r);
    } else if (keyword == "align_zones") {
        alignZones(r);
    } else if (keyword == "font4") {
        const uint16_t id = r.u16();
        r.expect("name");
        const std::string name = r.string();
        uint8_t flags = 0;
        std::vector<uint8_t> data;
        while (!r.done() && r.nextIsOneOf({"bold", "italic", "data", "file"})) {
            const std::string option = r.word();
            if (option == "bold")
                flags |= 1;
            else if (option == "italic")
                flags |= 2;
            else
                data = option == "data" ? r.bytes() : fileBytes(r, r.string());
        }
        define(id);
        applyTagOptions(r, m_builder.defineFont4(id, flags, name, data));
    } else if (keyword == "edit_text") {
        editText(r);
    } else if (keyword == "text_settings") {
        const uint16_t id = r.u16();
        const uint8_t flags = r.accept("flags") ? r.u8() : 0;
        const float thickness = r.accept("thickness") ? static_cast<float>(r.number()) : 0;
        const float sharpness = r.accept("sharpness") ? static_cast<float>(r.number()) : 0;
        applyTagOptions(r, m_builder.csmTextSettings(id, flags, thickness, sharpness));
    } else if (keyword == "button_sound") {
        const uint16_t id = r.u16();
        std::array<std::pair<uint16_t, SoundInfo>, 4> sounds{};
        for (auto& entry : sounds) {
            entry.first = r.u16();
            entry.second = r.soundInfo();
        }
        applyTagOptions(r, m_builder.defineButtonSound(id, sounds));
    } else if (keyword == "button_cxform") {
        const uint16_t id = r.u16();
        std::vector<ColorTransform> cxforms;
        while (r.accept("cxform"))
            cxforms.push_back(r.colorTransform(false));
        applyTagOptions(r, m_builder.defineButtonCxform(id, cxforms));
    } else {
        return false;
    }
    return true;
}

bool MovieDescription::assetTag(StatementReader& r, const std::string& keyword)
{
    if (keyword == "abc") {
        abc(r);
    } else if (keyword == "symbol") {
        applyTagOptions(r, m_builder.symbolClass(symbolPairs(r)));
    } else if (keyword == "export") {
        applyTagOptions(r, m_builder.exportAssets(symbolPairs(r)));
    } else if (keyword == "import") {
        const int version = r.accept("version") ? static_cast<int>(r.integer(1, 2)) : 1;
        const std::string url = r.string();
        const std::vector<std::pair<uint16_t, std::string>> assets = symbolPairs(r);
        std::array<uint8_t, 2> reserved{1, 0};
        if (r.accept("reserved")) {
            reserved[0] = r.u8();
            reserved[1] = r.u8();
        }
        for (const auto& asset : assets)
            define(asset.first);
        applyTagOptions(r, m_builder.importAssets(version, url, assets, reserved));
    } else if (keyword == "binary") {
        const uint16_t id = r.u16();
        const std::vector<uint8_t> data = r.accept("file") ? fileBytes(r, r.string()) : r.bytes();
        const uint32_t reserved = r.accept("reserved") ? r.u32() : 0;
        define(id);
        applyTagOptions(r, m_builder.defineBinaryData(id, data, reserved));
    } else if (keyword == "tag") {
        const uint16_t code = static_cast<uint16_t>(r.integer(0, 1023));
        applyTagOptions(r, m_builder.raw(code, r.nextIsBytes() ? r.bytes() : std::vector<uint8_t>{}));
    } else {
        return false;
    }
    return true;
}

void MovieDescription::header(StatementReader& r)
{
    MovieHeader& header = m_builder.header();
    while (!r.done()) {
        const std::string option = r.word();
        if (option == "version") {
            header.version = r.u8();
        } else if (option == "size") {
            header.frame.xmax = r.twips();
            header.frame.ymax = r.twips();
        } else if (option == "frame") {
            header.frame = r.rect();
        } else if (option == "rate") {
            header.rate = static_cast<uint16_t>(r.fixed8());
        } else if (option == "compression") {
            const std::string kind = r.word();
            if (kind == "none")
                header.compression = Compression::None;
            else if (kind == "zlib")
                header.compression = Compression::Zlib;
            else if (kind == "lzma")
                header.compression = Compression::Lzma;
            else
                r.fail("unknown compression " + kind);
        } else if (option == "signature") {
            header.signature = r.string();
        } else if (option == "length") {
            header.fileLength = r.u32();
        } else if (option == "frames") {
            header.frameCount = r.u16();
        } else if (option == "no_end") {
            m_writeEnd = false;
        } else {
            r.fail("unknown element " + option);
        }
    }
    m_headerSeen = true;
}

void MovieDescription::place(StatementReader& r)
{
    PlaceObject place;
    if (r.nextIsNumber())
        place.id = r.u16();
    r.expect("depth");
    place.depth = r.u16();
    std::optional<int> version;
    bool raw = false;
    while (!r.done() && !r.nextIsOneOf({"long_header", "tag_length"})) {
        const std::string option = r.word();
        if (option == "version") {
            version = static_cast<int>(r.integer(1, 4));
        } else if (option == "move") {
            place.move = true;
        } else if (option == "matrix") {
            place.matrix = r.matrix();
        } else if (option == "cxform") {
            place.cxform = r.colorTransform(version != 1);
        } else if (option == "ratio") {
            place.ratio = r.u16();
        } else if (option == "name") {
            place.name = r.string();
        } else if (option == "clip_depth") {
            place.clipDepth = r.u16();
        } else if (option == "clip_actions") {
            place.clipActions = r.bytes();
        } else if (option == "filter") {
            if (!place.filters)
                place.filters.emplace();
            place.filters->push_back(r.filter());
        } else if (option == "blend") {
            if (r.nextIsNumber()) {
                place.blend = r.u8();
            } else {
                const std::string mode = r.word();
                const auto* found = std::find_if(std::begin(kBlendModes), std::end(kBlendModes), [&](const auto& m) { return m.first == mode; });
                if (found == std::end(kBlendModes))
                    r.fail("unknown blend mode " + mode);
                place.blend = found->second;
            }
        } else if (option == "cache") {
            place.cacheAsBitmap = r.u8();
        } else if (option == "visible") {
            place.visible = r.u8();
        } else if (option == "background") {
            place.background = r.color();
        } else if (option == "class") {
            place.className = r.string();
        } else if (option == "image") {
            place.hasImage = true;
        } else if (option == "properties") {
            place.trailing = r.bytes();
        } else if (option == "flags") {
            place.flags = r.u16();
        } else if (option == "raw") {
            raw = true;
        } else {
            r.fail("unknown element " + option);
        }
    }
    const bool needs3 = place.filters || place.blend || place.cacheAsBitmap || place.className || place.hasImage || place.visible
        || place.background;
    place.version = version.value_or(!place.trailing.empty() ? 4 : needs3 ? 3 : 2);
    if (place.id && !raw && !m_defined.contains(*place.id))
        r.fail("place of undefined character " + std::to_string(*place.id));
    if (place.version == 1 && !place.id)
        r.fail("PlaceObject names a character");
    applyTagOptions(r, m_builder.placeObject(place));
}

void MovieDescription::sprite(StatementReader& r, const Statements& statements, size_t& at)
{
    const uint16_t id = r.u16();
    const std::optional<uint16_t> frames = r.accept("frames") ? std::optional<uint16_t>(r.u16()) : std::nullopt;
    r.expectEnd();
    define(id);
    const Statements body = blockBody(statements, at, "a sprite");
    m_builder.beginSprite(id, frames);
    for (size_t inner = 0; inner < body.size(); ++inner)
        statement(body, inner);
    m_builder.endSprite();
}

void MovieDescription::abc(StatementReader& r)
{
    DoAbc abc;
    abc.name = "frame";
    std::vector<uint8_t> data;
    while (!r.done() && !r.nextIsOneOf({"long_header", "tag_length"})) {
        const std::string option = r.word();
        if (option == "version") {
            abc.oldForm = r.integer(1, 2) == 1;
        } else if (option == "lazy") {
            abc.lazy = true;
        } else if (option == "name") {
            abc.name = r.string();
        } else if (option == "flags") {
            abc.flags = r.u32();
        } else if (option == "data") {
            abc.data = r.bytes();
        } else if (option == "file") {
            abc.data = fileBytes(r, r.string());
        } else if (option == "decl") {
            std::vector<abcasm::FileDecl> files;
            while (!r.done() && !r.nextIsOneOf({"long_header", "tag_length"}) && !r.nextIsNumber()) {
                const std::vector<uint8_t> text = fileBytes(r, r.string());
                const std::filesystem::path path = m_inputs.back();
                try {
                    files.push_back(abcasm::DeclParser::parse(path.string(), std::string_view(reinterpret_cast<const char*>(text.data()), text.size())));
                } catch (const std::runtime_error& error) {
                    r.fail(error.what());
                }
            }
            try {
                const abcasm::Assembly assembly = abcasm::DeclAssembler::assemble(files);
                const std::vector<uint8_t> block = abcasm::AbcWriter::write(assembly.block);
                const auto stub = abcasm::CompiledCodeStub::forBlock(block);
                abc.data.assign(stub.begin(), stub.end());
            } catch (const std::runtime_error& error) {
                r.fail(error.what());
            }
        } else {
            r.fail("unknown element " + option);
        }
    }
    applyTagOptions(r, m_builder.doAbc(abc));
}

}
