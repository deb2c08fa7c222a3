#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vtx {

// Many paths kept in one buffer, so that taking the paths of a long list of
// items costs a few allocations rather than one a path.
class PathList {
public:
    void Reserve(std::size_t paths, std::size_t bytes)
    {
        m_spans.reserve(paths);
        m_text.reserve(bytes);
    }
    // The index of the path added.
    std::size_t Add(std::string_view path)
    {
        m_spans.push_back({m_text.size(), path.size()});
        m_text.append(path);
        return m_spans.size() - 1;
    }
    // Good while no path is added.
    std::string_view At(std::size_t index) const
    {
        const Span& span = m_spans[index];
        return std::string_view(m_text).substr(span.offset, span.length);
    }
    std::size_t Size() const { return m_spans.size(); }

private:
    struct Span {
        std::size_t offset;
        std::size_t length;
    };
    std::string m_text;
    std::vector<Span> m_spans;
};

} // namespace vtx
