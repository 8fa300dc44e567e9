// qz-plan: the plan the page would show after opening a project file and
// pressing the optimise button, as JSON on standard output.
//   qz-plan [--locale NAME] [FILE | -]
// Exit 0 with a plan, 1 when a rule refuses the input, 2 when the file
// cannot be read or is no project file.
#include "output.hpp"
#include "project.hpp"
#include "text_icu.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

namespace {

using qz::cli::Inputs;

struct Options {
  std::string locale, path = "-";
};

std::optional<Options> parseArguments(int argc, char** argv) {
  Options options;
  bool pathGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--locale" && i + 1 < argc)
      options.locale = argv[++i];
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

// The run flow: the settings rule, the stock rule, then the engine.
qz::Result<qz::Plan> run(const Inputs& in) {
  std::vector<qz::CutRow> rows;
  for (const qz::CutRow& row : in.rows)
    if (!std::all_of(row.begin(), row.end(), [](const std::string& t) { return t.empty(); }))
      rows.push_back(row);
  auto settings = qz::settings(in.stock, in.kerf, rows.size());
  if (!settings.ok())
    return qz::Result<qz::Plan>::fail(settings.failure.text, settings.failure.detail);
  auto stockMap = qz::getStockMap(settings.value->K, in.stockRows);
  if (!stockMap.ok())
    return qz::Result<qz::Plan>::fail(stockMap.failure.text, stockMap.failure.detail);
  return qz::optimize(rows, settings.value->S, settings.value->K, *stockMap.value, in.priority);
}

int fail(const std::string& message) {
  std::cerr << "qz-plan: " << message << '\n';
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = parseArguments(argc, argv);
  if (!options)
    return fail("usage: qz-plan [--locale NAME] [FILE | -]");
  if (!options->locale.empty() && !qz::text::useLocale(options->locale))
    return fail("no collation for the locale " + options->locale);

  std::string name = options->path == "-" ? "standard input" : options->path;
  std::optional<std::string> bytes = readAll(options->path);
  if (!bytes)
    return fail("cannot read " + name + ": " + std::strerror(errno));
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(qz::cli::replaceLoneSurrogates(qz::cli::decode(*bytes)));
  } catch (const nlohmann::json::exception& e) {
    return fail(name + " is not JSON: " + e.what());
  }
  if (!qz::cli::wellFormed(doc))
    return fail(name + " is not a project file: it needs a \"rows\" list of rows of 5 to 7 values");

  qz::Result<qz::Plan> result = run(qz::cli::open(doc));
  if (!result.ok()) {
    std::cout << qz::cli::failureJson(result.failure).dump() << '\n';
    return 1;
  }
  std::cout << qz::cli::planJson(*result.value).dump() << '\n';
  return 0;
}
