#pragma once

#include <random>
#include <string>

namespace vtx::qrt7700 {
class USB2440QRTConfig;
}

namespace tallix_test {

// Fills every setting of a record with values drawn from rng: codes mostly
// from their code sets, now and then arbitrary; texts of ASCII and multi-byte
// UTF-8 characters, some longer than an image entry holds.
void RandomizeRecord(vtx::qrt7700::USB2440QRTConfig& config, std::mt19937& rng);

// A text of at most maxBytes bytes (never a zero byte).
std::string RandomText(std::mt19937& rng, std::size_t maxBytes);

} // namespace tallix_test
