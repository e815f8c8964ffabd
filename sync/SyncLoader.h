// TMp3SyncTokenizer: reads a whole sync script into a TSyncDemo at construction, plus the observer
// through which tools watch the reading without changing it.
#pragma once

#include "sync/SyncModel.h"
#include "sync/Tokenizers.h"

#include <cstdint>
#include <memory>
#include <string>

class TStream;
class TFileStream;

// How a block's reading ended.
enum class TSyncBlockEnd {
    Closed,      // at the brace that matched its first "{"
    EndOfFile,   // the file ended inside it
    EarlyBrace,  // a "}" before any "{" took its depth below 0; it ended one token later
    PartsKeyword // (channel list only) closed by "*PARTS"
};

// Told what the loader does as it reads. Every hook defaults to nothing; the loader reads the same with
// or without an observer. Lines are 1-based; a block's line is the line of the keyword that opened it.
class TSyncLoadObserver {
public:
    virtual ~TSyncLoadObserver() = default;

    // keyword is "" for the top level.
    virtual void BlockEnded(const char* keyword, int openLine, int endLine, TSyncBlockEnd how, int depth) {
        (void)keyword, (void)openLine, (void)endLine, (void)how, (void)depth;
    }
    // The same block's bytes, for a tool that rewrites the script in place: from its keyword's first byte
    // (0 for the top level) to the end of the token that ended it (the closing "}" when Closed). Offsets
    // count from where reading began.
    virtual void BlockSpan(const char* keyword, int64_t begin, int64_t end, TSyncBlockEnd how) {
        (void)keyword, (void)begin, (void)end, (void)how;
    }
    // A number read in a value's place, and its bytes; told before anything else about that value.
    virtual void NumberRead(const char* keyword, double value, int64_t begin, int64_t end) {
        (void)keyword, (void)value, (void)begin, (void)end;
    }
    virtual void ChannelAdded(int channelIndex, int line) { (void)channelIndex, (void)line; }
    virtual void DotAdded(int channelIndex, int dotIndex, int line) {
        (void)channelIndex, (void)dotIndex, (void)line;
    }
    virtual void PartAdded(int partIndex, int line) { (void)partIndex, (void)line; }
    // A "*VALUE" or "*CHANNEL" entry whose index lies outside 1..count was dropped.
    virtual void IndexIgnored(const char* keyword, int line, int32_t index, int32_t count) {
        (void)keyword, (void)line, (void)index, (void)count;
    }
    // A "*QUANTITY" outside 0..TMp3SyncTokenizer::MaxQuantity was stored as the nearest bound.
    virtual void QuantityLimited(int line, double requested, int32_t stored) {
        (void)line, (void)requested, (void)stored;
    }
    // The token in a value's place was not a number (the last number read was used) or, for "*NAME",
    // not a word or quoted string (the name is empty).
    virtual void ValueMissing(const char* keyword, int line, double used) {
        (void)keyword, (void)line, (void)used;
    }
    // A keyword in a block that does not recognise it.
    virtual void KeywordIgnored(const std::string& keyword, int line, const char* block) {
        (void)keyword, (void)line, (void)block;
    }
    // The number in a value's place ran straight into a word, which is read as a token of its own: "1e3" is
    // the number 1 and then the word "e3" (also "12abc", "0x100", "12:30").
    virtual void NumberRunsOn(const char* keyword, int line, double value, const std::string& word) {
        (void)keyword, (void)line, (void)value, (void)word;
    }
    // The number in a value's place was followed straight by a comma, which is no decimal mark here: "15,5"
    // is the number 15, and the "," and the 5 after it are tokens the block ignores.
    virtual void CommaAfterNumber(const char* keyword, int line, double value) {
        (void)keyword, (void)line, (void)value;
    }
    // A number with a fraction where a whole one is kept (a value, an index, a count): `used` is what it
    // was rounded to.
    virtual void FractionRounded(const char* keyword, int line, double value, double used) {
        (void)keyword, (void)line, (void)value, (void)used;
    }
};

class TMp3SyncTokenizer : public TStreamTokenizer {
public:
    // Larger counts are stored as this; no script needs more values per dot or channels per part.
    static constexpr int32_t MaxQuantity = 1024;

    // Opens and reads the file. One that cannot be opened, or a directory, raises "Cannot open file %s"; a
    // read that fails raises "Stream read error in NAME at byte N: reason". Either ends the program.
    explicit TMp3SyncTokenizer(const std::string& fileName, TSyncLoadObserver* observer = nullptr);
    // Reads the script from the stream's current position to its end; the stream is not owned.
    explicit TMp3SyncTokenizer(TStream& stream, TSyncLoadObserver* observer = nullptr);
    ~TMp3SyncTokenizer() override;

    TSyncDemo& GetDemo() { return Demo; }
    const TSyncDemo& GetDemo() const { return Demo; }

    TSyncDemo Demo;

private:
    explicit TMp3SyncTokenizer(TSyncLoadObserver* observer);
    void Load(TStream& stream);

    template <typename Keywords> void ReadBlock(const char* keyword, bool topLevel, Keywords keywords);
    void Parse();
    void ParseChannels();
    void ParseChannel();
    void ParseDot();
    void ParseParts();
    void ParsePart();
    void ParsePartChannels(TPart& part);

    // `whole`: the value is rounded to a whole number where it is kept.
    double ReadValue(const char* keyword, bool whole = false);
    int32_t ReadQuantity();
    void CheckRunOn(const char* keyword, int line);

    std::unique_ptr<TFileStream> FileStream; // open only while the file is read
    TSyncLoadObserver* Observer = nullptr;
};
