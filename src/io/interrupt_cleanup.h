// Interrupted runs leave nothing behind: on SIGINT, SIGTERM or SIGHUP the hidden temporary files of the outputs
// being written are removed, standard error names the outputs not written, and the signal's default action
// ends the process, so that a shell sees it killed by that signal.
#ifndef TESSIRO_IO_INTERRUPT_CLEANUP_H_
#define TESSIRO_IO_INTERRUPT_CLEANUP_H_

#include <string>
#include <vector>

namespace seqan {

// Function installInterruptCleanup(): the handlers, with the outputs the run will write, in order.
void installInterruptCleanup(std::vector<std::string> const & outputs);

// Function noteTemporaryFile(): output path is being written into temp (empty: no longer).
void noteTemporaryFile(std::string const & path, std::string const & temp);

// Function noteOutputWritten(): output path is complete under its name.
void noteOutputWritten(std::string const & path);

}  // namespace seqan

#endif  // TESSIRO_IO_INTERRUPT_CLEANUP_H_
