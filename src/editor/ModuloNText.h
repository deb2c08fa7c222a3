#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vtx::qrt7700 {

// The text of a counter's modulo count in the counter grid: decimal, or
// upper-case hexadecimal without a prefix.
class ModuloNText {
public:
    static std::string Text(std::uint32_t value, bool hexadecimal);
    // Spaces around the number are allowed; a decimal number may carry a
    // sign, a hexadecimal one neither sign nor prefix. Nothing when the text
    // is no unsigned 32-bit number.
    static std::optional<std::uint32_t> Parse(std::string_view text, bool hexadecimal);
};

} // namespace vtx::qrt7700
