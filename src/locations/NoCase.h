#pragma once

#include <string_view>

namespace vtx {

// Case-insensitive comparison of model text. Only the letters a to z fold, and
// characters compare as signed bytes, so bytes from 0x80 up (UTF-8 sequences)
// sort before every 7-bit character. Item order depends on exactly this, so it
// must not follow the process locale.
bool caseInsCompare(char a, char b);
bool caseInsLessThan(char a, char b);
bool nocase_compare(std::string_view a, std::string_view b);
bool nocase_less_than(std::string_view a, std::string_view b);

} // namespace vtx
