// Creates and registers the demo's twelve parts, in the order the driver initialises them.
#pragma once

class TPartRegistry;

void RegisterDemoParts(TPartRegistry& registry);
