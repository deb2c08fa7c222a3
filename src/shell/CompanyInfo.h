#pragma once

#include "shell/CompanyInfoValues.h"

#include <QString>

#include <optional>

namespace Tallix {

// The program's branding, read once per process from "CompanyInfo.resources"
// beside the program, on first use, and never changed afterwards. Every value
// may be absent and callers fall back to their own. The pictures are the
// paths of their files.
class CompanyInfo {
public:
    static const CompanyInfo& Instance();

    static const std::optional<QString>& AppName() { return Instance().m_values.appName; }
    static const std::optional<QString>& AppFolder() { return Instance().m_values.appFolder; }
    static const std::optional<QString>& CompanyName() { return Instance().m_values.companyName; }
    static const std::optional<QString>& StreetAddress() { return Instance().m_values.streetAddress; }
    static const std::optional<QString>& CityAddress() { return Instance().m_values.cityAddress; }
    static const std::optional<QString>& CompanyFolder() { return Instance().m_values.companyFolder; }
    static const std::optional<QString>& CopyRight() { return Instance().m_values.copyRight; }
    static const std::optional<QString>& Fax() { return Instance().m_values.fax; }
    static const std::optional<QString>& Phone() { return Instance().m_values.phone; }
    static const std::optional<QString>& Email() { return Instance().m_values.email; }
    static const std::optional<QString>& Website() { return Instance().m_values.website; }
    static const std::optional<QString>& AboutImage() { return Instance().m_values.aboutImage; }
    static const std::optional<QString>& SplashImage() { return Instance().m_values.splashImage; }
    static const std::optional<QString>& CompanyIcon() { return Instance().m_values.companyIcon; }

    CompanyInfo(const CompanyInfo&) = delete;
    CompanyInfo& operator=(const CompanyInfo&) = delete;

private:
    explicit CompanyInfo(CompanyInfoValues values);

    const CompanyInfoValues m_values;
};

} // namespace Tallix
