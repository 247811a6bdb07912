/*
 * Declares the entry point that turns the command line into a run.
 */
#pragma once
namespace app {
int runCli(int argc, char** argv);
}
