// The layout is gathered through the loader's observer: numbers and blocks come with their bytes, and a
// dot's or part's numbers are told before the dot or part itself.
#include "edit/ScriptLayout.h"

#include "platform/Stream.h"

#include <algorithm>
#include <cstring>

namespace {

class TLayoutReader : public TSyncLoadObserver {
public:
    TScriptLayout Layout;

    void BlockSpan(const char* keyword, int64_t begin, int64_t end, TSyncBlockEnd how) override {
        TBlockLayout span;
        span.Begin = begin;
        span.End = end;
        span.How = how;
        if (std::strcmp(keyword, "*DOT") == 0) {
            static_cast<TBlockLayout&>(Dot) = span;
        } else if (std::strcmp(keyword, "*PART") == 0) {
            static_cast<TBlockLayout&>(Part) = span;
        } else if (std::strcmp(keyword, "*CHANNEL") == 0 && !Layout.Channels.empty()) {
            static_cast<TBlockLayout&>(Layout.Channels.back()) = span;
        }
    }
    void NumberRead(const char* keyword, double value, int64_t begin, int64_t end) override {
        Number({begin, end, value}, keyword);
    }
    void ValueMissing(const char* keyword, int line, double used) override {
        (void)line, (void)used;
        // Only to keep a *VALUE's index and value paired: the others have no number of their own to rewrite.
        if (std::strcmp(keyword, "*VALUE") == 0) Number({}, keyword);
    }
    void IndexIgnored(const char* keyword, int line, int32_t index, int32_t count) override {
        (void)line, (void)index, (void)count;
        if (std::strcmp(keyword, "*VALUE") == 0 && !Dot.Values.empty()) Dot.Values.back().Applied = false;
    }
    void ChannelAdded(int channelIndex, int line) override {
        (void)line;
        Layout.Channels.resize(static_cast<size_t>(channelIndex) + 1);
    }
    void DotAdded(int channelIndex, int dotIndex, int line) override {
        (void)dotIndex, (void)line;
        // A part's channel count read before the dot is no number of the dot's.
        const auto outside = [this](const TNumberSpan& span) {
            return span.Begin >= 0 && span.Begin < Dot.Begin;
        };
        Dot.Quantities.erase(std::remove_if(Dot.Quantities.begin(), Dot.Quantities.end(), outside),
                             Dot.Quantities.end());
        ValueHalf = 0;
        Layout.Channels[static_cast<size_t>(channelIndex)].Dots.push_back(std::move(Dot));
        Dot = {};
    }
    void PartAdded(int partIndex, int line) override {
        (void)partIndex, (void)line;
        Layout.Parts.push_back(std::move(Part));
        Part = {};
    }

private:
    void Number(const TNumberSpan& span, const char* keyword) {
        if (std::strcmp(keyword, "*FRAME") == 0) {
            Dot.Frames.push_back(span);
        } else if (std::strcmp(keyword, "*VALUE") == 0) {
            // Index and value come in pairs, a missing number included.
            if (ValueHalf == 0) {
                Dot.Values.emplace_back();
                Dot.Values.back().Index = span;
            } else {
                Dot.Values.back().Value = span;
            }
            ValueHalf ^= 1;
        } else if (std::strcmp(keyword, "*QUANTITY") == 0) {
            Dot.Quantities.push_back(span); // a part's channel count lands here too, and is dropped with it
        } else if (std::strcmp(keyword, "*START") == 0) {
            Part.Starts.push_back(span);
        } else if (std::strcmp(keyword, "*STOP") == 0) {
            Part.Stops.push_back(span);
        }
    }

    TDotLayout Dot;
    TPartLayout Part;
    int ValueHalf = 0;
};

} // namespace

TScriptLayout TScriptLayout::Read(const std::string& text, TSyncDemo& model) {
    TMemoryStream stream(text.data(), text.size());
    TLayoutReader reader;
    TMp3SyncTokenizer loader(stream, &reader);
    model = std::move(loader.GetDemo());
    return std::move(reader.Layout);
}
