#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace vtx {

// Text crosses between the interface and the model here. The model keeps
// UTF-8 text; the interface keeps QString.

// The interface text of a model text.
QString NetString(std::string_view text);

// The model text of an interface text; a null text gives an empty one.
std::string StlString(const QString& text);

} // namespace vtx
