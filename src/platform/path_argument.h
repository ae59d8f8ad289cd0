#pragma once

#include <string_view>
#include <type_traits>

namespace speedvane::platform {

// The platform's calls take paths only. A name the program holds as text becomes a path
// through path_from_utf8 (common/path_text.h), which reads it as UTF-8 on every system: a
// text turned into a path by itself would be read in the C library's 8-bit code page on
// Windows, and a name beyond it would name another file or none. Each call has a deleted
// form for text, so that such a call does not build.
template <typename T>
concept Text = std::is_convertible_v<const T&, std::string_view>;

template <typename A, typename B>
concept AnyText = Text<A> || Text<B>;

}  // namespace speedvane::platform
