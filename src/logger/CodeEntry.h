#pragma once

#include <string>
#include <utility>

namespace vtx {

// One (code, label) entry of a drop-down list: the record stores Code, the
// user sees Name. Read-only entries cannot be changed after construction.
template <class TCode, bool Writable = true>
class CodeEntry {
public:
    CodeEntry(TCode code, std::string name) : m_code(std::move(code)), m_name(std::move(name)) {}

    const TCode& Code() const { return m_code; }
    void Code(TCode code) requires Writable { m_code = std::move(code); }

    const std::string& Name() const { return m_name; }
    void Name(std::string name) requires Writable { m_name = std::move(name); }

private:
    TCode m_code;
    std::string m_name;
};

} // namespace vtx
