#pragma once

// The receiving side of a multipart/form-data body (RFC 7578 over RFC
// 2046's framing), as a server reads an upload: the boundary from the
// Content-Type value, then each part's header fields, its form name and file
// name (the quoted texts as sent, percent-escapes left in) and its bytes.

#include <strings.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vyr {

struct ReceivedPart {
    std::vector<std::pair<std::string, std::string>> headers;
    std::string name;
    std::optional<std::string> fileName;
    std::string data;
};

class MultipartReceiver {
public:
    // The parts of a well-formed body, none when the body is not one: no
    // boundary, a delimiter line with more than padding after it, a part
    // without the blank line after its head, or no closing delimiter.
    static std::optional<std::vector<ReceivedPart>> parse(std::string_view contentType, std::string_view body)
    {
        const std::optional<std::string> boundary = parameter(contentType, "boundary");
        if (!mediaTypeIs(contentType, "multipart/form-data") || !boundary || boundary->empty() || boundary->size() > 70)
            return std::nullopt;
        const std::string delimiter = "--" + *boundary;
        size_t at = delimiter.size();
        if (!body.starts_with(delimiter)) {
            const size_t first = body.find("\r\n" + delimiter);
            if (first == std::string_view::npos)
                return std::nullopt;
            at += first + 2;
        }
        std::vector<ReceivedPart> parts;
        for (;;) {
            if (body.substr(at, 2) == "--")
                return parts;
            at = body.find_first_not_of(" \t", at);
            if (at == std::string_view::npos || body.substr(at, 2) != "\r\n")
                return std::nullopt;
            at += 2;
            const size_t next = body.find("\r\n" + delimiter, at);
            if (next == std::string_view::npos)
                return std::nullopt;
            std::optional<ReceivedPart> part = readPart(body.substr(at, next - at));
            if (!part)
                return std::nullopt;
            parts.push_back(std::move(*part));
            at = next + 2 + delimiter.size();
        }
    }

    // A parameter of a header value ("name=value" or name="value", the
    // name in any case); the quoted form is taken as it stands up to the
    // next quote.
    static std::optional<std::string> parameter(std::string_view value, std::string_view name)
    {
        for (size_t at = value.find(';'); at != std::string_view::npos;) {
            const size_t start = value.find_first_not_of(" \t", at + 1);
            if (start == std::string_view::npos)
                return std::nullopt;
            const size_t equals = value.find('=', start);
            if (equals == std::string_view::npos)
                return std::nullopt;
            std::string_view key = value.substr(start, equals - start);
            while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
                key.remove_suffix(1);
            std::string text;
            size_t end;
            if (equals + 1 < value.size() && value[equals + 1] == '"') {
                const size_t close = value.find('"', equals + 2);
                if (close == std::string_view::npos)
                    return std::nullopt;
                text = value.substr(equals + 2, close - equals - 2);
                end = value.find(';', close);
            } else {
                end = value.find(';', equals);
                std::string_view token = value.substr(equals + 1, end == std::string_view::npos ? end : end - equals - 1);
                while (!token.empty() && (token.back() == ' ' || token.back() == '\t'))
                    token.remove_suffix(1);
                text = token;
            }
            if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0)
                return text;
            at = end;
        }
        return std::nullopt;
    }

private:
    static bool mediaTypeIs(std::string_view value, std::string_view type)
    {
        std::string_view media = value.substr(0, value.find(';'));
        while (!media.empty() && (media.back() == ' ' || media.back() == '\t'))
            media.remove_suffix(1);
        return media.size() == type.size() && strncasecmp(media.data(), type.data(), type.size()) == 0;
    }

    static std::optional<ReceivedPart> readPart(std::string_view raw)
    {
        ReceivedPart part;
        size_t at = 0;
        while (raw.substr(at, 2) != "\r\n") {
            const size_t lineEnd = raw.find("\r\n", at);
            if (lineEnd == std::string_view::npos)
                return std::nullopt;
            const std::string_view line = raw.substr(at, lineEnd - at);
            const size_t colon = line.find(':');
            if (colon == std::string_view::npos)
                return std::nullopt;
            const size_t valueStart = line.find_first_not_of(" \t", colon + 1);
            part.headers.emplace_back(line.substr(0, colon),
                                      valueStart == std::string_view::npos ? "" : line.substr(valueStart));
            at = lineEnd + 2;
        }
        part.data = raw.substr(at + 2);
        for (const auto& [field, value] : part.headers) {
            if (strcasecmp(field.c_str(), "Content-Disposition") != 0)
                continue;
            part.name = parameter(value, "name").value_or("");
            part.fileName = parameter(value, "filename");
        }
        return part;
    }
};

} // namespace vyr
