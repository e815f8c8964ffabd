// A look at a shared library file before the dynamic loader maps it: the loader maps whole pages, so a file
// shorter than its own segment table says ends the process with a bus error on first touch.
#pragma once

#include <string>

// What keeps the file at `path` from being loaded into this process, as a short phrase that follows the file
// name ("is truncated: ..."); empty when the ELF header, the program headers and every loadable segment fit
// in the file and the file is a shared library for this machine.
std::string CheckLibraryFile(const std::string& path);
