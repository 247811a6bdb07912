/*
 * Hands the command line to runCli and exits with its result.
 */
#include "app/Cli.h"

int main(int argc, char** argv) { return app::runCli(argc, argv); }
