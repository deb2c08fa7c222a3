#pragma once

#include <string>

namespace vtx::qrt7700 {
class USB2440QRTDataLog;
}

// The straightforward conversion of a whole data file, for comparison with
// the program's: the header lines and one line per scan with one snprintf
// per value (through the reference scan lines), read and written through
// stdio one scan at a time. Slow on purpose and independent of the export's
// own buffering, block sizes and line formatter.
namespace vtx::reference {

// Writes the CSV of the item's data file to outputPath; false when the data
// file cannot be read or the output cannot be written.
bool ConvertFile(qrt7700::USB2440QRTDataLog& item, const std::string& outputPath);

} // namespace vtx::reference
