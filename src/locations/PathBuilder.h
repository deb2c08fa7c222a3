#pragma once

#include <boost/serialization/access.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include <string>

namespace vtx {

// A location's rules for naming the files that conversion and collection write
// into it: the output base name, optional device-name and serial-number
// folders, and how the logger's YYYYMMDD date folder is written (eight digits
// that are a day of the calendar, outside a folder named by the serial number).
class PathBuilder {
public:
    const std::string& EventBaseName() const { return _evtBase; }
    void EventBaseName(const std::string& base) { _evtBase = base; }
    const std::string& DataLogBaseName() const { return _logBase; }
    void DataLogBaseName(const std::string& base) { _logBase = base; }
    bool InsertDeviceName() const { return _insertDeviceName; }
    void InsertDeviceName(bool insert) { _insertDeviceName = insert; }
    bool InsertDeviceSerialNo() const { return _insertDeviceSN; }
    void InsertDeviceSerialNo(bool insert) { _insertDeviceSN = insert; }
    // The two date forms exclude each other: switching one on switches the
    // other off; switching one off leaves the other alone.
    bool SplitDirectoryDate() const { return _splitDirDate; }
    void SplitDirectoryDate(bool split);
    bool HyphenateDirectoryDate() const { return _hyphDirDate; }
    void HyphenateDirectoryDate(bool hyphenate);
    // Only a stored set of rules changes the output extension.
    const std::string& FileExtension() const { return _extension; }

    // Output path for a data or event file given relative to its location (or
    // absolute), written by the named device. Device name, serial number, base
    // names and extension are cleaned so that none of them adds or leaves a
    // folder. A source that names no file, the empty one included, gives an
    // empty result.
    std::string GetDestPath(const std::string& source, const std::string& deviceName,
                            const std::string& serialNo) const;

    // The same seven rules.
    bool operator==(const PathBuilder& other) const = default;

private:
    friend class boost::serialization::access;

    template <class Archive>
    void serialize(Archive& archive, const unsigned int /*version*/)
    {
        using boost::serialization::make_nvp;
        archive & make_nvp("_evtBase", _evtBase);
        archive & make_nvp("_logBase", _logBase);
        archive & make_nvp("_extension", _extension);
        archive & make_nvp("_insertDeviceName", _insertDeviceName);
        archive & make_nvp("_insertDeviceSN", _insertDeviceSN);
        archive & make_nvp("_splitDirDate", _splitDirDate);
        archive & make_nvp("_hyphDirDate", _hyphDirDate);
    }

    std::string _evtBase = "evt";
    std::string _logBase = "log";
    std::string _extension = "csv";
    bool _insertDeviceName = false;
    bool _insertDeviceSN = true;
    bool _splitDirDate = false;
    bool _hyphDirDate = true;
};

} // namespace vtx
