#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/text_block.h"

namespace speedvane {

// Appends text to out with "&", "<" and ">" written as entity references; every other byte
// passes unchanged. Fit for element content and for attribute values in double quotes
// (the point list reader removes every double quote before anything is written).
void append_xml_escaped(std::string& out, std::string_view text);
void append_xml_escaped(TextBlock& out, std::string_view text);

}  // namespace speedvane
