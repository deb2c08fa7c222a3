#pragma once

#include "logger/CodeValue.h"
#include "logger/EnumeratorText.h"
#include "ui/StringConversion.h"

#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <type_traits>
#include <vector>

namespace Tallix::qrt7700 {

// A drop-down list of a grid cell: what the user sees and the codes kept.
// Codes travel as int; an empty code (the blank entry) as an invalid QVariant.
struct GridChoices {
    QStringList names;
    QVariantList codes;

    // The shown text of a code; empty when the list does not hold it.
    QString NameOf(const QVariant& code) const
    {
        for (int i = 0; i < codes.size(); ++i) {
            if (codes[i] == code)
                return names[i];
        }
        return QString();
    }
};

template <class E>
    requires std::is_enum_v<E>
QVariant CodeVariant(E code)
{
    return static_cast<int>(code);
}

template <class E>
QVariant CodeVariant(const vtx::qrt7700::CodeValue<E>& code)
{
    return static_cast<int>(code.Value());
}

template <class T>
QVariant CodeVariant(const std::optional<T>& code)
{
    return code ? CodeVariant(*code) : QVariant();
}

// A list of (code, label) entries, shown by label.
template <class Entry>
GridChoices EntryChoices(const std::vector<Entry>& entries)
{
    GridChoices choices;
    for (const Entry& entry : entries) {
        choices.names << vtx::NetString(entry.Name());
        choices.codes << CodeVariant(entry.Code());
    }
    return choices;
}

// A list of bare codes, shown by enumerator name.
template <class E>
GridChoices EnumChoices(const std::vector<E>& values)
{
    GridChoices choices;
    for (E value : values) {
        choices.names << vtx::NetString(vtx::EnumeratorText::Name(value));
        choices.codes << CodeVariant(value);
    }
    return choices;
}

} // namespace Tallix::qrt7700
