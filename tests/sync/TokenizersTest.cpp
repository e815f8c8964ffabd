// Tests of the stream tokenizer: token kinds and texts over tables of inputs, push-back, number reuse, lines.
#include "sync/Tokenizers.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Runs the stream tokenizer over in-memory strings and checks what it returns, its token fields,
// number rounding and character classes. TTokenizerRun ties one stream to one tokenizer; Tokens
// drains such a run and passes each token through Describe, so a whole input compares as one list
// of texts like "num:-5" or "word:x". The table tests need only that list. Tests of push-back, the
// Read methods and line numbers step the tokenizer themselves, because those depend on the order
// of calls and on values left by earlier tokens.
struct TTokenizerRun {
    explicit TTokenizerRun(const std::string& text, bool eolSignificant = true)
        : Stream(text.data(), text.size()) {
        Tokenizer.SetStream(&Stream);
        Tokenizer.EolIsSignificant = eolSignificant;
    }
    // Declared before Tokenizer, so it is built first and destroyed last: the tokenizer is given
    // its address and must not outlive it.
    TMemoryStream Stream;
    TStreamTokenizer Tokenizer;
};

std::string Describe(const TStreamTokenizer& t, int kind) {
    // The longest text fits: 4 for "num:", up to 24 for a double at 17 digits such as
    // -1.7976931348623157e+308, and the ending NUL make 29.
    char number[40];
    switch (kind) {
    case TStreamTokenizer::TokenEof:
        return "eof";
    case TStreamTokenizer::TokenEol:
        return "eol";
    case TStreamTokenizer::TokenNumber:
        // Seventeen significant digits tell any two finite doubles apart, so an error in the last
        // bit fails a case. This is also why .2 is expected as 0.20000000000000001.
        std::snprintf(number, sizeof number, "num:%.17g", t.NumberValue);
        return number;
    case TStreamTokenizer::TokenWord:
        return "word:" + t.StringValue;
    case TStreamTokenizer::TokenQuoted:
        // CharText is the quote that opened the string, so 'open and "open give different texts.
        return "quoted" + t.CharText + ":" + t.StringValue;
    case TStreamTokenizer::TokenOrdinary:
        return "ord:" + t.CharText;
    }
    return "kind " + std::to_string(kind);
}

// Every token up to the end of input; the end must then repeat.
std::vector<std::string> Tokens(const std::string& text, bool eolSignificant = true) {
    TTokenizerRun run(text, eolSignificant);
    std::vector<std::string> tokens;
    // A tokenizer that never reaches the end stops after 1000 tokens; the list then lacks its
    // closing "eof" and the case fails instead of hanging.
    for (int guard = 0; guard < 1000; ++guard) {
        int kind = run.Tokenizer.NextToken();
        EXPECT_EQ(kind, run.Tokenizer.TokenKind);
        tokens.push_back(Describe(run.Tokenizer, kind));
        // Tested after the push, so "eof" closes the list even for empty input.
        if (kind == TStreamTokenizer::TokenEof) break;
    }
    for (int again = 0; again < 3; ++again)
        EXPECT_EQ(run.Tokenizer.NextToken(), TStreamTokenizer::TokenEof);
    return tokens;
}

struct TTokenCase {
    const char* Name;
    // A std::string rather than a C string, because one case holds a NUL byte in the middle and
    // its size must count it.
    std::string Input;
    bool EolSignificant;
    std::vector<std::string> Expected;
};

} // namespace

TEST(TStreamTokenizer, SplitsInputIntoTokens) {
    // Some literals are split in two because a hex escape takes every hex digit that follows:
    // "\x01a" would be the single code 0x1a, not code 1 and then an a.
    const TTokenCase cases[] = {
        {"empty", "", true, {"eof"}},
        {"negative number", "-5", true, {"num:-5", "eof"}},
        {"minus before a word", "-x", true, {"ord:-", "word:x", "eof"}},
        {"minus before a space", "- 5", true, {"ord:-", "num:5", "eof"}},
        {"minus at the end", "-", true, {"ord:-", "eof"}},
        {"second point starts a number", "1.5.2", true, {"num:1.5", "num:0.20000000000000001", "eof"}},
        {"lone point", ".", true, {"num:0", "eof"}},
        {"negative fraction", "-.5 007", true, {"num:-0.5", "num:7", "eof"}},
        {"fraction divides once", "123.456", true, {"num:123.456", "eof"}},
        {"number then word", "12abc", true, {"num:12", "word:abc", "eof"}},
        {"digits, points and minus continue a word", "abc-def.1", true, {"word:abc-def.1", "eof"}},
        {"CR LF is one line end", "a\r\nb", true, {"word:a", "eol", "word:b", "eof"}},
        {"lone CR", "a\rb", true, {"word:a", "eol", "word:b", "eof"}},
        {"lone LF", "a\nb", true, {"word:a", "eol", "word:b", "eof"}},
        {"LF CR is two line ends", "\n\r", true, {"eol", "eol", "eof"}},
        {"line ends skipped", "a\r\n\rb\n", false, {"word:a", "word:b", "eof"}},
        {"control codes and NUL are whitespace",
         "\t\x01"
         "a" +
             std::string(1, '\0') + "b",
         true,
         {"word:a", "word:b", "eof"}},
        {"brace first, then a word", "{abc}", true, {"ord:{", "word:abc", "ord:}", "eof"}},
        {"ordinary characters", "*:_!/", true, {"ord:*", "ord::", "ord:_", "ord:!", "ord:/", "eof"}},
        {"Latin-1 letters are word characters, 255 is not",
         "\xe9t\xe9\xff"
         "b",
         true,
         {"word:\xe9t\xe9", "ord:\xff", "word:b", "eof"}},
        {"double quote inside apostrophes", "'say \"hi\"' x", true, {"quoted':say \"hi\"", "word:x", "eof"}},
        {"apostrophe inside double quotes", "\"it's\"", true, {"quoted\":it's", "eof"}},
        {"empty string", "\"\"5", true, {"quoted\":", "num:5", "eof"}},
        {"string cut by a line end", "\"cut\nx", true, {"quoted\":cut", "eol", "word:x", "eof"}},
        {"string cut by the end of input", "'open", true, {"quoted':open", "eof"}},
        {"no escapes in strings", "\"a\\\"b", true, {"quoted\":a\\", "word:b", "eof"}},
    };
    for (const TTokenCase& c : cases) {
        EXPECT_EQ(Tokens(c.Input, c.EolSignificant), c.Expected) << c.Name;
    }
}

