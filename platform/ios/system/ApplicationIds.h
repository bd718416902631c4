#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace razuvez {
class String;
class Toplevel;
} // namespace razuvez

namespace vyr {

// The checks of application and publisher identifiers. This device derives
// no identifier from them: a valid pair answers kNoDerivedId.
class ApplicationIds {
public:
    static constexpr int32_t kInvalidApplicationId = -1;
    static constexpr int32_t kInvalidPublisherId = -2;
    static constexpr int32_t kNoDerivedId = -3;
    static constexpr int32_t kNoRoom = -4;

    // Letters, digits, "." and "-", fewer than 213 of them.
    static bool isValidApplicationId(std::string_view id);
    // None at all, or 40 hexadecimal digits followed by ".1".
    static bool isValidPublisherId(std::string_view id);

    static int32_t derivedIdLength(std::string_view applicationId, std::string_view publisherId);
    static int32_t deriveId(std::string_view applicationId, std::string_view publisherId, char* buffer, size_t size);
    // The derived identifier as a script string: always null here, as the
    // device derives none.
    static razuvez::String* derivedIdString(razuvez::Toplevel* toplevel, const char* applicationId,
                                            const char* publisherId);
};

} // namespace vyr
