// Decoding of settings images from arbitrary bytes: a libFuzzer entry point,
// also driven by the standalone driver that the tests run.
#include "DecodeFuzzTarget.h"

#include "logger/USB2440QRTConfig.h"
#include "logger/USB2440QRTEncoder.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using vtx::Config;
using vtx::qrt7700::USB2440QRTConfig;
using vtx::qrt7700::USB2440QRTEncoder;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "decode fuzz: %s\n", what);
    std::abort();
}

bool SameWords(const Config::_Image_& a, const Config::_Image_& b)
{
    return a.wordCount == b.wordCount
           && std::memcmp(a.buffer.get(), b.buffer.get(), 2 * std::size_t{a.wordCount}) == 0;
}

// Decodes image into a new record and returns the record's new image.
Config::ImagePtr Recode(const Config::ImagePtr& image)
{
    USB2440QRTConfig record(vtx::USB2440QRT);
    const uint32_t end = USB2440QRTEncoder(record).Decode(image);
    // What the encoder writes holds no end word, so it decodes to its end.
    if (end != 2 * image->wordCount + 2)
        Fail("an encoded image stopped decoding early");
    return USB2440QRTEncoder(record).Image();
}

} // namespace

namespace tallix_test {

void DecodeFuzzInput(const uint8_t* data, std::size_t size, bool roundTrip)
{
    // Words as a settings file is read: low byte first, an odd last byte
    // padded with a zero byte.
    const std::size_t words = (size + 1) / 2;
    std::shared_ptr<uint16_t[]> buffer(new uint16_t[words]);
    for (std::size_t i = 0; i < words; ++i) {
        const uint16_t high = 2 * i + 1 < size ? data[2 * i + 1] : 0;
        buffer[i] = static_cast<uint16_t>(data[2 * i] | (high << 8));
    }
    const auto image = std::make_shared<Config::_Image_>();
    image->wordCount = static_cast<uint32_t>(words);
    image->buffer = std::move(buffer);

    USB2440QRTConfig record(vtx::USB2440QRT);
    USB2440QRTEncoder decoder(record);
    const uint32_t end = decoder.Decode(image);
    const uint32_t length = 2 * image->wordCount;
    if (end < 2 || end % 2 != 0 || end > length + 2)
        Fail("decoding ended outside the image");
    if (decoder.SerialNo().size() > 12)
        Fail("serial number longer than its entry");
    for (const auto& [key, cal] : decoder.CalFactors()) {
        if (!std::isfinite(cal.slope) || !std::isfinite(cal.offset))
            Fail("calibration pair not finite");
    }
    if (!roundTrip)
        return;

    // Whatever was decoded encodes; one round normalises what the image cannot
    // carry, after that the image is a fixed point.
    const Config::ImagePtr first = USB2440QRTEncoder(record).Image();
    const Config::ImagePtr second = Recode(first);
    if (!SameWords(*first, *second) && !SameWords(*second, *Recode(second)))
        Fail("encode-decode-encode is not stable");
}

} // namespace tallix_test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tallix_test::DecodeFuzzInput(data, size, true);
    return 0;
}
