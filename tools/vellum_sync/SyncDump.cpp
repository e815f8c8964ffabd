// JSON form of the sync model: numbers that read back to the stored values, names byte by byte.
#include "tools/vellum_sync/SyncDump.h"

#include "sync/SyncModel.h"

#include <cmath>
#include <cstdio>

namespace {

// JSON has no infinities or NaN: 1e999 reads back as infinity in common readers; NaN becomes null.
void WriteNumber(std::ostream& out, double value) {
    if (std::isnan(value)) {
        out << "null";
    } else if (std::isinf(value)) {
        out << (value < 0 ? "-1e999" : "1e999");
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", value);
        out << text;
    }
}

// Names are bytes, not UTF-8: anything outside printable ASCII is escaped as its Latin-1 code point.
void WriteName(std::ostream& out, const std::string& name) {
    out << '"';
    for (char ch : name) {
        unsigned char byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte > 0x7e || byte == '"' || byte == '\\') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out << escape;
        } else {
            out << ch;
        }
    }
    out << '"';
}

template <typename List, typename Write> void WriteList(std::ostream& out, const List& list, Write write) {
    out << '[';
    bool first = true;
    for (const auto& item : list) {
        if (!first) out << ',';
        first = false;
        write(item);
    }
    out << ']';
}

} // namespace

void DumpSyncDemo(const TSyncDemo& demo, std::ostream& out) {
    out << "{\"channels\":";
    WriteList(out, demo.Channels, [&](const TSyncChannel& channel) {
        out << "{\"dots\":";
        WriteList(out, channel.Dots, [&](const TSyncDot& dot) {
            out << "{\"time\":";
            WriteNumber(out, dot.Time);
            out << ",\"values\":";
            WriteList(out, dot.GetValues(), [&](float value) { WriteNumber(out, value); });
            out << '}';
        });
        out << '}';
    });
    out << ",\"parts\":";
    WriteList(out, demo.Parts, [&](const TPart& part) {
        out << "{\"name\":";
        WriteName(out, part.Name);
        out << ",\"start\":";
        WriteNumber(out, part.Start);
        out << ",\"stop\":";
        WriteNumber(out, part.Stop);
        out << ",\"channels\":";
        WriteList(out, part.GetChannelNumbers(), [&](int32_t number) { out << number; });
        out << '}';
    });
    out << "}\n";
}
