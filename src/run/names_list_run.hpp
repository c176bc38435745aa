/// \brief The run that takes its four files from names.dat.
#pragma once

#include "run/command_line.hpp"

namespace fsa {

/// Reads names.dat in the current directory (a missing one is created
/// empty; a short one shows "DATA ERRORS" and the run goes on with the names
/// read), runs the problem on the files it names and returns the exit
/// status. A file left unnamed ends the run with a line that says what
/// names.dat must hold. A time file or project file that cannot be read
/// ends with its RunEnd before names.dat is read.
int runWithNamesList(const CommandLine& line);

}  // namespace fsa
