#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <optional>

namespace Tallix {

// The branding values of the company information. Any of them may be absent;
// a present text may still be empty. Pictures are the paths of their files.
struct CompanyInfoValues {
    std::optional<QString> appName;
    std::optional<QString> companyName;
    std::optional<QString> companyFolder;
    std::optional<QString> appFolder;
    std::optional<QString> copyRight;
    std::optional<QString> email;
    std::optional<QString> website;
    std::optional<QString> phone;
    std::optional<QString> fax;
    std::optional<QString> streetAddress;
    std::optional<QString> cityAddress;
    std::optional<QString> companyIcon;
    std::optional<QString> aboutImage;
    std::optional<QString> splashImage;

    // The pictures as windows show them; null when absent.
    QIcon Icon() const;
    QPixmap AboutPixmap() const;
    QPixmap SplashPixmap() const;

    bool operator==(const CompanyInfoValues&) const = default;
};

} // namespace Tallix
