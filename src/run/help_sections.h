// The sections of the help and man page below the options: the files read and written, examples and exit
// statuses.
#ifndef TESSIRO_RUN_HELP_SECTIONS_H_
#define TESSIRO_RUN_HELP_SECTIONS_H_

#include <seqan/arg_parse.h>

namespace seqan {

// Function addHelpSections(): adds INPUT FILES, OUTPUT FILES, EXAMPLES and EXIT STATUS, in this order, to
// the help, the man page and the html page. Call it after the options are declared.
void addHelpSections(ArgumentParser & parser);

}  // namespace seqan

#endif  // TESSIRO_RUN_HELP_SECTIONS_H_
