#include "shell/CompanyInfo.h"

#include "shell/CompanyInfoReader.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace Tallix {

namespace {

// The folder that holds the running program, or empty when it cannot be found.
QString ProgramFolder()
{
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
}

} // namespace

CompanyInfo::CompanyInfo(CompanyInfoValues values)
    : m_values(std::move(values))
{
}

const CompanyInfo& CompanyInfo::Instance()
{
    // Initialised once, and only once, even when several threads ask first.
    static const CompanyInfo instance(CompanyInfoReader::Read(ProgramFolder()));
    return instance;
}

} // namespace Tallix
