/*
 * Turns the stored picture paths into Qt objects anew on each call; an absent path gives a null
 * icon or pixmap, and so does a file Qt cannot load.
 */
#include "ui/CompanyInfoValues.h"

namespace Tallix {

namespace {

QPixmap PixmapOf(const std::optional<QString>& path)
{
    return path ? QPixmap(*path) : QPixmap();
}

} // namespace

QIcon CompanyInfoValues::Icon() const
{
    return companyIcon ? QIcon(*companyIcon) : QIcon();
}

QPixmap CompanyInfoValues::AboutPixmap() const
{
    return PixmapOf(aboutImage);
}

QPixmap CompanyInfoValues::SplashPixmap() const
{
    return PixmapOf(splashImage);
}

} // namespace Tallix
