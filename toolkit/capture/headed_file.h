#pragma once
#include <functional>
#include <string>

// A file of lines that starts with a header naming its columns and only ever grows: the
// event log and the record of readings. An existing file is appended to only when its
// first line is exactly the header; a start is refused, leaving the path as it was, when
// the file holds another first line, cannot be read, is not a regular file (a FIFO or a
// device has no first line to check and no end to append to), or the header cannot be
// written whole. Starts at the same moment on a new file write one header between them.
// Every line is one write at the end of the file, so lines of several writers never
// interleave, and a line that only partly reached the file is cut off again.

// How the messages name the file ("logging file") and what they say of another header.
struct HeadedFileWords {
  std::string what;
  // The message for a first line `found` (shown as quoted, cut short) that is not
  // `expected`.
  std::function<std::string(const std::string& path, const std::string& found, const std::string& expected)>
      other_header;
};

struct HeadedFile {
  int fd = -1;  // opened for appending; -1 while not open
  std::string path;
  std::string what;
  bool write_failure_reported = false;

  HeadedFile() = default;
  HeadedFile(const HeadedFile&) = delete;
  HeadedFile& operator=(const HeadedFile&) = delete;
  ~HeadedFile();

  // Creates the directories leading to the file. On false, error holds one line and
  // nothing was written.
  bool open(const std::string& file_path, const std::string& header, const HeadedFileWords& words,
            std::string& error);
  // One whole line, ended by "\n". A line that cannot be written is dropped whole and
  // said once on standard error ("error: cannot write WHAT PATH: REASON"); later lines
  // are tried again. Nothing happens while the file is not open.
  void append(const std::string& line);
  // Closes the file the first time; a failure to close is reported as a failed write.
  void close();
};

/* Lines of such a file */
// The field as a CSV cell: quoted, with its quotes doubled, when it holds a comma, a quote
// or a line break; otherwise as it is.
std::string csv_field(const std::string& text);
