#include "tests/unit/options/captured_parse.h"

#include <cstdio>
#include <cstdlib>

#include "toolkit/options/parse_common_options.h"
#include "toolkit/render/rounded_look.h"
#include "toolkit/render/theme.h"

namespace {

class MemoryStream {
 public:
  MemoryStream() : file_(open_memstream(&data_, &size_)) {}
  ~MemoryStream() {
    close();
    std::free(data_);
  }
  FILE* file() const { return file_; }
  std::string take() {
    close();
    return std::string(data_, size_);
  }

 private:
  void close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
  }
  char* data_ = nullptr;
  size_t size_ = 0;
  FILE* file_;
};

}  // namespace

CapturedParse run_parser(const std::vector<std::string>& args, const std::string& app_name,
                         const std::string& version, const std::string& app_options_text,
                         const std::vector<std::string>& app_option_names,
                         const std::vector<std::string>& log_field_names) {
  std::vector<std::string> storage{"prog"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  MemoryStream out;
  MemoryStream err;
  CapturedParse captured;
  captured.result = parse_common_options(int(storage.size()), argv.data(), app_name, version,
                                         app_options_text, app_option_names, log_field_names,
                                         captured.options, out.file(), err.file());
  captured.out = out.take();
  captured.err = err.take();
  return captured;
}

void reset_parser_state(RenderMode mode) {
  current_theme = nullptr;
  rounded_look() = RoundedLook{};
  render_mode() = mode;
}
