#pragma once
#include <string>

// Creates the directories leading to the file at path ('logs/2026/run.csv' creates
// 'logs' and 'logs/2026'), with mode 0777 less the umask. Every failure, an existing
// directory included, is ignored: opening the file afterwards reports what matters.
void make_parent_directories(const std::string& path);
