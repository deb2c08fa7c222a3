#pragma once

#include "logger/Config.h"
#include "logger/USB2440QRTConfig.h"

#include "ModalScript.h"
#include "WindowPrompter.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>

// Settings typed into the window's editor and saved there, as the tests of
// reads that run meanwhile check them.
namespace TallixTest {

// Settings named name written to path as another program writes them: a
// file put in place.
inline void WriteSettings(const std::string& path, const std::string& name)
{
    vtx::qrt7700::USB2440QRTConfig record(vtx::QRT_7729);
    record.Name(name);
    ASSERT_TRUE(record.Save(path));
}

// The settings editor's name box, while one is shown.
inline QLineEdit* ShownNameBox(const QWidget& window)
{
    for (QLineEdit* box : window.findChildren<QLineEdit*>(QStringLiteral("txtName"))) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

// Ctrl+S in box writes the settings named name into file, whose leaf is
// leaf; where the file was changed from outside since it was read, the save
// asks first, and is answered Yes.
inline ::testing::AssertionResult SavedByCtrlS(QLineEdit* box, const std::string& file, const QString& leaf,
                                               const QString& name, bool changedOutside)
{
    ModalScript script;
    if (changedOutside)
        script.Then(ModalScript::Press(QMessageBox::Yes));
    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    if (!script.Done())
        return ::testing::AssertionFailure() << "the question was not asked";
    const QStringList asked = changedOutside ? QStringList{"Save Changes..."} : QStringList{};
    const QString question = leaf + QStringLiteral(" was changed on disk after it was opened. "
                                                   "Replace it with these settings?");
    if (script.titles != asked || (changedOutside && script.texts.value(0) != question))
        return ::testing::AssertionFailure() << "asked " << script.titles.join('|').toStdString() << ": "
                                             << script.texts.join('|').toStdString();
    const auto written = vtx::Config::Open(file);
    if (!written || QString::fromStdString(written->Name()) != name)
        return ::testing::AssertionFailure() << file << " holds " << (written ? written->Name() : "nothing");
    return ::testing::AssertionSuccess();
}

} // namespace TallixTest
