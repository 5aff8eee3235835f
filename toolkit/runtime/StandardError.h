#pragma once
// Reports on standard error and standard output that never wait: a
// descriptor that is full (a pipe nobody reads), closed or without reader
// loses the report instead of stopping the GUI thread (the lost-line reports
// on standard output and Qt's messages take the same writer). The process is
// expected to ignore SIGPIPE.

#include <cstddef>
#include <string_view>

// Takes a descriptor and bytes; writes them in pieces of at most PIPE_BUF,
// each only once poll says the descriptor takes it without waiting, and drops
// the rest at the first piece that does not fit or fails. Returns the number
// of bytes written. The descriptor's own flags are left as they are (it is
// usually shared with the parent's terminal).
std::size_t WriteWithoutWaiting(int fd, std::string_view bytes) noexcept;

// One line on standard error: the text and "\n", written without waiting.
void ReportOnStandardError(std::string_view text) noexcept;
