// The three documentation attributes that link a wrapper to the C
// function's manual page.
#pragma once

#include <string>
#include <string_view>

#include "builder/token_builder.hpp"

namespace qx {

// The manual site's host, fixed when the library is built.
std::string_view manual_host();

// "This corresponds to [`NAME`](https://HOST/docs/manmaster/man3/NAME.html)."
std::string documentation_line(std::string_view name);

// Appends `#[doc = ""]`, `#[doc = LINE]` and, unless `with_alias` is false,
// `#[doc(alias = NAME)]`, all with the call-site span.
void append_documentation_attributes(std::string_view name, bool with_alias,
                                     TokenBuilder& out);

}  // namespace qx
