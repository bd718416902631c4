/*
 * Checks an application and publisher identifier pair and answers with negative status codes,
 * since no identifier is ever produced. The length query does the validating, and the derive call
 * builds on its answer.
 */
#include "platform/ios/system/ApplicationIds.h"

#include <algorithm>

namespace vyr {

namespace {

constexpr size_t kApplicationIdLimit = 213;
constexpr size_t kPublisherDigits = 40;
constexpr std::string_view kPublisherSuffix = ".1";

// Spelled-out ranges keep the test to ASCII whatever the locale.
bool isAsciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

} // namespace

bool ApplicationIds::isValidApplicationId(std::string_view id)
{
    // The limit itself is excluded: 212 characters pass, 213 do not.
    if (id.empty() || id.size() >= kApplicationIdLimit)
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) { return isAsciiLetterOrDigit(c) || c == '.' || c == '-'; });
}

bool ApplicationIds::isValidPublisherId(std::string_view id)
{
    if (id.empty())
        return true;
    // The exact length of 42 is settled first, so the scan of the first 40 characters below stays
    // in range.
    if (id.size() != kPublisherDigits + kPublisherSuffix.size() || !id.ends_with(kPublisherSuffix))
        return false;
    return std::all_of(id.begin(), id.begin() + kPublisherDigits, isHexDigit);
}

int32_t ApplicationIds::derivedIdLength(std::string_view applicationId, std::string_view publisherId)
{
    // The application identifier is judged first, so a pair with both invalid answers -1.
    if (!isValidApplicationId(applicationId))
        return kInvalidApplicationId;
    if (!isValidPublisherId(publisherId))
        return kInvalidPublisherId;
    return kNoDerivedId;
}

int32_t ApplicationIds::deriveId(std::string_view applicationId, std::string_view publisherId, char*, size_t size)
{
    const int32_t length = derivedIdLength(applicationId, publisherId);
    if (length != kNoDerivedId)
        return length;
    // Reached just for a valid pair: size 0 answers -4, any other size -3. The buffer is never
    // written.
    return size == 0 ? kNoRoom : kNoDerivedId;
}

razuvez::String* ApplicationIds::derivedIdString(razuvez::Toplevel*, const char*, const char*) { return nullptr; }

} // namespace vyr
