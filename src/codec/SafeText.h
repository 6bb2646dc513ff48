#pragma once
// Text from outside (a file, a device, a profile) as a terminal or a message
// box may show it: a control character, or a byte that is no UTF-8, could
// move the cursor, recolour the screen or split a line. Pure functions.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The code points of text, or none when it is not valid UTF-8: no overlong
// form, no surrogate, nothing beyond U+10FFFF, no sequence cut short.
std::optional<std::size_t> Utf8Characters(std::string_view text);

// text with every C0 and C1 control character, DEL and every byte that is
// not part of valid UTF-8 written as \xHH; everything else as it is.
std::string EscapeControls(std::string_view text);

// At most `limit` bytes of text as a message may show it, with an ellipsis
// for the rest; the cut never splits a UTF-8 sequence.
std::string Clipped(std::string_view text, std::size_t limit = 40);
