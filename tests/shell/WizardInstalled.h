#pragma once

#include "editor/widgets/NewConfigCreator.h"
#include "ui/ConfigCreator.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>

namespace TallixTest {

// The new-settings wizard, as the program installs it, for one test.
class WizardInstalled {
public:
    WizardInstalled() { vtx::ConfigCreator::Install(std::make_shared<Tallix::NewConfigCreator>()); }
    ~WizardInstalled() { vtx::ConfigCreator::Install(nullptr); }
    WizardInstalled(const WizardInstalled&) = delete;
    WizardInstalled& operator=(const WizardInstalled&) = delete;
};

// Types the new settings' name into the wizard's first step and goes on to its last step.
inline void NameAndGoToLastStep(QWidget& wizard, const QString& name)
{
    QTest::keyClicks(wizard.findChild<QLineEdit*>(QStringLiteral("txtName")), name);
    auto* next = wizard.findChild<QPushButton*>(QStringLiteral("btnNext"));
    while (next->isEnabled())
        QTest::mouseClick(next, Qt::LeftButton);
}

} // namespace TallixTest
