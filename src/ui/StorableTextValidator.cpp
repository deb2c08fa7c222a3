#include "ui/StorableTextValidator.h"

#include "locations/XmlText.h"
#include "ui/StringConversion.h"

namespace Tallix {

StorableTextValidator::StorableTextValidator(QObject* parent)
    : QValidator(parent)
{
}

QValidator::State StorableTextValidator::validate(QString& input, int& /*pos*/) const
{
    // A lone surrogate has no UTF-8 form: it would be stored as another character.
    return input.isValidUtf16() && vtx::XmlText::Storable(vtx::StlString(input)) ? Acceptable : Invalid;
}

} // namespace Tallix
