#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>

// Writes bytes as the file at path, whole or not at all: into a new file beside it that
// is renamed over it once every byte is on disk, so that no reader, and no process end
// at any moment, ever finds a partial file under the name. A symbolic link stays a link:
// the file at the end of its chain is the one replaced (a dangling link's target is
// created), with the new file beside that one. Only a device (/dev/stdout) or a FIFO is
// written in place, since renaming would replace the node itself. A file this process
// may not write is not replaced either. False when the file could not be written; errno
// then tells why, and nothing new is left behind.
bool write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes);
// The same with the bytes written by `write` to the descriptor it is given, as they are
// made; false from it makes the whole write fail, with errno as it left it.
bool write_file_atomically(const std::string& path, const std::function<bool(int fd)>& write);

// For a thread about to end the process with _exit: waits until a write under way on
// another thread has renamed or removed its new file, and keeps any later one from
// starting, so that the end leaves no temporary file behind.
void hold_whole_file_writes();

// The name of the new file written beside path before the rename.
std::string temporary_path_beside(const std::string& path, int process_id);
