// One run of the tool, from the command line to the written outputs.
#ifndef TESSIRO_RUN_RUN_DRIVER_H_
#define TESSIRO_RUN_RUN_DRIVER_H_

namespace seqan {

// Function runTessiro(): returns the exit status: 0 on success and for help and version requests, 1 when the
// command line, an input, the simulation or an output failed.
int runTessiro(int argc, char const ** argv);

}  // namespace seqan

#endif  // TESSIRO_RUN_RUN_DRIVER_H_
