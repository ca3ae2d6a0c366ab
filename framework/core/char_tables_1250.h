// The Windows-1250 character tables that the native build answers from.
// Built in both trees, so the Windows tests can hold them against the
// platform's own answers.
#pragma once

#include <cstdint>

namespace fw {

// Kind-1 character-type word of one 1250 byte (bits as in char_tables.h).
std::uint16_t CharType1250(char c);
// Upper and lower case of one 1250 byte; unchanged when it has none.
char UpperChar1250(char c);
char LowerChar1250(char c);

}  // namespace fw
