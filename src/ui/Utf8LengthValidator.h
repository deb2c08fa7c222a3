#pragma once

#include <QValidator>

#include <cstddef>

namespace Tallix {

// Holds a text box to the bytes its text takes in UTF-8, where a file keeps
// no more of it: typing stops at the limit, and a pasted text is cut to what
// fits, so that what the box shows is what is saved.
class Utf8LengthValidator : public QValidator {
    Q_OBJECT
public:
    Utf8LengthValidator(std::size_t maxBytes, QObject* parent);

    State validate(QString& input, int& pos) const override;

private:
    std::size_t m_maxBytes;
};

} // namespace Tallix
