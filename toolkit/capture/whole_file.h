#pragma once
#include <cstdint>
#include <span>
#include <string>

// Writes bytes as the file at path, whole or not at all: into a new file beside it that
// is renamed over path once every byte is on disk, so that no reader, and no process end
// at any moment, ever finds a partial file under the name. A path that already names
// something other than a regular file or a directory (a device such as /dev/stdout, a
// FIFO, a symbolic link) is written in place instead: renaming would replace the device
// node or the link itself. False when the file could not be written; errno then tells
// why, and nothing new is left behind.
bool write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes);

// The name of the new file written beside path before the rename.
std::string temporary_path_beside(const std::string& path, int process_id);
