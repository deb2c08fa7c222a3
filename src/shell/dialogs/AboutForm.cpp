/*
 * Builds the about box: a picture on the left, then a column of name, version, rights and company
 * labels, filled from company information. The constructor builds the layout first, then applies
 * the company values over the built-in texts. It fixes the size last, because the labels' texts
 * and visibility decide the size hint.
 */
#include "shell/dialogs/AboutForm.h"

#include "ui/CompanyInfo.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace Tallix {

namespace {

const QSize ClientSize(409, 103);
const QSize PictureSize(81, 76);
const int PictureExtent = 64;

QLabel* NewLabel(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

} // namespace

// Takes this run's company values from CompanyInfo and builds the box from them.
AboutForm::AboutForm(QWidget* parent)
    : AboutForm(CompanyInfo::Values(), parent)
{
}

AboutForm::AboutForm(const CompanyInfoValues& companyInfo, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About Tallix"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tallix.svg")));
    BuildLayout();
    ApplyCompanyInfo(companyInfo);
    // The size is fixed at the layout's hint but never smaller than 409 by 103. Example: a hint of
    // 380 by 120 gives 409 by 120.
    setFixedSize(sizeHint().expandedTo(ClientSize));
}

void AboutForm::BuildLayout()
{
    m_aboutIcon = NewLabel(QStringLiteral("pbxAboutIcon"), QString(), this);
    m_aboutIcon->setFixedSize(PictureSize);
    // Centred and unscaled: a larger picture is cut at the edges, never squeezed.
    m_aboutIcon->setAlignment(Qt::AlignCenter);
    // The program's own picture is replaced by the company's when the company gives one.
    m_aboutIcon->setPixmap(QIcon(QStringLiteral(":/icons/tallix.svg")).pixmap(PictureExtent, PictureExtent));

    m_applicationName = NewLabel(QStringLiteral("lblApplicationName"), QStringLiteral("Tallix"), this);
    QFont nameFont = m_applicationName->font();
    nameFont.setBold(true);
    nameFont.setPointSize(9);
    m_applicationName->setFont(nameFont);
    // This placeholder is replaced by the build's version in ApplyCompanyInfo.
    m_applicationVersion = NewLabel(QStringLiteral("lblApplicationVersion"), QStringLiteral("Version 1.00"), this);
    m_copyrightInfo = NewLabel(QStringLiteral("lblCopyrightInfo"), QString(), this);
    m_companyName = NewLabel(QStringLiteral("lblCompanyName"), QStringLiteral("Veltrix"), this);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    // The stretches above and below keep the text column centred vertically beside the picture.
    texts->addStretch();
    for (QLabel* label : {m_applicationName, m_applicationVersion, m_copyrightInfo, m_companyName})
        texts->addWidget(label);
    texts->addStretch();

    auto* layout = new QHBoxLayout(this);
    // The margins are left, top, right and bottom, so the right side gets 16 against 12 elsewhere.
    layout->setContentsMargins(12, 12, 16, 12);
    layout->setSpacing(14);
    // The picture keeps to the top, and the texts take all the width left over (stretch 1).
    layout->addWidget(m_aboutIcon, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
}

void AboutForm::ApplyCompanyInfo(const CompanyInfoValues& companyInfo)
{
    // A null company picture or icon leaves the program's own in place.
    if (const QPixmap picture = companyInfo.AboutPixmap(); !picture.isNull())
        m_aboutIcon->setPixmap(picture);
    if (const QIcon icon = companyInfo.Icon(); !icon.isNull())
        setWindowIcon(icon);

    // The company label shows only when the company information names one, so the built-in name is
    // never shown on its own.
    m_companyName->setVisible(companyInfo.companyName.has_value());
    if (companyInfo.companyName)
        m_companyName->setText(*companyInfo.companyName);
    // Without an application name, the built-in name stays.
    if (companyInfo.appName)
        m_applicationName->setText(*companyInfo.appName);
    // The rights text is taken but never shown.
    if (companyInfo.copyRight)
        m_copyrightInfo->setText(*companyInfo.copyRight);
    m_copyrightInfo->hide();

    // TALLIX_VERSION must be a string literal for QStringLiteral to take it.
    m_applicationVersion->setText(QStringLiteral("Version %1").arg(QStringLiteral(TALLIX_VERSION)));
}

} // namespace Tallix
