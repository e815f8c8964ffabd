// TStreamTokenizer: splits a byte stream into numbers, words, quoted strings, line ends and single
// characters, steered by a table of character classes the owner can change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TStream;

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);
// The same, saturated into the 32-bit range; NaN gives 0.
int32_t RoundToInt32(double value);

class TStreamTokenizer {
public:
    // Character class bits; a character may carry several.
    enum : uint8_t {
        ClassOrdinary = 1,
        ClassWhitespace = 2,
        ClassNumeric = 4,
        ClassWord = 8,
        ClassQuote = 16,
    };
    // Token kinds returned by NextToken.
    enum : uint8_t {
        TokenEof = 0,
        TokenEol = 1,
        TokenNumber = 2,
        TokenWord = 3,
        TokenNone = 4, // nothing read yet; never returned
        TokenQuoted = 5,
        TokenOrdinary = 6,
    };

    TStreamTokenizer();
    virtual ~TStreamTokenizer() = default;
    TStreamTokenizer(const TStreamTokenizer&) = delete;
    TStreamTokenizer& operator=(const TStreamTokenizer&) = delete;

    virtual int NextToken();
    void PushBack() { PushedBack = true; }
    // The stream is not owned.
    void SetStream(TStream* stream) {
        Stream = stream;
        Text = TextEnd = nullptr;
    }

    // These read one token and answer from its fields whatever kind it was: a word in a number's place
    // gives the number read last, a number in a string's place gives "".
    double ReadNumber();
    int32_t ReadInteger();
    std::string ReadString();

    void ResetSyntax();
    void SetCharClass(int low, int high, bool merge, uint8_t bits);
    void WordChars(int low, int high) { SetCharClass(low, high, true, ClassWord); }
    void WordChars(char low, char high) {
        WordChars(static_cast<int>(static_cast<unsigned char>(low)), static_cast<unsigned char>(high));
    }
    void WhitespaceChars(int low, int high) { SetCharClass(low, high, false, ClassWhitespace); }
    void QuoteChar(int c) { SetCharClass(c, c, false, ClassQuote); }
    void ParseNumbers();

    // Line of the first character of the last token returned (1-based; line ends are CR LF, CR or LF).
    int GetTokenLine() const { return TokenLine; }
    // Byte offsets, from where reading began, of the last token's first byte and of the byte after it
    // (for a line end or the end of input, where it stands).
    int64_t GetTokenBegin() const { return TokenBegin; }
    int64_t GetTokenEnd() const { return TokenEnd; }

    uint8_t TokenKind = TokenNone;
    // Gathers a word or quoted string; grows as needed, so long ones are kept whole.
    std::string Buffer;
    int32_t Lookahead = -1;
    bool PushedBack = false;
    bool EolIsSignificant = false;
    uint8_t CharClass[256] = {};
    TStream* Stream = nullptr;
    std::string StringValue;
    double NumberValue = 0.0;
    std::string CharText;

protected:
    // Reads the given bytes instead of the stream, without a stream call per byte; the owner keeps them
    // alive while reading. Setting a stream again goes back to the stream.
    void SetText(const uint8_t* text, size_t size) {
        Text = text;
        TextEnd = text + size;
    }

private:
    int ReadChar();
    int ReadStreamByte();
    int Record(uint8_t kind) {
        TokenKind = kind;
        TokenEnd = NextOffset - (Lookahead >= 0 ? 1 : 0);
        return kind;
    }

    int CharLine = 1; // line of the character read last
    int NextLine = 1; // line of the character to be read next
    int PreviousByte = -1;
    int TokenLine = 1;
    int64_t NextOffset = 0; // bytes read so far
    int64_t TokenBegin = 0, TokenEnd = 0;
    const uint8_t* Text = nullptr;
    const uint8_t* TextEnd = nullptr;
};
