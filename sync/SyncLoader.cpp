// The sync script loader: one reading loop per block, with brace depth counted after each keyword's action.
#include "sync/SyncLoader.h"

#include "platform/Stream.h"

#include <cfloat>
#include <cmath>
#include <string_view>

using namespace std::string_view_literals;

namespace {

constexpr std::string_view Keywords[] = {"*CHANNELS"sv, "*CHANNEL"sv, "*DOT"sv,   "*FRAME"sv,
                                         "*QUANTITY"sv, "*VALUE"sv,   "*PARTS"sv, "*PART"sv,
                                         "*START"sv,    "*STOP"sv,    "*NAME"sv};

bool IsKeyword(const std::string& text) {
    for (std::string_view keyword : Keywords) {
        if (text == keyword) return true;
    }
    return false;
}

// Event values are whole numbers held as 32-bit floats; beyond the float range they become infinite.
float RoundToFloat(double value) {
    double rounded = RoundHalfEven(value);
    if (rounded > FLT_MAX) return INFINITY;
    if (rounded < -FLT_MAX) return -INFINITY;
    return static_cast<float>(rounded);
}

} // namespace

TMp3SyncTokenizer::TMp3SyncTokenizer(TSyncLoadObserver* observer) : Observer(observer) {
    WordChars(':', ':');
    WordChars('*', '*');
    WordChars('_', '_');
    EolIsSignificant = true;
}

TMp3SyncTokenizer::TMp3SyncTokenizer(const std::string& fileName, TSyncLoadObserver* observer)
    : TMp3SyncTokenizer(observer) {
    FileStream = std::make_unique<TFileStream>(fileName, TFileMode::OpenRead);
    // The file is read whole and tokenized from memory: a stream call per byte would cost more than the
    // parse itself.
    std::vector<uint8_t> text;
    const int64_t size = FileStream->GetSize();
    if (size > 0) text.reserve(static_cast<size_t>(size)); // no doubling while a large script comes in
    uint8_t chunk[16384];
    while (size_t n = FileStream->Read(chunk, sizeof chunk)) {
        text.insert(text.end(), chunk, chunk + n);
    }
    FileStream.reset();
    SetText(text.data(), text.size());
    Parse();
    SetText(nullptr, 0);
}

TMp3SyncTokenizer::TMp3SyncTokenizer(TStream& stream, TSyncLoadObserver* observer)
    : TMp3SyncTokenizer(observer) {
    Load(stream);
}

TMp3SyncTokenizer::~TMp3SyncTokenizer() = default;

void TMp3SyncTokenizer::Load(TStream& stream) {
    SetStream(&stream);
    Parse();
    SetStream(nullptr);
}

//----------------------------------------------------------------------------------------------------------
// The block loop shared by every reader

template <typename Keywords>
void TMp3SyncTokenizer::ReadBlock(const char* keyword, bool topLevel, Keywords keywords) {
    int depth = 0;
    int openLine = topLevel ? 1 : GetTokenLine();
    const int64_t openBegin = topLevel ? 0 : GetTokenBegin();
    for (;;) {
        bool repeated = PushedBack;
        int kind = NextToken();
        if (kind == TokenEof || depth < 0) {
            if (Observer) {
                const TSyncBlockEnd how =
                    kind == TokenEof ? TSyncBlockEnd::EndOfFile : TSyncBlockEnd::EarlyBrace;
                Observer->BlockEnded(keyword, openLine, GetTokenLine(), how, depth);
                Observer->BlockSpan(keyword, openBegin, GetTokenEnd(), how);
            }
            return;
        }
        // Every keyword starts with '*': other tokens skip the comparisons.
        if (!StringValue.empty() && StringValue[0] == '*') {
            int line = GetTokenLine();
            if (!keywords() && Observer && !repeated && IsKeyword(StringValue)) {
                Observer->KeywordIgnored(StringValue, line, keyword);
            }
        }
        // Counted after the action, so a brace read in a value's place still counts.
        if (CharText == "{"sv) {
            ++depth;
        } else if (CharText == "}"sv) {
            --depth;
            if (!topLevel && depth == 0) {
                CharText.clear(); // consumed here, so the enclosing block does not count it
                if (Observer) {
                    const TSyncBlockEnd how =
                        PushedBack ? TSyncBlockEnd::PartsKeyword : TSyncBlockEnd::Closed;
                    Observer->BlockEnded(keyword, openLine, GetTokenLine(), how, 0);
                    Observer->BlockSpan(keyword, openBegin, GetTokenEnd(), how);
                }
                return;
            }
        }
    }
}

double TMp3SyncTokenizer::ReadValue(const char* keyword, bool whole) {
    int line = GetTokenLine();
    const bool number = NextToken() == TokenNumber;
    const double value = NumberValue;
    if (Observer) {
        if (number) {
            Observer->NumberRead(keyword, value, GetTokenBegin(), GetTokenEnd());
            const double used = RoundHalfEven(value);
            if (whole && std::isfinite(value) && used != value)
                Observer->FractionRounded(keyword, line, value, used);
            CheckRunOn(keyword, line);
        } else {
            Observer->ValueMissing(keyword, line, value);
        }
    }
    return value;
}

