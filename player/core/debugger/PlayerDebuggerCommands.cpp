// The player's commands a debugger session runs: the debugger's menu
// messages, and the text commands a host writes as one XML element whose
// attributes are the arguments.

#include <charconv>

#include "player/core/debugger/DebuggerMessages.h"
#include "player/core/debugger/DebuggerPayloadReader.h"
#include "player/core/debugger/DebuggerPlayerLink.h"
#include "player/core/debugger/DebuggerRequestHandler.h"
#include "player/core/debugger/PlayerDebugger.h"
#include "player/core/util/XmlScanner.h"

namespace coreplayer {

namespace {

// Player commands are read as the oldest movies' XML.
constexpr int32_t kCommandSwfVersion = 5;

bool namesEqual(std::string_view a, std::string_view b) { return DebuggerSessionOptions::namesEqual(a, b); }

// An integer attribute: decimal, 0 when absent or not a number.
uint64_t integerAttribute(const XmlToken& element, const char* name)
{
    const std::string* text = element.findAttribute(name);
    uint64_t value = 0;
    // Parsing stops at the first character that is not a digit, so "12abc" gives 12. A sign, a
    // leading space or a number too large for 64 bits gives 0.
    if (text && std::from_chars(text->data(), text->data() + text->size(), value).ec != std::errc())
        value = 0;
    return value;
}

// The command names that are menu messages without arguments.
struct MenuCommand {
    const char* name;
    uint32_t type;
};
// runPlayerCommand runs these with an empty payload, so a message that reads arguments must not be
// added here; SETQUALITY has its own branch for that reason.
constexpr MenuCommand kMenuCommands[] = {
    {"ZOOMIN", debugger::kZoomIn},  {"ZOOM100", debugger::kZoom100}, {"ZOOMOUT", debugger::kZoomOut},
    {"HOME", debugger::kHome},      {"FORWARD", debugger::kForward}, {"BACK", debugger::kBack},
    {"REWIND", debugger::kRewind},  {"PRINT", debugger::kPrint},
};

} // namespace

// True means the type was a menu message and is dealt with. The reader is touched for kSetQuality
// alone, so the other types accept an empty one.
bool PlayerDebugger::runMenuCommand(uint32_t type, DebuggerPayloadReader& reader)
{
    switch (type) {
    case debugger::kZoomIn:
        // The factor works inversely: 0.5 zooms in and 2 zooms out.
        m_link.zoomView(0.5);
        return true;
    case debugger::kZoomOut:
        m_link.zoomView(2);
        return true;
    case debugger::kZoom100:
        m_link.zoom100();
        return true;
    case debugger::kHome:
        m_link.showAll();
        return true;
    case debugger::kSetQuality:
        m_link.setQualityByName(reader.readText());
        return true;
    case debugger::kTogglePlay:
        m_link.togglePlay();
        return true;
    case debugger::kToggleLoop:
        m_link.toggleLoop();
        return true;
    case debugger::kRewind:
        // Frames count from 0 here, so forward from frame 4 asks for frame 5.
        m_link.gotoFrame(0);
        return true;
    case debugger::kForward:
        m_link.gotoFrame(m_link.currentFrame() + 1);
        return true;
    case debugger::kBack:
        m_link.gotoFrame(m_link.currentFrame() - 1);
        return true;
    case debugger::kPrint:
        return true;
    default:
        return false;
    }
}

void PlayerDebugger::runPlayerCommand(const std::string& text)
{
    XmlScanner scanner;
    scanner.start(text.c_str(), kCommandSwfVersion, m_link.useCodePage(), false);
    XmlToken element;
    // Just the first token counts: text before the element makes the whole command do nothing, and
    // whatever follows the element is not looked at.
    if (scanner.nextToken(element, playerEntityTable()) != XmlScanner::kToken || element.kind != XmlToken::kElement)
        return;
    const std::string& command = element.text;
    for (const MenuCommand& menu : kMenuCommands) {
        if (namesEqual(command, menu.name)) {
            // A reader over no bytes stands in for the payload a debugger message would bring.
            DebuggerPayloadReader none(nullptr, 0);
            runMenuCommand(menu.type, none);
            return;
        }
    }
    if (namesEqual(command, "EXIT")) {
        endSession(false);
    } else if (namesEqual(command, "TOGGLE")) {
        const std::string* id = element.findAttribute("ID");
        // A TOGGLE without an ID, or with one not listed below, changes nothing.
        if (!id)
            return;
        if (namesEqual(*id, "PLAY"))
            m_link.togglePlay();
        else if (namesEqual(*id, "LOOP"))
            m_link.toggleLoop();
        else if (namesEqual(*id, "HIGHQUALITY"))
            m_link.toggleHighQuality();
    } else if (namesEqual(command, "SETQUALITY")) {
        if (const std::string* value = element.findAttribute("VALUE"))
            m_link.setQualityByName(*value);
    } else if (namesEqual(command, "SETVARIABLE")) {
        const std::string* name = element.findAttribute("NAME");
        const std::string* value = element.findAttribute("VALUE");
        const std::string* type = element.findAttribute("TYPE");
        // NAME, VALUE and TYPE must all be present, though they may be empty. OBJECT may be
        // missing and then counts as 0.
        if (!name || !value || !type || !m_handler)
            return;
        // The same request as the debugger's set-variable message.
        DataRecorder request;
        // The order is fixed by the message: object as 64 bits, name, type, then value.
        // OBJECT="12" NAME="x" TYPE="t" VALUE="3" is written as 12, "x", "t", "3", with the type
        // ahead of the value whatever the attribute order.
        request.appendU64(integerAttribute(element, "OBJECT"));
        request.appendText(*name);
        request.appendText(*type);
        request.appendText(*value);
        // The handler gets its own copy of the bytes as a vector, without the message header, just
        // the payload.
        m_handler->handleRequest(*this, debugger::kSetVariable,
                                 std::vector<uint8_t>(request.data(), request.data() + request.length()));
    }
}

} // namespace coreplayer