TEST(TStreamTokenizer, KeepsLongWordsAndStringsWhole) {
    // Lengths far beyond ordinary tokens: a reader that cut or split at a fixed buffer size would
    // give a shorter text or an extra token.
    std::string word(5000, 'w');
    std::string text(3000, 'q');
    EXPECT_EQ(Tokens(word + " '" + text + "'"),
              (std::vector<std::string>{"word:" + word, "quoted':" + text, "eof"}));
}

TEST(TStreamTokenizer, PushBackRepeatsTheTokenUnchanged) {
    TTokenizerRun run("abc 5");
    TStreamTokenizer& t = run.Tokenizer;
    ASSERT_EQ(t.NextToken(), TStreamTokenizer::TokenWord);
    t.PushBack();
    EXPECT_EQ(t.NextToken(), TStreamTokenizer::TokenWord);
    EXPECT_EQ(t.StringValue, "abc");
    // The pushed-back word comes only once more; the next read moves on to the 5.
    EXPECT_EQ(t.NextToken(), TStreamTokenizer::TokenNumber);
    EXPECT_EQ(t.NumberValue, 5.0);
}

TEST(TStreamTokenizer, ReadersAnswerFromWhateverTokenCame) {
    // Each Read call takes one token whatever its kind, so the calls below match the input item by
    // item, and a change to one shifts all that follow.
    TTokenizerRun run("7 word 2.5 3.5 -2.5 'text' 9");
    TStreamTokenizer& t = run.Tokenizer;
    EXPECT_EQ(t.ReadNumber(), 7.0);
    EXPECT_EQ(t.ReadNumber(), 7.0); // a word: the number read last
    EXPECT_EQ(t.ReadInteger(), 2);  // halves go to the even neighbour
    EXPECT_EQ(t.ReadInteger(), 4);
    EXPECT_EQ(t.ReadInteger(), -2);
    EXPECT_EQ(t.ReadString(), "text");
    EXPECT_EQ(t.ReadString(), ""); // a number has no text
    // The 9 was already taken by the ReadString above, so this call meets the end of input and
    // still answers with the last number.
    EXPECT_EQ(t.ReadNumber(), 9.0);
}

TEST(TStreamTokenizer, RoundsHalvesToEvenAndSaturates) {
    // Ties go to the even neighbour on both sides of zero: 2.5 gives 2, 3.5 gives 4, -1.5 gives
    // -2. Values beyond int32, infinity included, stop at the nearest limit, and NaN gives 0.
    const struct {
        double In;
        int32_t Out;
    } cases[] = {{2.5, 2},          {3.5, 4},           {-0.4, 0},
                 {-0.5, 0},         {-1.5, -2},         {0.49, 0},
                 {1e10, INT32_MAX}, {-1e10, INT32_MIN}, {1.0 / 0.0, INT32_MAX},
                 {0.0 / 0.0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundToInt32(c.In), c.Out) << c.In;
}

TEST(TStreamTokenizer, ClassesAfterCreateAndClampedRanges) {
    TStreamTokenizer t;
    using T = TStreamTokenizer;
    for (int code = 0; code < 256; ++code) {
        uint8_t expected = T::ClassOrdinary;
        if (code <= 32) expected = T::ClassWhitespace;
        if (code == '"' || code == '\'') expected = T::ClassQuote;
        // Or-ed in, unlike the two assignments above, since numeric and word are flags added to
        // the base class. The word range stops at 254, which leaves 255 ordinary.
        if ((code >= '0' && code <= '9') || code == '.' || code == '-') expected |= T::ClassNumeric;
        if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= 160 && code <= 254)) {
            expected |= T::ClassWord;
        }
        EXPECT_EQ(t.CharClass[code], expected) << code;
    }
    // Bounds are clamped into 0..254 and swapped: code 255 can never be given a class.
    t.SetCharClass(1000, -7, false, T::ClassQuote);
    // Code 0 was whitespace and is now exactly ClassQuote, so with false the new class replaces
    // the old one instead of joining it.
    EXPECT_EQ(t.CharClass[0], T::ClassQuote);
    EXPECT_EQ(t.CharClass[254], T::ClassQuote);
    EXPECT_EQ(t.CharClass[255], T::ClassOrdinary);
}

TEST(TStreamTokenizer, CountsLinesOfTokens) {
    TTokenizerRun run("a\r\nb\rc\n\n  d 'e\nf");
    std::vector<int> lines;
    while (run.Tokenizer.NextToken() != TStreamTokenizer::TokenEof) {
        if (run.Tokenizer.TokenKind != TStreamTokenizer::TokenEol)
            lines.push_back(run.Tokenizer.GetTokenLine());
    }
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 5, 5, 6}));
}
