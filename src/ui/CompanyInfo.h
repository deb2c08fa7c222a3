#pragma once

#include "ui/CompanyInfoValues.h"

#include <QString>

#include <optional>

namespace Tallix {

// The program's branding, read once per process from "CompanyInfo.resources"
// among the program's files (ProgramFiles), on first use, and never changed
// afterwards; its pictures lie in the same folder. Every value may be absent
// and callers fall back to their own. The pictures are null when absent; they
// need the running QGuiApplication.
class CompanyInfo {
public:
    static const CompanyInfo& Instance();

    // Every value, for windows that take the company information as a parameter.
    static const CompanyInfoValues& Values() { return Instance().m_values; }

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
    static QPixmap AboutImage() { return Instance().m_values.AboutPixmap(); }
    static QPixmap SplashImage() { return Instance().m_values.SplashPixmap(); }
    static QIcon CompanyIcon() { return Instance().m_values.Icon(); }

    CompanyInfo(const CompanyInfo&) = delete;
    CompanyInfo& operator=(const CompanyInfo&) = delete;

private:
    explicit CompanyInfo(CompanyInfoValues values);

    const CompanyInfoValues m_values;
};

} // namespace Tallix
