#pragma once

// The ids of the script errors the runtime raises, each number written once
// so that every place raising the same error agrees on it. The texts live
// with the core's error table.

#include <cstdint>

namespace razuvez {

inline constexpr int32_t kErrNotAFunction = 1006;
inline constexpr int32_t kErrNotAConstructor = 1007;
inline constexpr int32_t kErrAmbiguousBinding = 1008;
inline constexpr int32_t kErrNullObjectReference = 1009;
inline constexpr int32_t kErrUndefinedTerm = 1010;
inline constexpr int32_t kErrClassNotFound = 1014;
inline constexpr int32_t kErrDescendants = 1016;
inline constexpr int32_t kErrTypeCoercion = 1034;
inline constexpr int32_t kErrAssignToMethod = 1037;
inline constexpr int32_t kErrInstanceOfNotClass = 1040;
inline constexpr int32_t kErrNotAClass = 1041;
inline constexpr int32_t kErrConvertToPrimitive = 1050;
inline constexpr int32_t kErrInvalidURI = 1052;
inline constexpr int32_t kErrIllegalOverride = 1053;
inline constexpr int32_t kErrCannotCreateProperty = 1056;
inline constexpr int32_t kErrInterfaceSlot = 1057;
inline constexpr int32_t kErrCannotCallMethodAsConstructor = 1064;
inline constexpr int32_t kErrPropertyNotFound = 1069;
inline constexpr int32_t kErrWriteReadOnly = 1074;
inline constexpr int32_t kErrReadWriteOnly = 1077;
inline constexpr int32_t kErrNoDefaultNamespace = 1082;
inline constexpr int32_t kErrPropertyNotFoundInSet = 1081;
inline constexpr int32_t kErrCorruptAbc = 1107;
inline constexpr int32_t kErrNotConstructor = 1115;
inline constexpr int32_t kErrNotParameterized = 1127;
inline constexpr int32_t kErrRangeInvalid = 1506;
inline constexpr int32_t kErrNullArgument = 2007;
inline constexpr int32_t kErrCannotInstantiate = 2012;
inline constexpr int32_t kErrEmptyStringArgument = 2085;

} // namespace razuvez
