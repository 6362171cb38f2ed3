/*
 * Builds the help text from an application's name, options and log fields.
 */
#pragma once
#include <string>
#include <vector>

std::string build_usage(const std::string& app_name, const std::string& app_options_text,
                        const std::vector<std::string>& log_field_names);
