// embed INPUT OUTPUT NAME: writes a C++ file defining the bytes of INPUT as
// `extern const char NAME[]` and their count as `extern const std::size_t NAME_size`.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: embed INPUT OUTPUT NAME\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "embed: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::string name = argv[3];

  // A string literal compiles far faster than a list of numbers; three-digit
  // octal escapes never run into the character that follows.
  std::string out = "// Generated from " + std::string(argv[1]) + "\n#include <cstddef>\n" +
                    "extern const char " + name + "[] =\n\"";
  std::size_t line = 0;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
      ++line;
    } else {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\%03o", c);
      out += esc;
      line += 4;
    }
    if (line >= 120 || c == '\n') {
      out += "\"\n\"";
      line = 0;
    }
  }
  out +=
      "\";\nextern const std::size_t " + name + "_size = " + std::to_string(bytes.size()) + ";\n";

  std::ofstream file(argv[2], std::ios::binary);
  file << out;
  if (!file) {
    std::cerr << "embed: cannot write " << argv[2] << "\n";
    return 1;
  }
}
