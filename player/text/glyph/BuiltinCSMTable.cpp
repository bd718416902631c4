/*
 * Holds constant cutoff rows and copies them into a CSMTable as font records. Each record names a
 * font and style and points to a row set, which several fonts may share. The fill walks a set up
 * to its end row, turns points into pixels and appends the rows to a new record. Lookups later
 * pick the rows around a glyph's size and interpolate between them, so a set is a curve with
 * corners at its rows.
 */
#include "player/text/glyph/BuiltinCSMTable.h"

namespace coreplayer {

namespace {

// Sizes in points; cutoffs in pixels as the table is used.
struct BuiltinRow {
    // Must be above zero in a real row, because the fill stops at the first size that is not.
    float pointSize;
    // Takes the values of CSMEntry::kDark (0) and kLight (1); sizes are bracketed within one
    // class, so each class forms its own curve.
    int32_t colorType;
    float insideCutoff;
    float outsideCutoff;
};

struct BuiltinRecord {
    const char* name;
    // Uses the CSMFontRecord style numbers: 0 is regular and 2 is italic.
    int32_t style;
    // Carries no count, so the set it points to has to finish with kEndOfRows or the fill would
    // read past the array.
    const BuiltinRow* rows;
};

// Its zero size ends the fill loop and is never copied into a record.
constexpr BuiltinRow kEndOfRows{0, 0, 0, 0};
// This is 96 / 72, so 9 points become 12 pixels and 12 points become 16.
constexpr float kPointsToPixels = 1.3333334f;

// The repeated rows carry equal cutoffs, so it does not matter which of two equal sizes a lookup
// takes. Below 21.33 pixels only the 16 point row brackets the size, and its cutoffs apply
// unchanged.
const BuiltinRow kSetA[] = {
    {16, 1, 0.5f, -0.56f},
    {32, 1, 0.8f, -0.8f},
    {16, 1, 0.5f, -0.56f},
    {32, 1, 0.8f, -0.8f},
    {16, 0, 0.5f, -0.56f},
    {32, 0, 0.8f, -0.8f},
    {16, 0, 0.5f, -0.56f},
    {32, 0, 0.8f, -0.8f},
    kEndOfRows,
};

// The dark rows for 9 and 13 points are equal, which keeps the dark cutoffs constant from 12 to
// 17.33 pixels.
const BuiltinRow kSetB[] = {
    {6, 0, 0.304f, -0.405f},
    {8, 0, 0.373f, -0.407f},
    {9, 0, 0.56f, -0.42f},
    {13, 0, 0.56f, -0.42f},
    {20, 0, 0.61f, -0.47f},
    {6, 1, 0.075f, -0.675f},
    {9, 1, 0.255f, -0.595f},
    {12, 1, 0.4f, -0.54f},
    {20, 1, 0.65f, -0.55f},
    kEndOfRows,
};

const BuiltinRow kSetC[] = {
    {6, 0, 0.436f, -0.44f},
    {8, 0, 0.494f, -0.43f},
    {9, 0, 0.56f, -0.42f},
    {13, 0, 0.56f, -0.42f},
    {20, 0, 0.61f, -0.47f},
    {6, 1, 0.075f, -0.675f},
    {9, 1, 0.305f, -0.545f},
    {12, 1, 0.44f, -0.5f},
    {20, 1, 0.65f, -0.55f},
    kEndOfRows,
};

// At 12 pixels a dark glyph lies halfway between the 8 and 16 pixel rows and gets 0.416 and
// -0.416.
const BuiltinRow kSetD[] = {
    {6, 0, 0.316f, -0.416f},
    {12, 0, 0.516f, -0.416f},
    {20, 0, 0.65f, -0.55f},
    {6, 1, 0.065f, -0.685f},
    {9, 1, 0.155f, -0.695f},
    {12, 1, 0.32f, -0.62f},
    {20, 1, 0.55f, -0.65f},
    kEndOfRows,
};

// Equal dark rows at 6 and 12 points hold the cutoffs level up to 16 pixels; they move only
// towards the 20 point row.
const BuiltinRow kSetE[] = {
    {6, 0, 0.56f, -0.42f},
    {12, 0, 0.56f, -0.42f},
    {20, 0, 0.61f, -0.47f},
    {6, 1, 0.175f, -0.575f},
    {9, 1, 0.455f, -0.395f},
    {12, 1, 0.52f, -0.42f},
    {20, 1, 0.65f, -0.55f},
    kEndOfRows,
};

// With no light row at 9 points, a light glyph of 12 pixels takes the mean of its neighbours,
// 0.4455 and -0.458.
const BuiltinRow kSetF[] = {
    {6, 0, 0.77f, -0.29f},
    {12, 0, 0.54f, -0.44f},
    {20, 0, 0.65f, -0.55f},
    {6, 1, 0.393f, -0.473f},
    {12, 1, 0.498f, -0.443f},
    {20, 1, 0.695f, -0.637f},
    kEndOfRows,
};

const BuiltinRow kSetG[] = {
    {6, 0, 0.336f, -0.485f},
    {12, 0, 0.54f, -0.44f},
    {20, 0, 0.65f, -0.55f},
    {6, 1, 0.105f, -0.765f},
    {9, 1, 0.195f, -0.835f},
    {12, 1, 0.32f, -0.76f},
    {20, 1, 0.4f, -0.8f},
    kEndOfRows,
};

// The dark inside cutoff dips at 9 points before it rises again, so dropping the middle rows would
// change the curve and not merely thin it out.
const BuiltinRow kSetH[] = {
    {6, 0, 0.25f, -0.53f},
    {9, 0, 0.2f, -0.44f},
    {10, 0, 0.238f, -0.438f},
    {20, 0, 0.4f, -0.6f},
    {6, 1, 0.075f, -0.825f},
    {9, 1, 0.025f, -0.825f},
    {12, 1, 0.12f, -0.82f},
    {20, 1, 0.34f, -0.86f},
    kEndOfRows,
};

const BuiltinRow kSetI[] = {
    {6, 0, 0.33f, -0.45f},
    {12, 0, 0.53f, -0.43f},
    {20, 0, 0.65f, -0.55f},
    {6, 1, 0.035f, -0.715f},
    {9, 1, 0.115f, -0.735f},
    {12, 1, 0.29f, -0.65f},
    {20, 1, 0.54f, -0.66f},
    kEndOfRows,
};

const BuiltinRow kSetJ[] = {
    {6, 0, 0.365f, -0.415f},
    {12, 0, 0.53f, -0.43f},
    {20, 0, 0.65f, -0.55f},
    {6, 1, 0.075f, -0.675f},
    {9, 1, 0.305f, -0.545f},
    {12, 1, 0.44f, -0.5f},
    {20, 1, 0.65f, -0.55f},
    kEndOfRows,
};

const BuiltinRow kSetK[] = {
    {6, 0, 0.336f, -0.485f},
    {10, 0, 0.238f, -0.438f},
    {20, 0, 0.4f, -0.6f},
    {6, 1, 0.01f, -0.781f},
    {10, 1, 0.059f, -0.824f},
    {20, 1, 0.34f, -0.86f},
    kEndOfRows,
};

const BuiltinRow kSetL[] = {
    {6, 0, 0.56f, -0.5f},
    {8, 0, 0.56f, -0.5f},
    {9, 0, 0.55f, -0.48f},
    {10, 0, 0.575f, -0.475f},
    {20, 0, 0.65f, -0.55f},
    {6, 1, 0.025f, -0.725f},
    {9, 1, 0.155f, -0.895f},
    {12, 1, 0.235f, -0.815f},
    {20, 1, 0.41f, -0.79f},
    kEndOfRows,
};

const BuiltinRow kSetM[] = {
    {6, 0, 0.315f, -0.465f},
    {12, 0, 0.53f, -0.43f},
    {20, 0, 0.65f, -0.55f},
    {6, 1, 0.025f, -0.725f},
    {6, 1, 0.105f, -0.745f},
    {12, 1, 0.18f, -0.76f},
    {20, 1, 0.41f, -0.79f},
    kEndOfRows,
};

const BuiltinRow kSetN[] = {
    {6, 0, 0.373f, -0.407f},
    {8, 0, 0.49f, -0.39f},
    {9, 0, 0.56f, -0.42f},
    {13, 0, 0.56f, -0.42f},
    {20, 0, 0.61f, -0.47f},
    {6, 1, 0.075f, -0.675f},
    {9, 1, 0.255f, -0.595f},
    {12, 1, 0.39f, -0.55f},
    {20, 1, 0.65f, -0.55f},
    kEndOfRows,
};

// Both dark rows are equal, so dark text gets 0.77 and -0.29 at any size; sizes beyond the end
// rows reuse the nearest one.
const BuiltinRow kSetO[] = {
    {6, 0, 0.77f, -0.29f},
    {20, 0, 0.77f, -0.29f},
    {6, 1, 0.075f, -0.675f},
    {9, 1, 0.45f, -0.405f},
    {12, 1, 0.57f, -0.37f},
    {20, 1, 0.7f, -0.5f},
    kEndOfRows,
};

const BuiltinRow kSetP[] = {
    {6, 0, 0.337f, -0.437f},
    {12, 0, 0.53f, -0.43f},
    {20, 0, 0.65f, -0.55f},
    {6, 1, 0.015f, -0.735f},
    {9, 1, 0.065f, -0.785f},
    {12, 1, 0.21f, -0.73f},
    {20, 1, 0.32f, -0.88f},
    kEndOfRows,
};

const BuiltinRow kSetQ[] = {
    {6, 0, 0.42f, -0.36f},
    {8, 0, 0.49f, -0.39f},
    {9, 0, 0.56f, -0.42f},
    {13, 0, 0.56f, -0.42f},
    {20, 0, 0.61f, -0.47f},
    {6, 1, 0.075f, -0.675f},
    {9, 1, 0.255f, -0.595f},
    {12, 1, 0.44f, -0.5f},
    {20, 1, 0.65f, -0.55f},
    kEndOfRows,
};

// Names are matched exactly, case included. No entry has a bold style, so a bold request that
// finds nothing in a custom table drops to the regular entry of its name. The "default" entry
// answers for names found nowhere whose family class is not 0, 1 or 2.
const BuiltinRecord kRecords[] = {
    {"default", 0, kSetA},
    {"Andale Mono IPA", 0, kSetB},
    {"Arial", 0, kSetC},
    {"Arial Italic", 0, kSetC},
    {"Arial", 2, kSetD},
    {"Arial Black", 0, kSetE},
    {"Bell MT", 0, kSetB},
    {"Bernard MT Condensed", 0, kSetF},
    {"Bodoni MT", 0, kSetG},
    {"Bookman OS", 0, kSetC},
    {"Calisto MT", 0, kSetB},
    {"Castellar", 0, kSetH},
    {"Centaur", 0, kSetG},
    {"Century Gothic", 0, kSetI},
    {"Century Schoolbook", 0, kSetC},
    {"Colona MT", 0, kSetB},
    {"Comic Sans MS", 0, kSetJ},
    {"Courier New", 0, kSetH},
    {"Curlz MT", 0, kSetK},
    {"Engravers MT", 0, kSetG},
    {"Felix Titling", 0, kSetG},
    {"Footlight MT Light", 0, kSetG},
    {"Forte", 0, kSetE},
    {"Garamond", 0, kSetG},
    {"Georgia", 0, kSetL},
    {"Georgia", 2, kSetM},
    {"Gill Sans MT", 0, kSetC},
    {"Helvetica", 0, kSetN},
    {"Impact", 0, kSetO},
    {"Imprint MT Shadow", 0, kSetG},
    {"Lucida Console", 0, kSetC},
    {"Lucida Sans Regular", 0, kSetC},
    {"Matura MT Script Capitals", 0, kSetE},
    {"OCR A Extended", 0, kSetC},
    {"Old English Text MT", 0, kSetC},
    {"Onyx", 0, kSetC},
    {"Palace Script MT", 0, kSetG},
    {"Perpetua", 0, kSetG},
    {"Perpetua Titling MT Light", 0, kSetH},
    {"Rockwell", 0, kSetC},
    {"Script MT Bold", 0, kSetE},
    {"Tahoma", 0, kSetC},
    {"Times New Roman", 0, kSetG},
    {"Times New Roman", 2, kSetP},
    {"Trebuchet MS", 0, kSetQ},
    {"Tw Cen MT", 0, kSetC},
    {"Verdana", 0, kSetB},
    {"Webdings", 0, kSetE},
    {"Windgdings", 0, kSetE},
};

} // namespace

void fillBuiltinCSMTable(CSMTable& table)
{
    // A second call would otherwise append every record again; a table that already holds any
    // record is left as it is.
    if (!table.empty())
        return;
    for (const BuiltinRecord& source : kRecords) {
        // Appending without a search is enough because no name and style pair occurs twice in
        // kRecords.
        CSMFontRecord* record = table.appendRecord(source.name, source.style);
        // The effective cutoffs start at 0 since they depend on the glyph's size and are computed
        // in CSMEntry::interpolate.
        for (const BuiltinRow* row = source.rows; row->pointSize > 0; ++row)
            record->appendRow({row->pointSize * kPointsToPixels, row->colorType, row->insideCutoff, row->outsideCutoff,
                               1.0f, 0, 0});
    }
}

} // namespace coreplayer
