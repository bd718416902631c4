#pragma once

// The message types of the debugger connection, in both directions. A
// frame is the payload length (u32), the type (u32) and the payload, all
// little-endian.

#include <cstdint>

namespace coreplayer::debugger {

// Sent by the player.
enum Outgoing : uint32_t {
    kMenuState = 0,
    kFocusProperty = 1,
    kPlayerExit = 2,
    kObjectCreated = 3,
    kObjectRemoved = 4,
    kTrace = 5,
    kTargetNotFound = 6,
    kRecursionLimit = 7,
    kErrorKind2 = 8,
    kPrototypeChainTooLong = 9,
    kVariableText = 10,
    kVariableDeleted = 11,
    kPlayerOption = 12,
    kObjectPath = 13,
    kScriptFile = 14,
    kInitialInformationComplete = 15,
    kStopped = 16,
    kResumed = 17,
    kBreakpointsSet = 19,
    kScriptCount = 20,
    kScriptFileRemoved = 21,
    kBreakpointsRemoved = 22,
    kSwfSwdMismatch = 23,
    kUrlOpenFailure = 24,
    kFrameProcessed = 25,
    kVersion = 26,
    kStack = 27,
    kVariableTyped = 28,
    kSquelchState = 29,
    kVariable = 30,
    kFrame = 31,
    kOptionValue = 32,
    kException = 36,
    kStackUnderflow = 37,
    kZeroLimit = 38,
    kScriptStuck = 39,
    kWatchResult = 33,
    kBreakReason = 40,
    kConsoleError = 44,
    kWatchResultWide = 55,
    kCallResult = 54,
    kExpressionResult = 57,
    kIsolateAnnouncement = 58,
    kIsolateExit = 59,
    kIsolateList = 60,
    kIsolateSelected = 61,
    kIsolatePrefix = 62,
};

// Sent by the debugger.
enum Incoming : uint32_t {
    kZoomIn = 0,
    kZoomOut = 1,
    kZoom100 = 2,
    kHome = 3,
    kSetQuality = 4,
    kTogglePlay = 5,
    kToggleLoop = 6,
    kRewind = 7,
    kForward = 8,
    kBack = 9,
    kPrint = 10,
    kSetVariable = 11,
    kSetProperty = 12,
    kExitDebugging = 13,
    kSetFocus = 14,
    kContinue = 15,
    kSuspend = 16,
    kSetBreakpoint = 17,
    kClearBreakpoint = 18,
    kClearAllBreakpoints = 19,
    kStepOver = 20,
    kStepInto = 21,
    kStepOut = 22,
    kProcessed = 23,
    kSetSquelch = 24,
    kGetVariable = 25,
    kGetFrame = 26,
    kGetOption = 27,
    kSetOption = 28,
    kAddWatch = 29,
    kRemoveWatch = 30,
    kGetVariableInvokingGetters = 34,
    kGetBreakReason = 35,
    kCallFunction = 48,
    kAddWatchWide = 49,
    kRemoveWatchWide = 50,
    kEvaluateOperator = 52,
    kListIsolates = 53,
    kSelectIsolate = 54,
};

// Value type codes of a variable record.
enum ValueType : uint16_t {
    kNumberValue = 0,
    kBooleanValue = 1,
    kStringValue = 2,
    kObjectValue = 3,
    kClipValue = 4,
    kNullValue = 5,
    kUndefinedValue = 6,
    kNamespaceValue = 18,
    kClassHeaderValue = 19,
};

// The width the player announces for its object ids.
constexpr uint8_t kIdWidth = 8;
// Bytes of a frame before its payload.
constexpr uint32_t kFrameHeaderLength = 8;
// The largest payload a peer may send; a longer frame closes the
// connection rather than holding memory for bytes that may never come.
constexpr uint32_t kMaxPayloadLength = 16u << 20;

} // namespace coreplayer::debugger
