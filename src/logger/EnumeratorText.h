#pragma once

#include <optional>
#include <string_view>

namespace vtx {

// Lists of bare code values show each value by its enumerator name, and a
// chosen text turns back into the code by that name. Provided for eAIMode,
// eAIUnits, eDIFormat, eCIMode, eDAQDuration and eDAQPacing.
class EnumeratorText {
public:
    // The enumerator name of a value; empty for a value without a name.
    template <class E>
    static std::string_view Name(E value);
    // The value of an enumerator name (exact spelling), or nothing.
    template <class E>
    static std::optional<E> Parse(std::string_view name);
};

} // namespace vtx
