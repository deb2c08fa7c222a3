/*
 * Default folder names that AppFolders falls back on.
 */
#pragma once

namespace vtx {

inline constexpr char COMPANY_NAME[] = "Veltrix";
inline constexpr char APP_NAME[] = "Tallix";

} // namespace vtx