// Called right after a number: the word it runs into is read ahead, for the observer, and pushed back, so
// that the loader reads on exactly as it would without one; a comma right after it is only told. A word starting with '*' is a keyword in its own
// right, written without a space.
void TMp3SyncTokenizer::CheckRunOn(const char* keyword, int line) {
    const int next = Lookahead;
    if (next == ',') Observer->CommaAfterNumber(keyword, line, NumberValue);
    if (next < 0 || next == '*' || !(CharClass[next] & ClassWord)) return;
    const double value = NumberValue;
    NextToken();
    Observer->NumberRunsOn(keyword, line, value, StringValue);
    PushBack();
}

int32_t TMp3SyncTokenizer::ReadQuantity() {
    int line = GetTokenLine();
    double requested = ReadValue("*QUANTITY", true);
    int32_t count = RoundToInt32(requested);
    int32_t stored = count < 0 ? 0 : count > MaxQuantity ? MaxQuantity : count;
    if ((stored != count || std::isnan(requested)) && Observer) {
        Observer->QuantityLimited(line, requested, stored);
    }
    return stored;
}

//----------------------------------------------------------------------------------------------------------
// The readers, nested as the script nests

void TMp3SyncTokenizer::Parse() {
    ReadBlock("", true, [this] {
        bool acted = false;
        if (StringValue == "*CHANNELS"sv) {
            ParseChannels();
            acted = true;
        }
        // Tested on what the channel list left behind: a "*PARTS" that closed it starts the part list.
        if (StringValue == "*PARTS"sv) {
            ParseParts();
            acted = true;
        }
        return acted;
    });
}

void TMp3SyncTokenizer::ParseChannels() {
    ReadBlock("*CHANNELS", false, [this] {
        if (StringValue == "*CHANNEL"sv) {
            ParseChannel();
            return true;
        }
        if (StringValue == "*PARTS"sv) {
            // Closes the list however deep it is: the token comes round again until the depth reaches 0.
            PushBack();
            CharText = "}";
            return true;
        }
        return false;
    });
}

void TMp3SyncTokenizer::ParseChannel() {
    Demo.Channels.emplace_back();
    if (Observer) Observer->ChannelAdded(static_cast<int>(Demo.Channels.size()) - 1, GetTokenLine());
    ReadBlock("*CHANNEL", false, [this] {
        if (StringValue != "*DOT"sv) return false;
        ParseDot();
        return true;
    });
}

void TMp3SyncTokenizer::ParseDot() {
    TSyncDot dot;
    int line = GetTokenLine();
    ReadBlock("*DOT", false, [this, &dot] {
        if (StringValue == "*FRAME"sv) {
            dot.Time = ReadValue("*FRAME");
        } else if (StringValue == "*QUANTITY"sv) {
            dot.SetQuantity(ReadQuantity());
        } else if (StringValue == "*VALUE"sv) {
            int valueLine = GetTokenLine();
            int32_t index = RoundToInt32(ReadValue("*VALUE", true));
            double value = ReadValue("*VALUE", true);
            if (index >= 1 && index <= dot.Quantity) {
                dot.SetValue(index - 1, RoundToFloat(value));
            } else if (Observer) {
                Observer->IndexIgnored("*VALUE", valueLine, index, dot.Quantity);
            }
        } else {
            return false;
        }
        return true;
    });
    std::vector<TSyncDot>& dots = Demo.Channels.back().Dots;
    dots.push_back(std::move(dot));
    if (Observer) {
        Observer->DotAdded(static_cast<int>(Demo.Channels.size()) - 1, static_cast<int>(dots.size()) - 1,
                           line);
    }
}

void TMp3SyncTokenizer::ParseParts() {
    ReadBlock("*PARTS", false, [this] {
        if (StringValue != "*PART"sv) return false;
        ParsePart();
        return true;
    });
}

void TMp3SyncTokenizer::ParsePart() {
    TPart part;
    int line = GetTokenLine();
    ReadBlock("*PART", false, [this, &part] {
        if (StringValue == "*START"sv) {
            part.Start = ReadValue("*START");
        } else if (StringValue == "*STOP"sv) {
            part.Stop = ReadValue("*STOP");
        } else if (StringValue == "*NAME"sv) {
            int nameLine = GetTokenLine();
            int kind = NextToken();
            part.Name = StringValue; // empty unless a word or quoted string was read
            if (kind != TokenWord && kind != TokenQuoted && Observer) {
                Observer->ValueMissing("*NAME", nameLine, 0.0);
                if (kind == TokenNumber) CheckRunOn("*NAME", nameLine);
            }
        } else if (StringValue == "*CHANNELS"sv) {
            ParsePartChannels(part);
        } else {
            return false;
        }
        return true;
    });
    Demo.Parts.push_back(std::move(part));
    if (Observer) Observer->PartAdded(static_cast<int>(Demo.Parts.size()) - 1, line);
}

void TMp3SyncTokenizer::ParsePartChannels(TPart& part) {
    ReadBlock("*CHANNELS", false, [this, &part] {
        if (StringValue == "*QUANTITY"sv) {
            part.SetChannelCount(ReadQuantity());
        } else if (StringValue == "*CHANNEL"sv) {
            int slotLine = GetTokenLine();
            int32_t slot = RoundToInt32(ReadValue("*CHANNEL", true));
            int32_t channel = RoundToInt32(ReadValue("*CHANNEL", true));
            if (slot >= 1 && slot <= part.ChannelCount) {
                part.SetChannelNumber(slot - 1, channel);
            } else if (Observer) {
                Observer->IndexIgnored("*CHANNEL", slotLine, slot, part.ChannelCount);
            }
        } else {
            return false;
        }
        return true;
    });
}
