#pragma once

#include "ui/CompanyInfoValues.h"

#include <QDialog>

class QLabel;

namespace Tallix {

// The about box: the program's picture, name, version and company.
class AboutForm : public QDialog {
    Q_OBJECT
public:
    // With the company information of this run.
    explicit AboutForm(QWidget* parent = nullptr);
    AboutForm(const CompanyInfoValues& companyInfo, QWidget* parent = nullptr);

private:
    void BuildLayout();
    void ApplyCompanyInfo(const CompanyInfoValues& companyInfo);

    QLabel* m_aboutIcon = nullptr;
    QLabel* m_applicationName = nullptr;
    QLabel* m_applicationVersion = nullptr;
    QLabel* m_copyrightInfo = nullptr;
    QLabel* m_companyName = nullptr;
};

} // namespace Tallix
