# Writes the bytes of an assembled program as a header's array:
#   cmake -DINPUT=<bytes> -DOUTPUT=<header> -DNAMESPACE=<ns> -DNAME=<array> -P EmbedProgram.cmake
file(READ ${INPUT} _hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " _bytes "${_hex}")
file(WRITE ${OUTPUT} "#pragma once\n\n#include <cstdint>\n\nnamespace ${NAMESPACE} {\n"
     "inline constexpr uint8_t ${NAME}[] = {${_bytes}};\n} // namespace ${NAMESPACE}\n")
