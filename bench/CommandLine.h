#pragma once
// The benchmarks' options: `--name value` and `--name`, anywhere on the command line.

#include <string>

// The value after Name, or Default when Name is not given.
std::string Argument(int argc, char** argv, const char* Name, const std::string& Default = {});
// Whether Name is given.
bool Flag(int argc, char** argv, const char* Name);
