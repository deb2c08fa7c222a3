/*
 * Runs the new-settings wizard modally and returns its record only when the user finished it; a
 * cancelled wizard yields an empty pointer.
 */
#include "editor/widgets/NewConfigCreator.h"

#include "editor/widgets/NewConfigDialog.h"

namespace Tallix {

std::shared_ptr<vtx::Config> NewConfigCreator::CreateConfig(vtx::LocationAdapter& location)
{
    NewConfigDialog dialog(location);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.Config();
}

} // namespace Tallix
