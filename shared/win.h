#pragma once
// The unit that host and setup share: the few things that differ between
// Windows and POSIX. Functions that can fail return an error text beside
// their result; an empty text means success.
#include <cstddef>
#include <string>
#include <vector>

namespace win {

// Shows text to the user and returns once it has been seen.
void msg(const std::string& text);

// The installation folder: LOCALAPPDATA joined with the product's name.
std::string appdir();

// Tells whoever started the program where it is: one line on standard
// output on POSIX; the Windows program has no console and says nothing.
void announce(const std::string& url);

// Opens url in a browser window and does not wait for it; returns the error
// of the one start attempt, or "".
std::string edge(const std::string& url);

// Fills n bytes at out from the system's cryptographic random source.
std::string random(unsigned char* out, std::size_t n);

// Joins the non-empty parts with sep and cleans the result: no "." or
// empty segments, ".." resolved where it can be. With sep '\\' a '/' also
// separates, and a drive ("C:") or share ("\\\\host\\share") is kept in front.
std::string join(const std::vector<std::string>& parts, char sep);

// The platform's own path separator.
extern const char separator;

} // namespace win
