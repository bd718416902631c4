#pragma once

// Reading the filter records of a display tag into filters. Each record is
// an id byte and, for ids 0 to 7, the kind's fields; other ids stand alone
// and give no filter.

#include <cstdint>

namespace coreplayer {

class FilterList;
class NodeList;
class SwfStream;

// Appends the list's filters at the stream's position in record order and
// answers the position after the list. 0 when the list runs past the tag's
// end (the stream's error left as it was), and when the stream is in error
// or outside its data or a record is cut short (the error set); the filters
// read so far stay.
int32_t ParseFilterList(NodeList& list, SwfStream& stream);

// The filters of a placement's list; false when its bytes end too soon.
bool ParseFilterList(NodeList& list, const FilterList& placement);

} // namespace coreplayer
