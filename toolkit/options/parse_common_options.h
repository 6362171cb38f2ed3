#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "toolkit/options/app_option_table.h"
#include "toolkit/options/common_options.h"

// 0: go on; 1: information printed (exit 0); 2: usage error reported (exit 2).
int parse_common_options(int argc, char** argv, const std::string& app_name,
                         const std::string& version, const std::string& app_options_text,
                         const std::vector<std::string>& app_option_names,
                         const std::vector<std::string>& log_field_names, CommonOptions& options);
// The same, writing its texts to `out` (help, version, bare theme list) and `err` (errors).
int parse_common_options(int argc, char** argv, const std::string& app_name,
                         const std::string& version, const std::string& app_options_text,
                         const std::vector<std::string>& app_option_names,
                         const std::vector<std::string>& log_field_names, CommonOptions& options,
                         FILE* out, FILE* err);
// The same for an application with options of its own: the table gives the usage text's
// application line and the options beyond the common ones.
int parse_common_options(int argc, char** argv, const std::string& app_name,
                         const std::string& version, const AppOptionTable& app_option_table,
                         const std::vector<std::string>& log_field_names, CommonOptions& options);
int parse_common_options(int argc, char** argv, const std::string& app_name,
                         const std::string& version, const AppOptionTable& app_option_table,
                         const std::vector<std::string>& log_field_names, CommonOptions& options,
                         FILE* out, FILE* err);
