#include "player/core/runtime/UITextTable.h"

#include <expat.h>

#include <vector>

#include "player/core/runtime/BundleUITextTable.h"
#include "player/core/runtime/ProcessCleanup.h"
#include "player/core/util/TextEncodings.h"
#include "vm/core/StringUtf8View.h"

namespace coreplayer {

namespace {

UITextTable* processTable = nullptr;

// Deletes the process's table with the runtime's other process-wide objects.
class UITextTableCleanup final : public ProcessCleanup {
public:
    ~UITextTableCleanup() override
    {
        delete processTable;
        processTable = nullptr;
    }
};

// The file's text as UTF-8: a UTF-16 mark (FE FF big-endian, FF FE little-
// endian) converts what follows, a UTF-8 mark is skipped, anything else is
// taken as UTF-8.
std::string textOfFile(const std::vector<uint8_t>& bytes, size_t length)
{
    const bool bigEndian = length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
    const bool littleEndian = length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return std::string(reinterpret_cast<const char*>(bytes.data()) + 3, length - 3);
    if (!bigEndian && !littleEndian)
        return std::string(reinterpret_cast<const char*>(bytes.data()), length);
    std::u16string units;
    for (size_t i = 2; i + 1 < length; i += 2)
        units.push_back(bigEndian ? char16_t(bytes[i] << 8 | bytes[i + 1]) : char16_t(bytes[i + 1] << 8 | bytes[i]));
    const int32_t count = int32_t(units.size());
    std::string text(size_t(encodeUtf16(units.data(), count, nullptr, 0)), '\0');
    encodeUtf16(units.data(), count, reinterpret_cast<uint8_t*>(text.data()), int32_t(text.size()));
    return text;
}

// Walks asf > str[name] > val and keeps the first text of each val; a later
// val of a name replaces an earlier one.
struct UITextParse {
    std::map<std::string, std::string>* texts = nullptr;
    int depth = 0;
    bool inAsf = false;
    bool inStr = false;
    std::string name;
    bool inVal = false;
    // The val's first child so far: text being gathered, or settled.
    bool gathering = false;
    bool settled = false;
    std::string text;

    void settle()
    {
        if (gathering)
            (*texts)[name] = text;
        gathering = false;
        settled = true;
    }
};

const char* attribute(const XML_Char** attributes, const char* wanted)
{
    for (int i = 0; attributes[i]; i += 2)
        if (std::string_view(attributes[i]) == wanted)
            return attributes[i + 1];
    return nullptr;
}

void onElementStart(void* data, const XML_Char* element, const XML_Char** attributes)
{
    auto* parse = static_cast<UITextParse*>(data);
    const std::string_view tag(element);
    ++parse->depth;
    if (parse->inVal) {
        if (parse->gathering)
            parse->settle();
        return;
    }
    if (parse->depth == 1) {
        parse->inAsf = tag == "asf";
    } else if (parse->depth == 2 && parse->inAsf && tag == "str") {
        const char* name = attribute(attributes, "name");
        parse->inStr = name != nullptr;
        parse->name = name ? name : "";
    } else if (parse->depth == 3 && parse->inStr && tag == "val") {
        parse->inVal = true;
        parse->gathering = false;
        parse->settled = false;
        parse->text.clear();
    }
}

void onElementEnd(void* data, const XML_Char*)
{
    auto* parse = static_cast<UITextParse*>(data);
    if (parse->inVal && parse->depth == 3) {
        parse->settle();
        parse->inVal = false;
    } else if (parse->depth == 2) {
        parse->inStr = false;
    } else if (parse->depth == 1) {
        parse->inAsf = false;
    }
    --parse->depth;
}

void onCharacters(void* data, const XML_Char* characters, int length)
{
    auto* parse = static_cast<UITextParse*>(data);
    if (!parse->inVal || parse->depth != 3 || parse->settled)
        return;
    parse->gathering = true;
    parse->text.append(characters, size_t(length));
}

} // namespace

UITextTable* UITextTable::instance(CorePlayer* player)
{
    if (!processTable) {
        processTable = new BundleUITextTable(player);
        new UITextTableCleanup();
    }
    return processTable;
}

std::string_view UITextTable::lookup(razuvez::String* name)
{
    return lookup(std::string(razuvez::StringUtf8View(name).c_str()));
}

std::string_view UITextTable::lookup(const std::string& name)
{
    if (!m_loaded)
        load();
    const auto it = m_texts.find(name);
    return it == m_texts.end() ? std::string_view() : std::string_view(it->second);
}

bool UITextTable::load()
{
    std::string path;
    int64_t size = 0;
    if (!locateFile(path) || !fileSize(path, size) || size < 0)
        return false;
    // Two zero bytes end the text in either width.
    std::vector<uint8_t> bytes(size_t(size) + 2, 0);
    if (readFile(path, bytes.data(), size) != size)
        return false;
    return parse(textOfFile(bytes, size_t(size)));
}

bool UITextTable::parse(const std::string& utf8)
{
    std::map<std::string, std::string> texts;
    UITextParse walk;
    walk.texts = &texts;
    // The text is UTF-8 whatever its declaration says.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser)
        return false;
    XML_SetUserData(parser, &walk);
    XML_SetElementHandler(parser, onElementStart, onElementEnd);
    XML_SetCharacterDataHandler(parser, onCharacters);
    const bool parsed = XML_Parse(parser, utf8.data(), int(utf8.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!parsed)
        return false;
    m_texts = std::move(texts);
    m_loaded = true;
    return true;
}

} // namespace coreplayer
