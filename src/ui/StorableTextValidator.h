#pragma once

#include <QValidator>

namespace Tallix {

// Holds a text box to text that the list of locations can store: a control
// character, typed or pasted, does not go in, so what the box shows is what
// the file keeps.
class StorableTextValidator : public QValidator {
    Q_OBJECT
public:
    explicit StorableTextValidator(QObject* parent);

    State validate(QString& input, int& pos) const override;
};

} // namespace Tallix
