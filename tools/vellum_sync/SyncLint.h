// The script checks live with the sync library, where the demo's edit mode reaches them too.
#pragma once

#include "sync/SyncLint.h"
