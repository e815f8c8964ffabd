// Prints a loaded sync model as JSON, for demo makers and scripts that check them.
#pragma once

#include <ostream>

class TSyncDemo;

// {"channels":[{"dots":[{"time":T,"values":[V,...]},...]},...],
//  "parts":[{"name":"N","start":S,"stop":E,"channels":[C,...]},...]} and a line end.
void DumpSyncDemo(const TSyncDemo& demo, std::ostream& out);
