#pragma once

#include "datalog/ScanColumn.h"

#include <cstdint>
#include <string>
#include <vector>

// The straightforward way to write the converted texts: one snprintf per value
// with the column's own format text, local time from localtime_r on every call.
// Slow, and independent of the table-driven writers, so it serves as their
// reference in tests and in the benchmark.
namespace vtx::reference {

std::string ScanLine(const std::vector<ScanColumn>& columns, int64_t scanNumber, int64_t time,
                     int32_t timeStampType, const unsigned char* scan);
std::string TimeStampField(int64_t time, int32_t timeStampType);
std::string EventTime(int64_t time, int32_t timeStampType);
std::string StartTime(int64_t time);

} // namespace vtx::reference
