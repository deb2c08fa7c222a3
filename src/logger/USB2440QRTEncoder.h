#pragma once

#include "logger/Calibration.h"
#include "logger/Config.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vtx::qrt7700 {

class USB2440QRTConfig;

// Builds the settings image of one record and decodes images into it. The
// image is a lead word followed by entries: a header word (tag in the high
// byte, number of data words in the low byte) and its data words. An encoder
// serves one job: Encode/Image for writing, or Decode followed by the values
// only a logger writes into a data file's header (PID, SerialNo,
// TriggerOffset, CalFactors).
class USB2440QRTEncoder {
public:
    // The logger's pacer runs at 50 MHz; a rate is stored as clock periods - 1
    // in 32 bits, so the slowest rate the image holds is one scan every 85.9 s.
    static constexpr double PacerClock = 50000000.0;
    static constexpr double SlowestPacerRate = PacerClock / 4294967296.0;
    // The pre- and post-trigger scan counts are 32-bit in the image.
    static constexpr std::int64_t MaxScanCount = 4294967295;

    explicit USB2440QRTEncoder(USB2440QRTConfig& config);

    // Builds all entries of the bound record, replacing any built before.
    void Encode();
    // A new image of the built entries laid end to end (built first when none are).
    std::shared_ptr<Config::_Image_> Image();
    // Decodes the image into the bound record. Returns the byte offset just past
    // the word at which decoding stopped (a logger's end word, whose high byte
    // is 0xFF), or the image's length in bytes + 2 when it ran to the end.
    // Never reads outside the image.
    uint32_t Decode(const std::shared_ptr<Config::_Image_>& image);

    uint16_t PID() const { return m_pid; }
    std::string SerialNo() const;
    uint32_t TriggerOffset() const { return m_triggerOffset; }
    CalibrationMap CalFactors() const { return m_calFactors; }

private:
    using Words = std::span<const uint16_t>;

    void SetupStartup();
    void SetupScanList();
    void SetupMCTList();
    void SetupTrigger();
    void SetupDAQScan();
    void SetupLogControl();
    void SetupEvents();
    void SetupCounters();
    void SetupStringTable();
    void SetupFormatTable();
    void BuildStringComment(uint8_t key, std::string_view text);
    // Appends one entry: its header word and its data words.
    void Add(std::initializer_list<uint16_t> entry);

    // Decodes the entries from p on; returns Decode's byte count.
    uint32_t DecodeEntries(Words image, std::size_t p);
    // Decodes the entry whose header is at p; returns the position after it
    // (after the whole scan list for its count entry).
    std::size_t DecodeEntry(Words image, std::size_t p);
    std::size_t UpdateScanList(Words image, std::size_t p);
    void ThirtyVoltPairs(const std::vector<bool>& carried);
    void ResetMCTList();
    void UpdateMCTList(Words data);
    void UpdateTriggerControl(uint16_t word);
    void UpdatePacerControl(uint16_t word);
    void UpdatePacerRate(uint16_t header, Words data);
    void UpdateScanCount(uint16_t header, Words data);
    void UpdateLogControl(uint16_t word);
    void UpdateEvents(Words data);
    void UpdateCounterModulo(std::size_t counter, Words data);
    void UpdateCounterConfig(std::size_t counter, uint16_t word);
    void UpdateCounterQuadOption(std::size_t counter, uint16_t word);
    void UpdateCounterDebounce(std::size_t counter, Words data);
    void UpdateCalFactor(uint16_t header, Words data);
    void ParseComment(Words data);

    // The built entries, laid end to end.
    std::vector<uint16_t> m_words;
    USB2440QRTConfig& m_config;
    uint16_t m_pid = 0;
    std::array<char, 12> m_serialNo{};
    CalibrationMap m_calFactors;
    // Multi-channel trigger entries carry no channel number: they pair, in
    // order, with the scan-list channels marked as taking part.
    std::size_t m_mctAssigned = 0;
    std::vector<std::size_t> m_mctChannels;
    uint32_t m_triggerOffset = 0;
    // The notes' chunks as decoded: the record takes them once at the end, as
    // setting the whole text at each chunk made decoding quadratic.
    std::string m_notes;
};

} // namespace vtx::qrt7700
