#pragma once
// Runs a program of ours as a child process, as a script would: feeds its standard input and
// collects its standard output, standard error and exit status.

#include <string>
#include <string_view>
#include <vector>

namespace durak::testing {

struct ProgramRun {
  // The exit status, or -N when signal N ended the program (a crash).
  int status = -1;
  std::string out;
  std::string err;
};

ProgramRun RunProgram(const std::string& path, const std::vector<std::string>& args,
                      std::string_view input);

} // namespace durak::testing
