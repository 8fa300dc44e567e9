// qz-plan: the plan the page would show after opening a project file and
// pressing the optimise button, as JSON on standard output.
//   qz-plan [--locale NAME] [--priority NAME] [--offcut MM] [--steps N] [FILE | -]
// --priority takes the place of the project file's stock strategy: "best",
// "short", "long", "optimal" or "stock"; --offcut that of its minimum usable
// offcut length, whose list the plan then carries. --steps lets the search
// of each code under "optimal" and "stock" take N steps (a whole number
// from 1) instead of the budget sized to the code, for a batch run that may
// take longer.
// Exit 0 with a plan, 1 when a rule refuses the input, 2 when the file
// cannot be read or is no project file.
#include "answer.hpp"
#include "text_icu.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <vector>

namespace {

struct Options {
  std::string locale, path = "-";
  qz::cli::Overrides given;
  std::int64_t steps = 0;
};

// A whole number of steps from 1, in digits alone.
std::optional<std::int64_t> stepCount(const std::string& text) {
  if (text.empty() || text.size() > 18 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::int64_t n = std::stoll(text);
  return n > 0 ? std::optional(n) : std::nullopt;
}

bool strategyName(const std::string& name) {
  return name == "best" || name == "short" || name == "long" || name == "optimal" ||
         name == "stock";
}

std::optional<Options> parseArguments(int argc, char** argv) {
  Options options;
  bool pathGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--locale" && i + 1 < argc)
      options.locale = argv[++i];
    else if (arg == "--priority" && i + 1 < argc && strategyName(argv[i + 1]))
      options.given.priority = argv[++i];
    else if (arg == "--steps" && i + 1 < argc && stepCount(argv[i + 1]))
      options.steps = *stepCount(argv[++i]);
    else if (arg == "--offcut" && i + 1 < argc)
      options.given.offcut = argv[++i];
    else if (arg == "--trim-front" && i + 1 < argc)
      options.given.trimFront = argv[++i];
    else if (arg == "--trim-end" && i + 1 < argc)
      options.given.trimEnd = argv[++i];
    else if (arg == "--grip" && i + 1 < argc)
      options.given.grip = argv[++i];
    else if ((arg.size() > 1 && arg[0] == '-') || pathGiven)
      return std::nullopt;
    else
      options.path = arg, pathGiven = true;
  }
  return options;
}

// Read in large chunks: a project of many thousand rows is megabytes. A read
// error (a directory, say) leaves the stream bad.
std::optional<std::string> readAll(std::istream& in) {
  std::string bytes;
  std::vector<char> chunk(1 << 16);
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())), in.gcount() > 0)
    bytes.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
  return in.bad() ? std::nullopt : std::optional(bytes);
}

std::optional<std::string> readAll(const std::string& path) {
  if (path == "-")
    return readAll(std::cin);
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return std::nullopt;
  return readAll(file);
}

int fail(const std::string& message) {
  std::cerr << "qz-plan: " << message << '\n';
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = parseArguments(argc, argv);
  if (!options)
    return fail(
        "usage: qz-plan [--locale NAME] [--priority best|short|long|optimal|stock] [--offcut MM] "
        "[--trim-front MM] [--trim-end MM] [--grip MM] [--steps N] [FILE | -]");
  if (!options->locale.empty() && !qz::text::useLocale(options->locale))
    return fail("no collation for the locale " + options->locale);

  std::string name = options->path == "-" ? "standard input" : options->path;
  std::optional<std::string> bytes = readAll(options->path);
  if (!bytes)
    return fail("cannot read " + name + ": " + std::strerror(errno));
  qz::cli::Answer answer = qz::cli::answer(*bytes, name, options->given, options->steps);
  if (answer.exit == 2)
    return fail(answer.text);
  std::cout << answer.text << '\n';
  return answer.exit;
}
