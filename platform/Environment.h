// The process's environment variables, which programs it starts inherit (tests set their drivers there).
#pragma once

#include <string>

// Sets `name` to `value`; an existing value stays unless `overwrite`.
void SetEnvironmentValue(const std::string& name, const std::string& value, bool overwrite = true);
// Removes `name` from the environment.
void ClearEnvironmentValue(const std::string& name);
