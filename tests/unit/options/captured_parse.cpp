/*
 * Lets tests call parse_common_options with plain vectors and get the result code, options and
 * printed text back as one value. Both run functions wrap their overload of the parser in a lambda
 * and leave argument building and stream capture to capture.
 */
#include "tests/unit/options/captured_parse.h"

#include "tests/support/memory_file.h"
#include "toolkit/options/parse_common_options.h"
#include "toolkit/render/rounded_look.h"
#include "toolkit/render/theme.h"

namespace {

struct Argv {
  explicit Argv(const std::vector<std::string>& args) : storage{"prog"} {
    storage.insert(storage.end(), args.begin(), args.end());
    // Pointers are taken once storage is complete, since a later insertion could move the strings.
    // The closing null follows C's argv convention and isn't part of count().
    for (std::string& arg : storage) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
  }
  int count() const { return int(storage.size()); }
  std::vector<std::string> storage;
  std::vector<char*> pointers;
};

template <typename Parse>
CapturedParse capture(const std::vector<std::string>& args, Parse parse) {
  Argv argv(args);
  MemoryFile out;
  MemoryFile err;
  CapturedParse captured;
  // The argument strings die when capture returns, so what the options keep from them has to be a
  // copy.
  captured.result = parse(argv.count(), argv.pointers.data(), captured.options, out.file(), err.file());
  captured.out = out.text();
  captured.err = err.text();
  return captured;
}

}  // namespace

CapturedParse run_parser(const std::vector<std::string>& args, const std::string& app_name,
                         const std::string& version, const std::string& app_options_text,
                         const std::vector<std::string>& app_option_names,
                         const std::vector<std::string>& log_field_names) {
  return capture(args, [&](int argc, char** argv, CommonOptions& options, FILE* out, FILE* err) {
    return parse_common_options(argc, argv, app_name, version, app_options_text, app_option_names,
                                log_field_names, options, out, err);
  });
}

CapturedParse run_table_parser(const std::vector<std::string>& args, const std::string& app_name,
                               const AppOptionTable& app_option_table,
                               const std::vector<std::string>& log_field_names,
                               const std::string& version) {
  return capture(args, [&](int argc, char** argv, CommonOptions& options, FILE* out, FILE* err) {
    return parse_common_options(argc, argv, app_name, version, app_option_table, log_field_names, options, out,
                                err);
  });
}

// render_mode() and rounded_look() return references, so these assignments change the shared state
// itself and carry over to later tests in the process.
void reset_parser_state(RenderMode mode) {
  current_theme = nullptr;
  rounded_look() = RoundedLook{};
  render_mode() = mode;
}
