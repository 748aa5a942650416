#pragma once
// UTF-8 checks and conversion to UTF-16 code units.
#include <string>
#include <string_view>

namespace keld {

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// The UTF-16 code units of `text`; each ill-formed byte becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace keld
