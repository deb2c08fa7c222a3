#pragma once

#include <cstdint>
#include <map>

namespace vtx::qrt7700 {

// One calibration pair of an analog input: raw codes are corrected as
// code * slope + offset before range scaling.
struct _CAL_ {
    double slope = 1.0;
    double offset = 0.0;
};

// Calibration pairs by key: channel * 256 for a channel in the +-30 V range,
// the range code (1 to 3) for the pair that serves every channel in that range.
// A key without an entry stands for the default pair.
using CalibrationMap = std::map<uint16_t, _CAL_>;

} // namespace vtx::qrt7700
