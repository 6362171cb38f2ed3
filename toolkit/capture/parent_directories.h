#pragma once
#include <string>

// Creates the directories leading to the file at path ('logs/2026/run.csv' creates
// 'logs' and 'logs/2026'), with mode 0777 less the umask. 0, or the errno of the first
// directory that could not be created (one that exists already is no failure): then
// the file cannot be created either, and this is why.
int make_parent_directories(const std::string& path);
