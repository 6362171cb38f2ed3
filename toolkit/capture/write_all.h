#pragma once
#include <cstddef>

// Writes every byte to fd, retrying after signals and partial writes. False when the
// bytes could not all be written; errno then tells why.
bool write_all(int fd, const void* data, std::size_t size);
