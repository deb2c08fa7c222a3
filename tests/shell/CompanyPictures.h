/*
 * Builds company information whose three pictures are solid-colour PNG files in a temporary folder
 * owned by the object, so a test can recognise each picture by its colour wherever it ends up. The
 * folder is a QTemporaryDir, so the picture paths in Values() stay valid only while the object
 * lives.
 */
#pragma once

#include "ui/CompanyInfoValues.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

namespace TallixTest {

// Company information with plain-coloured pictures in a temporary folder, so a
// test can tell where each picture ends up.
class CompanyPictures {
public:
    static inline const QColor IconColour = Qt::red;
    static inline const QColor AboutColour = Qt::darkGreen;
    static inline const QColor SplashColour = Qt::magenta;
    static inline const QSize PictureSize{100, 60};

    CompanyPictures()
    {
        m_values.appName = QStringLiteral("Tallix Pro");
        m_values.companyName = QStringLiteral("Veltrix Instruments");
        m_values.copyRight = QStringLiteral("(c) Veltrix Instruments");
        // The icon is 32 by 32, while the about and splash pictures share PictureSize.
        m_values.companyIcon = Write(QStringLiteral("icon.png"), IconColour, QSize(32, 32));
        m_values.aboutImage = Write(QStringLiteral("about.png"), AboutColour, PictureSize);
        m_values.splashImage = Write(QStringLiteral("splash.png"), SplashColour, PictureSize);
    }

    const Tallix::CompanyInfoValues& Values() const { return m_values; }

private:
    QString Write(const QString& name, QColor colour, QSize size)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = QDir(m_dir.path()).filePath(name);
        // A picture that fails to save leaves its value as an empty path instead of stopping
        // construction.
        return picture.save(path, "PNG") ? path : QString();
    }

    QTemporaryDir m_dir;
    Tallix::CompanyInfoValues m_values;
};

} // namespace TallixTest
