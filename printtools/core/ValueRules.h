#pragma once
// How the printing tools take a value from a line of a parameter file
// (columns count from 1; the columns before a value hold a label).
#include <string>
#include <string_view>

#include "platform/errors/RunTimeError.h"

namespace printtools {

using platform::errors::RunTimeError;

// The characters from column `column`, at most `count` of them; empty when
// the line is shorter than that column.
std::string field(std::string_view line, size_t column, size_t count);

// The leading decimal number of a text (blanks skipped, then a sign, digits
// and a decimal part up to the first other character; 0 without digits), as
// written: "2.5" is 2.5, "3x" is 3.
double leadingNumber(std::string_view text);

// A whole number from a leading number, halves to the even neighbour; one
// beyond the range of a whole number is held at its end.
int saturatedWhole(double value);

// A text converted as a whole to a whole number: blanks around it allowed,
// rounded halves to even. An empty text or one that is not a number is
// error 13; one beyond the range of a whole number, 6.
bool wholeNumber(std::string_view text, int& value, RunTimeError& error);

// All characters from column `column` to the end of the line as a whole
// number. A line of fewer than column - 1 characters is error 5.
bool tail(std::string_view line, size_t column, int& value, RunTimeError& error);

// The last character of the line, 0 for an empty line.
char last(std::string_view line);

}  // namespace printtools
