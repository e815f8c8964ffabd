// The environment through setenv and unsetenv.
#include "platform/Environment.h"

#include <cstdlib>

// Changes this process's own environment; without overwrite, a variable that is already set keeps
// its value.
void SetEnvironmentValue(const std::string& name, const std::string& value, bool overwrite) {
    setenv(name.c_str(), value.c_str(), overwrite ? 1 : 0);
}

void ClearEnvironmentValue(const std::string& name) {
    unsetenv(name.c_str());
}
