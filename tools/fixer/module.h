// The module name under which the surface fixer's messages are located.
#pragma once

#include <string_view>

namespace fendrel {

inline constexpr std::string_view MODULE = "fendrel";

}  // namespace fendrel
