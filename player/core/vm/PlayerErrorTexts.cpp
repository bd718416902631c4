/*
 * Holds the player's error messages and fills in their placeholders. An id is found in kRows,
 * whose second number is the position of its text in kEnglish, and kTable binds the two arrays
 * into the form that the VM's lookup reads. writeFormattedMessage does not use the table: it takes
 * whatever pattern the caller has found and writes it piece by piece to a TextWriter, with the
 * arguments in place of the selectors. Everything here is constant, so there is no set-up to run
 * first.
 */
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
    {2024, 12},
    {2025, 13},
    {2027, 14},
    {2028, 15},
    {2030, 16},
    {2031, 17},
    {2037, 18},
    {2038, 19},
    {2039, 20},
    {2041, 21},
    {2044, 22},
    {2047, 23},
    {2048, 24},
    {2049, 25},
    {2078, 26},
    {2085, 27},
    {2086, 28},
    {2087, 29},
    {2094, 30},
    {2097, 31},
    {2122, 32},
    {2123, 33},
    {2127, 34},
    {2134, 35},
    {2136, 36},
    {2143, 37},
    {2144, 38},
    {2145, 39},
    {2146, 40},
    {2147, 41},
    {2148, 42},
    {2150, 43},
    {2159, 44},
    {2174, 45},
    {2176, 46},
    {2180, 47},
    {2193, 48},
    {3205, 49},
    {3722, 50},
    {3731, 51},
    {3736, 52},
    {3737, 53},
    {3738, 54},
    {3783, 55},
    {3800, 56},
};

// Found by position, not by id: {2008, 7} in kRows picks the eighth text here. The ids in the
// comments are for the reader only, so a text inserted for a new id needs its row at the same
// place and every later row renumbered.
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
    /* 2024 */ "An object cannot be added as a child of itself.",
    /* 2025 */ "The supplied DisplayObject must be a child of the caller.",
    /* 2027 */ "Parameter %1 must be a non-negative number; got %2.",
    /* 2028 */ "Local-with-filesystem SWF file %1 cannot access Internet URL %2.",
    /* 2030 */ "End of file was encountered.",
    /* 2031 */ "Socket Error.",
    /* 2037 */ "Functions called in incorrect sequence, or earlier call was unsuccessful.",
    /* 2038 */ "File I/O Error.",
    /* 2039 */ "Invalid remote URL protocol. The remote URL protocol must be HTTP or HTTPS.",
    /* 2041 */ "Only one file browsing session may be performed at a time.",
    /* 2044 */ "Unhandled %1:.",
    /* 2047 */ "Security sandbox violation: %1: %2 cannot access %3.",
    /* 2048 */ "Security sandbox violation: %1 cannot load data from %2.",
    /* 2049 */ "Security sandbox violation: %1 cannot upload data to %2.",
    /* 2078 */ "The name property of a Timeline-placed object cannot be modified.",
    /* 2085 */ "Parameter %1 must be non-empty string.",
    /* 2086 */ "A setting in the mms.cfg file prohibits this FileReference request.",
    /* 2087 */ "The FileReference.download() file name contains prohibited characters.",
    /* 2094 */ "Event dispatch recursion overflow.",
    /* 2097 */ "The FileFilter Array is not in the correct format.",
    /* 2122 */ "Security sandbox violation: %1: %2 cannot access %3. A policy file is required, but the checkPolicyFile flag "
               "was not set when this media was loaded.",
    /* 2123 */ "Security sandbox violation: %1: %2 cannot access %3. No policy files granted access.",
    /* 2127 */ "FileReference POST data cannot be type ByteArray.",
    /* 2134 */ "Cannot create SharedObject.",
    /* 2136 */ "The SWF file %1 contains invalid data.",
    /* 2143 */ "AccessibilityImplementation.get_accRole() must be overridden from its default.",
    /* 2144 */ "AccessibilityImplementation.get_accState() must be overridden from its default.",
    /* 2145 */ "Cumulative length of requestHeaders must be less than 8192 characters.",
    /* 2146 */ "Security sandbox violation: %1 cannot call %2 because the HTML/container parameter "
               "allowNetworking has the value %3.",
    /* 2147 */ "Forbidden protocol in URL %1.",
    /* 2148 */ "SWF file %1 cannot access local resource %2. Only local-with-filesystem and trusted local SWF files may "
               "access local resources.",
    /* 2150 */ "An object cannot be added as a child to one of it's children (or children's children, etc.).",
    /* 2159 */ "The SharedObject Object is invalid.",
    /* 2174 */ "Only one download, upload, load or save operation can be active at a time on each FileReference.",
    /* 2176 */ "Certain actions, such as those that display a pop-up window, may only be invoked upon user "
               "interaction, for example by a mouse click or button press.",
    /* 2180 */ "It is illegal to move VM1 content to a different part of the displayList when it has been loaded into VM2 "
               "content.",
    /* 2193 */ "Security sandbox violation: %1: %2 cannot access %3.",
    /* 3205 */ "Only application-sandbox content can access this feature.",
    /* 3722 */ "Event.FRAME_LABEL event can only be registered with FrameLabel object.",
    /* 3731 */ "This feature is not available within this context.",
    /* 3736 */ "MessageChannel is not a sender.",
    /* 3737 */ "MessageChannel is not a receiver.",
    /* 3738 */ "MessageChannel is closed.",
    /* 3783 */ "A Stage object cannot be added as the child of another object.",
    /* 3800 */ "This call requires %1 permission.",
};

// Catches a row without a text, or a text without a row, at compile time. It compares the lengths
// only: two texts in swapped places would still pass and give each id the other's message.
static_assert(std::size(kRows) == std::size(kEnglish));

// The row count comes from kRows itself, so adding an error does not mean changing a number here.
constexpr razuvez::VmCore::ErrorTable kTable = {kRows, kEnglish, int32_t(std::size(kRows)), 1};

} // namespace

const razuvez::VmCore::ErrorTable& playerErrorTable() { return kTable; }

// Copies the pattern in runs between selectors. With "Parameter %1 must be non-null." it writes
// the 10 characters of "Parameter ", then the first argument, then " must be non-null." after the
// loop. The pattern must not be null and must end in a zero character.
void writeFormattedMessage(razuvez::TextWriter& writer, const char* pattern,
                           std::initializer_list<razuvez::String*> arguments)
{
    constexpr int32_t kArgumentLimit = 8;
    const char* run = pattern;
    const char* p = pattern;
    for (; *p; ++p) {
        // A "%" at the very end is left in the current run and written with it after the loop.
        // Taking it for a selector would step over the terminating zero and read past the text.
        if (*p != '%' || p[1] == '\0')
            continue;
        writer.writeChars(run, size_t(p - run));
        // "%1" gives 0 and "%8" gives 7. "%9" gives 8, "%0" gives -1 and "%%" gives -12, which all
        // fail the range test and write nothing. The test for a negative value has to come before
        // the cast to size_t, which would turn it into a huge number.
        const int32_t selector = p[1] - '1';
        if (selector >= 0 && selector < kArgumentLimit && size_t(selector) < arguments.size())
            writer.writeStringOrNull(arguments.begin()[selector]);
        // Moves onto the selector character; the loop's own step then passes it. The next run
        // starts right behind it, so "%1%2" just writes an empty run between the two arguments.
        ++p;
        run = p + 1;
    }
    writer.writeChars(run, size_t(p - run));
}

} // namespace coreplayer
