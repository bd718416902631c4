/*
 * Keeps the error of a refused shader check in the caller's report and turns it into message
 * arguments when it is raised. Every report function fills a pending error that ends up in record,
 * which raises it at once through the report's sink or, when collecting, leaves it for a later
 * raiseAgalError. Text is formatted only at raising, from the report's current program name,
 * operand name and token, so these must still describe the failing token then.
 */
#include "player/gpu/agal/AgalErrorReport.h"

#include <cstdio>
#include <cstring>

#include "player/gpu/device3d/Context3DErrorSink.h"

namespace coreplayer::agal {

void AgalErrorReport::setProgramName(const char* name)
{
    // A null name becomes empty, and a name over 15 characters is cut to fit the buffer with its
    // terminator.
    std::snprintf(programName, sizeof(programName), "%s", name ? name : "");
}

void AgalErrorReport::setTokenNumber(uint32_t n) { std::snprintf(tokenText, sizeof(tokenText), "%u", n); }

AgalErrorArguments argumentsOf(const AgalErrorReport& report)
{
    AgalErrorArguments out;
    const PendingError& pending = report.pending;
    // Two numbers in one message need different slots, or the second would overwrite the first's
    // digits.
    auto number = [&out](int32_t slot, int32_t value) {
        std::snprintf(out.numbers[slot], sizeof(out.numbers[slot]), "%d", value);
        return std::string_view(out.numbers[slot]);
    };
    auto set = [&out](std::initializer_list<std::string_view> values) {
        for (std::string_view value : values)
            out.values[out.count++] = value;
    };
    switch (pending.kind) {
    case ErrorKind::kNameToken:
        set({report.programName, report.tokenText});
        break;
    case ErrorKind::kNameValueToken:
        set({report.programName, number(0, pending.value), report.tokenText});
        break;
    // A missing opcode still fills its place with an empty string, so the token stays the third
    // argument.
    case ErrorKind::kNameOpcodeToken:
        set({report.programName, pending.opcode ? pending.opcode->name : "", report.tokenText});
        break;
    case ErrorKind::kText:
        set({report.valueText});
        break;
    case ErrorKind::kOperand:
        set({report.programName, report.operandName, report.tokenText, number(0, pending.value)});
        break;
    case ErrorKind::kNativeLimit:
        set({pending.vertex ? "vertex" : "fragment", number(0, pending.limit), number(1, pending.count)});
        break;
    case ErrorKind::kNone:
    case ErrorKind::kBare:
        break;
    }
    return out;
}

void initAgalErrorReport(AgalErrorReport& report, Context3DErrorSink* environment, bool collectOnly)
{
    // Names, token and any pending error are wiped too, so set them after this call.
    report = AgalErrorReport();
    report.environment = environment;
    report.collectOnly = collectOnly;
}

void raiseAgalError(const AgalErrorReport& report)
{
    const AgalErrorArguments arguments = argumentsOf(report);
    const std::string_view* v = arguments.values;
    const int32_t id = report.pending.id;
    // The environment must not be null here; record checks it, a caller raising a collected error
    // does so itself.
    Context3DErrorSink& sink = *report.environment;
    // The sink takes an initializer list; every kind has at most four.
    switch (arguments.count) {
    // No case breaks: raise must not return, as this function's noreturn declaration also
    // requires.
    case 0:
        sink.raise(Context3DErrorSink::kError, id, {});
    case 1:
        sink.raise(Context3DErrorSink::kError, id, {v[0]});
    case 2:
        sink.raise(Context3DErrorSink::kError, id, {v[0], v[1]});
    case 3:
        sink.raise(Context3DErrorSink::kError, id, {v[0], v[1], v[2]});
    default:
        sink.raise(Context3DErrorSink::kError, id, {v[0], v[1], v[2], v[3]});
    }
}

namespace {

bool record(AgalErrorReport* report, const PendingError& pending)
{
    // Nothing is stored without an environment, so failed() stays false and only the returned
    // false tells of the refusal.
    if (!report || !report->environment)
        return false;
    // Stored before raising because raiseAgalError reads it from the report; while collecting, a
    // later error replaces an earlier one.
    report->pending = pending;
    if (!report->collectOnly)
        raiseAgalError(*report);
    return false;
}

} // namespace

bool reportError(AgalErrorReport* report, ErrorKind kind, int32_t id, int32_t value, const OpcodeInfo* opcode)
{
    PendingError pending;
    pending.kind = kind;
    pending.id = id;
    pending.value = value;
    pending.opcode = opcode;
    return record(report, pending);
}

bool reportAgalValueError(AgalErrorReport* report, int32_t id, const char* text)
{
    // Only the pointer is kept, so a collected error needs the text alive until it is raised.
    if (report && report->environment)
        report->valueText = text ? text : "";
    return reportError(report, ErrorKind::kText, id);
}

bool reportNativeLimitError(AgalErrorReport* report, int32_t id, int32_t limit, int32_t count, bool vertex)
{
    PendingError pending;
    pending.kind = ErrorKind::kNativeLimit;
    pending.id = id;
    pending.limit = limit;
    pending.count = count;
    pending.vertex = vertex;
    return record(report, pending);
}

} // namespace coreplayer::agal
