#include "ui/CompanyInfo.h"

#include "platform/ProgramFiles.h"
#include "ui/CompanyInfoReader.h"
#include "ui/StringConversion.h"

#include <utility>

namespace Tallix {

CompanyInfo::CompanyInfo(CompanyInfoValues values)
    : m_values(std::move(values))
{
}

const CompanyInfo& CompanyInfo::Instance()
{
    // Initialised once, and only once, even when several threads ask first.
    static const CompanyInfo instance(CompanyInfoReader::Read(vtx::NetString(
        vtx::ProgramFiles::FolderHolding(vtx::StlString(CompanyInfoReader::FileName.toString()),
                                         vtx::ProgramFiles::Kind::Data))));
    return instance;
}

} // namespace Tallix
