#pragma once

#include <cstddef>
#include <cstdint>

namespace tallix_test {

// Decodes the bytes as a settings image and checks what must hold for any
// input; with roundTrip also that the decoded record encodes into an image
// that settles after one encode-decode round. Aborts on a violation.
void DecodeFuzzInput(const uint8_t* data, std::size_t size, bool roundTrip);

} // namespace tallix_test
