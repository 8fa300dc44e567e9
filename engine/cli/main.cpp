// qz-plan: the plan the page would show after opening a project file and
// pressing the optimise button, as JSON on standard output.
//   qz-plan [--locale NAME] [--priority NAME] [FILE | -]
// --priority takes the place of the project file's stock strategy: "best",
// "short", "long" or "optimal".
// Exit 0 with a plan, 1 when a rule refuses the input, 2 when the file
// cannot be read or is no project file.
#include "answer.hpp"
#include "text_icu.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

namespace {

struct Options {
  std::string locale, path = "-";
  std::optional<std::string> priority;
};

bool strategyName(const std::string& name) {
  return name == "best" || name == "short" || name == "long" || name == "optimal";
}

std::optional<Options> parseArguments(int argc, char** argv) {
  Options options;
  bool pathGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--locale" && i + 1 < argc)
      options.locale = argv[++i];
    else if (arg == "--priority" && i + 1 < argc && strategyName(argv[i + 1]))
      options.priority = argv[++i];
    else if ((arg.size() > 1 && arg[0] == '-') || pathGiven)
      return std::nullopt;
    else
      options.path = arg, pathGiven = true;
  }
  return options;
}

std::optional<std::string> readAll(const std::string& path) {
  if (path == "-") {
    std::ostringstream text;
    text << std::cin.rdbuf();
    return std::cin.bad() ? std::nullopt : std::optional(text.str());
  }
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return std::nullopt;
  // A read error (a directory, say) is thrown from inside the stream buffer.
  try {
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return file.bad() ? std::nullopt : std::optional(bytes);
  } catch (const std::ios_base::failure&) {
    return std::nullopt;
  }
}

int fail(const std::string& message) {
  std::cerr << "qz-plan: " << message << '\n';
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = parseArguments(argc, argv);
  if (!options)
    return fail("usage: qz-plan [--locale NAME] [--priority best|short|long|optimal] [FILE | -]");
  if (!options->locale.empty() && !qz::text::useLocale(options->locale))
    return fail("no collation for the locale " + options->locale);

  std::string name = options->path == "-" ? "standard input" : options->path;
  std::optional<std::string> bytes = readAll(options->path);
  if (!bytes)
    return fail("cannot read " + name + ": " + std::strerror(errno));
  qz::cli::Answer answer = qz::cli::answer(*bytes, name, options->priority);
  if (answer.exit == 2)
    return fail(answer.text);
  std::cout << answer.text << '\n';
  return answer.exit;
}
