// The program's own texts, exactly as the user sees them.
#pragma once

#include <string_view>

namespace holdrim::text {

inline constexpr std::string_view kInitialWrongPasswordMessage =
    "Password Incorrect, This Action has been recorder and it will be reported to this "
    "computers Owner.";

}  // namespace holdrim::text
