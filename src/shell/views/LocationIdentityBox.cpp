/*
 * A group box of three label rows. Show fills them with a location's name, its type name and its
 * path, each converted to a QString through NetString. No reference to the location is kept, so a
 * later change to the location appears only when Show is called again.
 */
#include "shell/views/LocationIdentityBox.h"

#include "locations/Location.h"
#include "ui/LocationTypeName.h"
#include "ui/StringConversion.h"
#include "ui/ValueLabel.h"

#include <QFormLayout>
#include <QLabel>

namespace Tallix {

LocationIdentityBox::LocationIdentityBox(QWidget* parent)
    : QGroupBox(parent)
{
    setObjectName(QStringLiteral("locationGroupBox"));
    m_name = ValueLabel("lblLocationName", this);
    m_type = ValueLabel("lblLocationType", this);
    m_path = ValueLabel("lblLocationPath", this);

    auto* rows = new QFormLayout(this);
    rows->addRow(QStringLiteral("Location:"), m_name);
    rows->addRow(QStringLiteral("Type:"), m_type);
    rows->addRow(QStringLiteral("Path:"), m_path);
}

// Overwrites all three labels on every call, so the same box can show one location after another.
void LocationIdentityBox::Show(vtx::Location& location)
{
    m_name->setText(vtx::NetString(location.Name()));
    m_type->setText(vtx::NetString(vtx::LocationTypeName(location)));
    m_path->setText(vtx::NetString(location.Path()));
}

} // namespace Tallix
