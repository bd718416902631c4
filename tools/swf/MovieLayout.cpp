#include "tools/swf/MovieLayout.h"

#include <stdexcept>

namespace swfbuild {

Span MovieLayout::at(std::string_view name) const
{
    auto it = m_spans.find(name);
    if (it == m_spans.end())
        throw std::out_of_range("no element named " + std::string(name));
    return it->second;
}

void MovieLayout::merge(const MovieLayout& inner, std::string_view prefix, size_t base)
{
    for (const auto& [name, span] : inner.m_spans)
        record(std::string(prefix) + "." + name, Span{span.offset + base, span.length});
}

void MovieLayout::splice(size_t offset, size_t removed, size_t inserted)
{
    const size_t end = offset + removed;
    for (auto it = m_spans.begin(); it != m_spans.end();) {
        Span& span = it->second;
        if (span.end() <= offset && span.offset < end) {
            ++it;
        } else if (span.offset >= end) {
            span.offset = span.offset + inserted - removed;
            ++it;
        } else if (span.offset <= offset && span.end() >= end) {
            span.length = span.length + inserted - removed;
            ++it;
        } else {
            it = m_spans.erase(it);
        }
    }
}

void MovieLayout::truncate(size_t length)
{
    std::erase_if(m_spans, [length](const auto& entry) { return entry.second.end() > length; });
}

}
