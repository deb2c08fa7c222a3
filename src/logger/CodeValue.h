#pragma once

#include <cstddef>
#include <functional>

namespace vtx::qrt7700 {

// A settings code wrapped as an object, so a list entry can hold "no code".
// Code objects compare and hash by their inner code only.
template <class E>
class CodeValue {
public:
    using Code = E;

    constexpr explicit CodeValue(E value) : m_value(value) {}

    constexpr E Value() const { return m_value; }

    friend constexpr bool operator==(const CodeValue&, const CodeValue&) = default;

private:
    E m_value;
};

// Hash of a code object: the hash of its inner code.
template <class T>
struct CodeValueHash {
    std::size_t operator()(const T& code) const { return std::hash<typename T::Code>{}(code.Value()); }
};

} // namespace vtx::qrt7700
