#pragma once

#include <QValidator>

namespace Tallix::qrt7700 {

// Lets only an unsigned 32-bit count be typed into a "Modulo N" cell, in the
// base the counter page shows it in.
class ModuloNValidator : public QValidator {
    Q_OBJECT
public:
    ModuloNValidator(bool hexadecimal, QObject* parent);

    State validate(QString& input, int& pos) const override;

private:
    bool m_hexadecimal;
};

} // namespace Tallix::qrt7700
