#include "player/core/vm/PlayerErrorTexts.h"

#include <iterator>

#include "vm/core/TextWriter.h"

namespace coreplayer {

namespace {

// Sorted by id: looked up by binary search. Each family of natives adds its
// own ids as it arrives.
constexpr razuvez::VmCore::ErrorTableRow kRows[] = {
    {2000, 0},
    {2002, 1},
    {2003, 2},
    {2004, 3},
    {2005, 4},
    {2006, 5},
    {2007, 6},
    {2008, 7},
    {2010, 8},
    {2014, 9},
    {2022, 10},
    {2023, 11},
    {2027, 12},
    {2030, 13},
    {2031, 14},
    {2037, 15},
    {2038, 16},
    {2039, 17},
    {2041, 18},
    {2044, 19},
    {2048, 20},
    {2049, 21},
    {2085, 22},
    {2086, 23},
    {2087, 24},
    {2094, 25},
    {2097, 26},
    {2127, 27},
    {2134, 28},
    {2136, 29},
    {2143, 30},
    {2144, 31},
    {2145, 32},
    {2146, 33},
    {2159, 34},
    {2174, 35},
    {2176, 36},
    {3205, 37},
    {3722, 38},
    {3731, 39},
    {3736, 40},
    {3737, 41},
    {3738, 42},
    {3800, 43},
};

constexpr const char* kEnglish[] = {
    /* 2000 */ "No active security context.",
    /* 2002 */ "Operation attempted on invalid socket.",
    /* 2003 */ "Invalid socket port number specified.",
    /* 2004 */ "One of the parameters is invalid.",
    /* 2005 */ "Parameter %1 is of the incorrect type. Should be type %2.",
    /* 2006 */ "The supplied index is out of bounds.",
    /* 2007 */ "Parameter %1 must be non-null.",
    /* 2008 */ "Parameter %1 must be one of the accepted values.",
    /* 2010 */ "Local-with-filesystem SWF files are not permitted to use sockets.",
    /* 2014 */ "Feature is not available at this time.",
    /* 2022 */ "Class %1 must inherit from DisplayObject to link to a symbol.",
    /* 2023 */ "Class %1 must inherit from Sprite to link to the root.",
    /* 2027 */ "Parameter %1 must be a non-negative number; got %2.",
    /* 2030 */ "End of file was encountered.",
    /* 2031 */ "Socket Error.",
    /* 2037 */ "Functions called in incorrect sequence, or earlier call was unsuccessful.",
    /* 2038 */ "File I/O Error.",
    /* 2039 */ "Invalid remote URL protocol. The remote URL protocol must be HTTP or HTTPS.",
    /* 2041 */ "Only one file browsing session may be performed at a time.",
    /* 2044 */ "Unhandled %1:.",
    /* 2048 */ "Security sandbox violation: %1 cannot load data from %2.",
    /* 2049 */ "Security sandbox violation: %1 cannot upload data to %2.",
    /* 2085 */ "Parameter %1 must be non-empty string.",
    /* 2086 */ "A setting in the mms.cfg file prohibits this FileReference request.",
    /* 2087 */ "The FileReference.download() file name contains prohibited characters.",
    /* 2094 */ "Event dispatch recursion overflow.",
    /* 2097 */ "The FileFilter Array is not in the correct format.",
    /* 2127 */ "FileReference POST data cannot be type ByteArray.",
    /* 2134 */ "Cannot create SharedObject.",
    /* 2136 */ "The SWF file %1 contains invalid data.",
    /* 2143 */ "AccessibilityImplementation.get_accRole() must be overridden from its default.",
    /* 2144 */ "AccessibilityImplementation.get_accState() must be overridden from its default.",
    /* 2145 */ "Cumulative length of requestHeaders must be less than 8192 characters.",
    /* 2146 */ "Security sandbox violation: %1 cannot call %2 because the HTML/container parameter "
               "allowNetworking has the value %3.",
    /* 2159 */ "The SharedObject Object is invalid.",
    /* 2174 */ "Only one download, upload, load or save operation can be active at a time on each FileReference.",
    /* 2176 */ "Certain actions, such as those that display a pop-up window, may only be invoked upon user "
               "interaction, for example by a mouse click or button press.",
    /* 3205 */ "Only application-sandbox content can access this feature.",
    /* 3722 */ "Event.FRAME_LABEL event can only be registered with FrameLabel object.",
    /* 3731 */ "This feature is not available within this context.",
    /* 3736 */ "MessageChannel is not a sender.",
    /* 3737 */ "MessageChannel is not a receiver.",
    /* 3738 */ "MessageChannel is closed.",
    /* 3800 */ "This call requires %1 permission.",
};

static_assert(std::size(kRows) == std::size(kEnglish));

constexpr razuvez::VmCore::ErrorTable kTable = {kRows, kEnglish, int32_t(std::size(kRows)), 1};

} // namespace

const razuvez::VmCore::ErrorTable& playerErrorTable() { return kTable; }

void writeFormattedMessage(razuvez::TextWriter& writer, const char* pattern,
                           std::initializer_list<razuvez::String*> arguments)
{
    constexpr int32_t kArgumentLimit = 8;
    const char* run = pattern;
    const char* p = pattern;
    for (; *p; ++p) {
        if (*p != '%' || p[1] == '\0')
            continue;
        writer.writeChars(run, size_t(p - run));
        const int32_t selector = p[1] - '1';
        if (selector >= 0 && selector < kArgumentLimit && size_t(selector) < arguments.size())
            writer.writeStringOrNull(arguments.begin()[selector]);
        ++p;
        run = p + 1;
    }
    writer.writeChars(run, size_t(p - run));
}

} // namespace coreplayer
