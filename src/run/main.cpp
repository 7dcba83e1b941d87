/*
 * Hands the command line to runTessiro and returns its status.
 */
#include "run/run_driver.h"

int main(int argc, char const ** argv)
{
    return seqan::runTessiro(argc, argv);
}
