/*
 * Builds the text of runtime errors from an error id and up to three arguments. A sorted row table
 * maps each id to a position in the text table, which a binary search and a language offset turn
 * into one message. The message always starts with the error number; the descriptive text follows
 * only when a debugger is present and the id is in the core table. Formatting then fills the
 * placeholders of that pattern. The lookup takes its table as a parameter, so a table with several
 * languages can use the same path.
 */
#include "vm/core/VmCore.h"

#include <algorithm>

#include "vm/core/String.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/TextWriter.h"

namespace razuvez {

namespace {

// The core's one language; the player's table carries the others.
constexpr VmCore::ErrorTableRow kCoreErrorRows[] = {
    {1000, 0}, {1001, 1}, {1002, 2}, {1003, 3}, {1004, 4}, {1005, 5}, {1006, 6}, {1007, 7}, {1008, 8}, {1009, 9},
    {1010, 10}, {1011, 11}, {1012, 12}, {1013, 13}, {1014, 14}, {1015, 15}, {1016, 16}, {1017, 17}, {1018, 18},
    {1019, 19}, {1020, 20}, {1021, 21}, {1022, 22}, {1023, 23}, {1024, 24}, {1025, 25}, {1026, 26}, {1027, 27},
    {1028, 28}, {1029, 29}, {1030, 30}, {1031, 31}, {1032, 32}, {1033, 33}, {1034, 34}, {1035, 35}, {1037, 36},
    {1038, 37}, {1039, 38}, {1040, 39}, {1041, 40}, {1042, 41}, {1043, 42}, {1044, 43}, {1045, 44}, {1046, 45},
    {1047, 46}, {1049, 47}, {1050, 48}, {1051, 49}, {1052, 50}, {1053, 51}, {1054, 52}, {1056, 53}, {1057, 54},
    {1058, 55}, {1059, 56}, {1060, 57}, {1061, 58}, {1063, 59}, {1064, 60}, {1065, 61}, {1066, 62}, {1067, 63},
    {1068, 64}, {1069, 65}, {1070, 66}, {1071, 67}, {1072, 68}, {1073, 69}, {1074, 70}, {1075, 71}, {1076, 72},
    {1077, 73}, {1078, 74}, {1079, 75}, {1080, 76}, {1081, 77}, {1082, 78}, {1083, 79}, {1084, 80}, {1085, 81},
    {1086, 82}, {1087, 83}, {1088, 84}, {1089, 85}, {1090, 86}, {1091, 87}, {1092, 88}, {1093, 89}, {1094, 90},
    {1095, 91}, {1096, 92}, {1097, 93}, {1098, 94}, {1100, 95}, {1101, 96}, {1102, 97}, {1103, 98}, {1104, 99},
    {1107, 100}, {1108, 101}, {1109, 102}, {1110, 103}, {1111, 104}, {1112, 105}, {1113, 106}, {1114, 107},
    {1115, 108}, {1116, 109}, {1117, 110}, {1118, 111}, {1119, 112}, {1120, 113}, {1121, 114}, {1122, 115},
    {1123, 116}, {1124, 117}, {1125, 118}, {1126, 119}, {1127, 120}, {1128, 121}, {1129, 122}, {1131, 123},
    {1132, 124}, {1500, 125}, {1501, 126}, {1502, 127}, {1503, 128}, {1504, 129}, {1505, 130}, {1506, 131},
    {1507, 132}, {1508, 133}, {1510, 134}, {1511, 135}, {1512, 136}, {1513, 137}, {1514, 138}, {1515, 139},
    {1516, 140}, {1517, 141}, {1518, 142}, {1519, 143}, {1520, 144}, {1521, 145}, {2004, 146}, {2006, 147},
    {2007, 148}, {2008, 149}, {2012, 150}, {2030, 151}, {2058, 152}, {2085, 153}, {2088, 154}, {2089, 155},
    {2090, 156}, {2091, 157}, {2092, 158}, {2093, 159}, {2105, 160}, {2106, 161}, {2107, 162}, {2108, 163},
    {2173, 164}, {3735, 165},
};

// Texts stand in the order of the rows' second number, so a new text in the middle shifts every
// later index. The ids have gaps: 1035 uses text 35 but 1037 uses text 36. Neighbouring literals
// without a comma join into one entry, as for 1002 and 2173. The placeholders %1 to %3 match the
// three arguments of formatErrorMessage.
constexpr const char* kCoreErrorTexts[] = {
    /* 1000 */ "The system is out of memory.",
    /* 1001 */ "The method %1 is not implemented.",
    /* 1002 */ "Number.toPrecision has a range of 1 to 21. Number.toFixed and Number.toExponential have a range "
               "of 0 to 20. Specified value is not within expected range.",
    /* 1003 */ "The radix argument must be between 2 and 36; got %1.",
    /* 1004 */ "Method %1 was invoked on an incompatible object.",
    /* 1005 */ "Array index is not a positive integer (%1).",
    /* 1006 */ "%1 is not a function.",
    /* 1007 */ "Instantiation attempted on a non-constructor.",
    /* 1008 */ "%1 is ambiguous; Found more than one matching binding.",
    /* 1009 */ "Cannot access a property or method of a null object reference.",
    /* 1010 */ "A term is undefined and has no properties.",
    /* 1011 */ "Method %1 contained illegal opcode %2 at offset %3.",
    /* 1012 */ "The last instruction exceeded code size.",
    /* 1013 */ "Cannot call OP_findproperty when scopeDepth is 0.",
    /* 1014 */ "Class %1 could not be found.",
    /* 1015 */ "Method %1 cannot set default xml namespace",
    /* 1016 */ "Descendants operator (..) not supported on type %1.",
    /* 1017 */ "Scope stack overflow occurred.",
    /* 1018 */ "Scope stack underflow occurred.",
    /* 1019 */ "Getscopeobject %1 is out of bounds.",
    /* 1020 */ "Code cannot fall off the end of a method.",
    /* 1021 */ "At least one branch target was not on a valid instruction in the method.",
    /* 1022 */ "Type void may only be used as a function return type.",
    /* 1023 */ "Stack overflow occurred.",
    /* 1024 */ "Stack underflow occurred.",
    /* 1025 */ "An invalid register %1 was accessed.",
    /* 1026 */ "Slot %1 exceeds slotCount=%2 of %3.",
    /* 1027 */ "Method_info %1 exceeds method_count=%2.",
    /* 1028 */ "Disp_id %1 exceeds max_disp_id=%2 of %3.",
    /* 1029 */ "Disp_id %1 is undefined on %2.",
    /* 1030 */ "Stack depth is unbalanced. %1 != %2.",
    /* 1031 */ "Scope depth is unbalanced. %1 != %2.",
    /* 1032 */ "Cpool index %1 is out of range %2.",
    /* 1033 */ "Cpool entry %1 is wrong type.",
    /* 1034 */ "Type Coercion failed: cannot convert %1 to %2.",
    /* 1035 */ "Illegal super expression found in method %1.",
    /* 1037 */ "Cannot assign to a method %1 on %2.",
    /* 1038 */ "%1 is already defined.",
    /* 1039 */ "Cannot verify method until it is referenced.",
    /* 1040 */ "The right-hand side of instanceof must be a class or function.",
    /* 1041 */ "The right-hand side of operator must be a class.",
    /* 1042 */ "Not an ABC file.  major_version=%1 minor_version=%2.",
    /* 1043 */ "Invalid code_length=%1.",
    /* 1044 */ "MethodInfo-%1 unsupported flags=%2.",
    /* 1045 */ "Unsupported traits kind=%1.",
    /* 1046 */ "MethodInfo-%1 referenced before definition.",
    /* 1047 */ "No entry point was found.",
    /* 1049 */ "Prototype objects must be vanilla Objects.",
    /* 1050 */ "Cannot convert %1 to primitive.",
    /* 1051 */ "Illegal early binding access to %1.",
    /* 1052 */ "Invalid URI passed to %1 function.",
    /* 1053 */ "Illegal override of %1 in %2.",
    /* 1054 */ "Illegal range or target offsets in exception handler.",
    /* 1056 */ "Cannot create property %1 on %2.",
    /* 1057 */ "%1 can only contain methods.",
    /* 1058 */ "Illegal operand type: %1 must be %2.",
    /* 1059 */ "ClassInfo-%1 is referenced before definition.",
    /* 1060 */ "ClassInfo %1 exceeds class_count=%2.",
    /* 1061 */ "The value %1 cannot be converted to %2 without losing precision.",
    /* 1063 */ "Argument count mismatch on %1. Expected %2, got %3.",
    /* 1064 */ "Cannot call method %1 as constructor.",
    /* 1065 */ "Variable %1 is not defined.",
    /* 1066 */ "The form function('function body') is not supported.",
    /* 1067 */ "Native method %1 has illegal method body.",
    /* 1068 */ "%1 and %2 cannot be reconciled.",
    /* 1069 */ "Property %1 not found on %2 and there is no default value.",
    /* 1070 */ "Method %1 not found on %2",
    /* 1071 */ "Function %1 has already been bound to %2.",
    /* 1072 */ "Disp_id 0 is illegal.",
    /* 1073 */ "Non-override method %1 replaced because of duplicate disp_id %2.",
    /* 1074 */ "Illegal write to read-only property %1 on %2.",
    /* 1075 */ "Math is not a function.",
    /* 1076 */ "Math is not a constructor.",
    /* 1077 */ "Illegal read of write-only property %1 on %2.",
    /* 1078 */ "Illegal opcode/multiname combination: %1<%2>.",
    /* 1079 */ "Native methods are not allowed in loaded code.",
    /* 1080 */ "Illegal value for namespace.",
    /* 1081 */ "Property %1 not found on %2 and there is no default value.",
    /* 1082 */ "No default namespace has been set.",
    /* 1083 */ "The prefix \"%1\" for element \"%2\" is not bound.",
    /* 1084 */ "Element or attribute (\"%1\") does not match QName production: QName::=(NCName':')?NCName.",
    /* 1085 */ "The element type \"%1\" must be terminated by the matching end-tag \"</%2>\".",
    /* 1086 */ "The %1 method only works on lists containing one item.",
    /* 1087 */ "Assignment to indexed XML is not allowed.",
    /* 1088 */ "The markup in the document following the root element must be well-formed.",
    /* 1089 */ "Assignment to lists with more than one item is not supported.",
    /* 1090 */ "XML parser failure: element is malformed.",
    /* 1091 */ "XML parser failure: Unterminated CDATA section.",
    /* 1092 */ "XML parser failure: Unterminated XML declaration.",
    /* 1093 */ "XML parser failure: Unterminated DOCTYPE declaration.",
    /* 1094 */ "XML parser failure: Unterminated comment.",
    /* 1095 */ "XML parser failure: Unterminated attribute.",
    /* 1096 */ "XML parser failure: Unterminated element.",
    /* 1097 */ "XML parser failure: Unterminated processing instruction.",
    /* 1098 */ "Illegal prefix %1 for no namespace.",
    /* 1100 */ "Cannot supply flags when constructing one RegExp from another.",
    /* 1101 */ "Cannot verify method %1 with unknown scope.",
    /* 1102 */ "Illegal default value for type %1.",
    /* 1103 */ "Class %1 cannot extend final base class.",
    /* 1104 */ "Attribute \"%1\" was already specified for element \"%2\".",
    /* 1107 */ "The ABC data is corrupt, attempt to read out of bounds.",
    /* 1108 */ "The OP_newclass opcode was used with the incorrect base class.",
    /* 1109 */ "Attempt to directly call unbound function %1 from method %2.",
    /* 1110 */ "%1 cannot extend %2.",
    /* 1111 */ "%1 cannot implement %2.",
    /* 1112 */ "Argument count mismatch on class coercion.  Expected 1, got %1.",
    /* 1113 */ "OP_newactivation used in method without NEED_ACTIVATION flag.",
    /* 1114 */ "OP_getglobalslot or OP_setglobalslot used with no global scope.",
    /* 1115 */ "%1 is not a constructor.",
    /* 1116 */ "second argument to Function.prototype.apply must be an array.",
    /* 1117 */ "Invalid XML name: %1.",
    /* 1118 */ "Illegal cyclical loop between nodes.",
    /* 1119 */ "Delete operator is not supported with operand of type %1.",
    /* 1120 */ "Cannot delete property %1 on %2.",
    /* 1121 */ "Method %1 has a duplicate method body.",
    /* 1122 */ "Interface method %1 has illegal method body.",
    /* 1123 */ "Filter operator not supported on type %1.",
    /* 1124 */ "OP_hasnext2 requires object and index to be distinct registers.",
    /* 1125 */ "The index %1 is out of range %2.",
    /* 1126 */ "Cannot change the length of a fixed Vector.",
    /* 1127 */ "Type application attempted on a non-parameterized type.",
    /* 1128 */ "Incorrect number of type parameters for %1. Expected %2, got %3.",
    /* 1129 */ "Cyclic structure cannot be converted to JSON string.",
    /* 1131 */ "Replacer argument to JSON stringifier must be an array or a two parameter function.",
    /* 1132 */ "Invalid JSON parse input.",
    /* 1500 */ "Error occurred opening file %1.",
    /* 1501 */ "Error occurred writing to file %1.",
    /* 1502 */ "A script has executed for longer than the default timeout period of 15 seconds.",
    /* 1503 */ "A script failed to exit after 30 seconds and was terminated.",
    /* 1504 */ "End of file.",
    /* 1505 */ "The string index %1 is out of bounds; must be in range %2 to %3.",
    /* 1506 */ "The specified range is invalid.",
    /* 1507 */ "Argument %1 cannot be null.",
    /* 1508 */ "The value specified for argument %1 is invalid.",
    /* 1510 */ "When the callback argument is a method of a class, the optional this argument must be null.",
    /* 1511 */ "Worker is already started.",
    /* 1512 */ "Starting a worker that already failed is not supported.",
    /* 1513 */ "Worker has terminated.\"",
    /* 1514 */ "unlock() with no preceding matching lock().",
    /* 1515 */ "Invalid condition timeout value: %1.",
    /* 1516 */ "Condition cannot notify if associated mutex is not owned.",
    /* 1517 */ "Condition cannot notifyAll if associated mutex is not owned.",
    /* 1518 */ "Condition cannot wait if associated mutex is not owned.",
    /* 1519 */ "Condition cannot be initialized.",
    /* 1520 */ "Mutex cannot be initialized.",
    /* 1521 */ "Only the worker's parent may call start.",
    /* 2004 */ "One of the parameters is invalid.",
    /* 2006 */ "The supplied index is out of bounds.",
    /* 2007 */ "Parameter %1 must be non-null.",
    /* 2008 */ "Parameter %1 must be one of the accepted values.",
    /* 2012 */ "%1 class cannot be instantiated.",
    /* 2030 */ "End of file was encountered.",
    /* 2058 */ "There was an error decompressing the data.",
    /* 2085 */ "Parameter %1 must be non-empty string.",
    /* 2088 */ "The Proxy class does not implement getProperty. It must be overridden by a subclass.",
    /* 2089 */ "The Proxy class does not implement setProperty. It must be overridden by a subclass.",
    /* 2090 */ "The Proxy class does not implement callProperty. It must be overridden by a subclass.",
    /* 2091 */ "The Proxy class does not implement hasProperty. It must be overridden by a subclass.",
    /* 2092 */ "The Proxy class does not implement deleteProperty. It must be overridden by a subclass.",
    /* 2093 */ "The Proxy class does not implement getDescendants. It must be overridden by a subclass.",
    /* 2105 */ "The Proxy class does not implement nextNameIndex. It must be overridden by a subclass.",
    /* 2106 */ "The Proxy class does not implement nextName. It must be overridden by a subclass.",
    /* 2107 */ "The Proxy class does not implement nextValue. It must be overridden by a subclass.",
    /* 2108 */ "The value %1 is not a valid Array length.",
    /* 2173 */ "Unable to read object in stream.  The class %1 does not implement zephyl.utils.IExternalizable "
               "but is aliased to an externalizable class.",
    /* 3735 */ "This API cannot accept shared ByteArrays.",
};

// Row and text counts are tied to one constant, so adding an error means changing both tables and
// kCoreErrorCount together. Only the lengths are compared; ascending ids and matching text
// positions have to be kept by hand.
static_assert(std::size(kCoreErrorRows) == VmCore::kCoreErrorCount, "one row per text");
// The array takes its size from its entries, so a forgotten comma that joins two texts makes the
// count fall short and stops the build.
static_assert(std::size(kCoreErrorTexts) == VmCore::kCoreErrorCount, "one text per row");

// The last value is the number of languages. With one, the text array holds exactly count entries;
// with more, it would hold one block of count texts after another.
constexpr VmCore::ErrorTable kCoreErrorTable = {kCoreErrorRows, kCoreErrorTexts, VmCore::kCoreErrorCount, 1};

// Finds the row by binary search, so the rows must be in ascending order of id. The result points
// into the table and is null for an id the table lacks.
const VmCore::ErrorTableRow* findErrorRow(int32_t id, const VmCore::ErrorTable& table)
{
    const VmCore::ErrorTableRow* end = table.rows + table.count;
    // Gives the first row whose id isn't below the wanted one, which need not be a match: a search
    // for 1036 stops at the row of 1037.
    const VmCore::ErrorTableRow* row = std::lower_bound(
        table.rows, end, id, [](const VmCore::ErrorTableRow& r, int32_t wanted) { return r.id < wanted; });
    // The end test must come first, because an id above the last one, such as 4000, leaves row
    // past the table, where it can't be read.
    return row != end && row->id == id ? row : nullptr;
}

} // namespace

const VmCore::ErrorTable& VmCore::coreErrorTable()
{
    // The table and its arrays have static storage, so the reference stays valid for the life of
    // the program.
    return kCoreErrorTable;
}

// Returns the pattern, not the finished message: placeholders such as %1 are still in it. With a
// debugger, id 1009 gives "Error #1009: Cannot access a property or method of a null object
// reference."; without one it gives just "Error #1009".
String* VmCore::getErrorMessage(int32_t id)
{
    String* message = concatStrings(newStringLatin1CString("Error #"), internInt(id));
    // Checked before the lookup, so without a debugger the tables aren't searched and the
    // arguments of formatErrorMessage have no placeholder to fill.
    if (!m_debugger)
        return message;
    String* text = lookupErrorText(id, kCoreErrorTable);
    // An id outside the core table still gets its number as a message, so callers needn't check
    // that it is known.
    if (!text)
        return message;
    return concatStrings(concatStrings(message, newStringLatin1CString(": ")), text);
}

// Returns null for an unknown id, which getErrorMessage turns into a message with only the number.
String* VmCore::lookupErrorText(int32_t id, const ErrorTable& table)
{
    const ErrorTableRow* row = findErrorRow(id, table);
    if (!row)
        return nullptr;
    // A table without the asked language answers in its first one rather
    // than reading past its texts.
    int32_t language = errorMessageLanguage();
    // Negative values are caught as well, since they would index in front of the texts. The core
    // table has one language, so for it every setting ends up as 0.
    if (language < 0 || language >= table.languages)
        language = 0;
    // Texts are stored language by language, each block count entries long. In a table of 100
    // texts, language 1 and textIndex 5 select entry 105; in the core table the offset is 0 and
    // the index is textIndex itself.
    return newStringFromUtf8CString(table.texts[language * table.count + row->textIndex]);
}

// Fills the pattern in one pass over a buffer. For id 1034 with "abc" and "int" and a debugger
// present, the result is "Error #1034: Type Coercion failed: cannot convert abc to int."
String* VmCore::formatErrorMessage(int32_t id, String* arg1, String* arg2, String* arg3)
{
    String* pattern = getErrorMessage(id);
    if (!pattern)
        return emptyString();
    // Held in a named local because the pointer from c_str is used two statements later and must
    // not outlive the view.
    const StringUtf8View patternText(pattern);
    StringOutputBuffer buffer(m_gc);
    // The writer is a temporary that ends with this statement, while the buffer it writes to lives
    // on and is read below.
    TextWriter(&buffer).formatMessage(patternText.c_str(), arg1, arg2, arg3);
    // The String is made while the buffer is still in scope, and the length is passed explicitly
    // instead of being found from a terminator.
    return newStringFromUtf8(buffer.text(), buffer.length());
}

} // namespace razuvez
