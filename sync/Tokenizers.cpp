// The stream tokenizer: one byte of lookahead, character classes, optional significant line ends.
#include "sync/Tokenizers.h"

#include "platform/Stream.h"

#include <cmath>
#include <limits>

// Turns bytes into tokens, one NextToken call at a time. ReadChar takes bytes from memory or the
// stream and keeps the offset and line counts. NextToken skips whitespace, picks a branch by the
// class bits of the first byte, and leaves the byte after the token in Lookahead for the next
// call. Record then derives the token's end from Lookahead, so Lookahead must be set before it.
// The Read helpers take one token and answer from its fields, with the rounding functions making
// whole numbers.
double RoundHalfEven(double value) {
    double lower = std::floor(value);
    double fraction = value - lower;
    if (fraction < 0.5) return lower;
    if (fraction > 0.5) return lower + 1.0;
    // Works below zero too: -2.5 has lower -3 and fraction 0.5, fmod gives -1, so the result is
    // -2.
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

int32_t RoundToInt32(double value) {
    // NaN fails every comparison below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    double rounded = RoundHalfEven(value);
    // The limits are tested on the double, because casting a value outside the int32_t range is
    // undefined.
    if (rounded <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (rounded >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

TStreamTokenizer::TStreamTokenizer() {
    ResetSyntax();
    WordChars('a', 'z');
    WordChars('A', 'Z');
    WordChars(160, 255);
    // Whitespace and quotes replace a character's class while words and numbers merge into it, so
    // a later WordChars call adds to these entries instead of clearing them.
    WhitespaceChars(0, 32);
    QuoteChar('"');
    QuoteChar('\'');
    ParseNumbers();
    TokenKind = TokenNone;
}

//----------------------------------------------------------------------------------------------------------
// Character classes

void TStreamTokenizer::ResetSyntax() {
    for (uint8_t& entry : CharClass)
        entry = ClassOrdinary;
}

void TStreamTokenizer::SetCharClass(int low, int high, bool merge, uint8_t bits) {
    // 254, not 255: code 255 keeps the class ResetSyntax gave it.
    auto clamp = [](int bound) { return bound < 0 ? 0 : bound > 254 ? 254 : bound; };
    low = clamp(low);
    high = clamp(high);
    if (low > high) std::swap(low, high);
    for (int code = low; code <= high; ++code) {
        CharClass[code] = merge ? static_cast<uint8_t>(CharClass[code] | bits) : bits;
    }
}

void TStreamTokenizer::ParseNumbers() {
    SetCharClass('0', '9', true, ClassNumeric);
    SetCharClass('.', '.', true, ClassNumeric);
    SetCharClass('-', '-', true, ClassNumeric);
}

//----------------------------------------------------------------------------------------------------------
// Reading

int TStreamTokenizer::ReadStreamByte() {
    uint8_t byte = 0;
    // A missing stream and a Read that does not deliver one byte both count as end of input.
    if (!Stream || Stream->Read(&byte, 1) != 1) return -1;
    return byte;
}

// Called for every byte: kept small enough to inline.
inline int TStreamTokenizer::ReadChar() {
    int byte;
    if (Text) {
        // Returns before the counters move, so reading again at the end leaves offsets and lines
        // as they were.
        if (Text == TextEnd) return -1;
        byte = *Text++;
    } else {
        byte = ReadStreamByte();
        if (byte < 0) return -1;
    }
    ++NextOffset;
    CharLine = NextLine;
    // A CR raises the line at once and an LF only when no CR came just before it, so CR LF counts
    // once. CharLine was taken first, so a CR or a lone LF belongs to the line it ends.
    if (byte <= '\r' && (byte == '\r' || (byte == '\n' && PreviousByte != '\r'))) ++NextLine;
    PreviousByte = byte;
    return byte;
}

double TStreamTokenizer::ReadNumber() {
    NextToken();
    return NumberValue;
}

int32_t TStreamTokenizer::ReadInteger() {
    return RoundToInt32(ReadNumber());
}

std::string TStreamTokenizer::ReadString() {
    NextToken();
    return StringValue;
}

int TStreamTokenizer::NextToken() {
    // The fields still hold the last token, so it is handed out again without reading. Only one
    // token can be pushed back.
    if (PushedBack) {
        PushedBack = false;
        return TokenKind;
    }
    // NumberValue is not cleared, which is why a word in a number's place yields the previous
    // number.
    StringValue.clear();
    CharText.clear();

    // Only the first call has no lookahead to start from. After the end of input Lookahead stays
    // -1, so further calls return TokenEof again.
    int c = TokenKind == TokenNone ? ReadChar() : Lookahead;

    while (c >= 0 && (CharClass[c] & ClassWhitespace)) {
        if (c == '\r') {
            // Taken before the next ReadChar, which would move CharLine past this line end.
            TokenLine = CharLine;
            c = ReadChar();
            if (c == '\n') c = ReadChar(); // CR LF is one line end
            if (EolIsSignificant) {
                Lookahead = c;
                return Record(TokenEol);
            }
        } else if (c == '\n') {
            TokenLine = CharLine;
            if (EolIsSignificant) {
                Lookahead = ReadChar();
                return Record(TokenEol);
            }
            c = ReadChar();
        } else {
            c = ReadChar();
        }
    }
    TokenLine = CharLine;
    // The token's first byte is already counted in NextOffset, hence the 1; at end of input there
    // is no such byte.
    TokenBegin = c < 0 ? NextOffset : NextOffset - 1;

    if (c < 0) {
        Lookahead = -1;
        return Record(TokenEof);
    }

    uint8_t classes = CharClass[c];
    if (classes & ClassNumeric) {
        bool negative = false;
        if (c == '-') {
            c = ReadChar();
            // A minus starts a number only before a digit or point: "-5" is one number, but "-x"
            // is the character "-" and then the word "x".
            if (c != '.' && !(c >= '0' && c <= '9')) {
                Lookahead = c;
                CharText = "-";
                return Record(TokenOrdinary);
            }
            negative = true;
        }
        double value = 0.0;
        int decimals = 0;
        bool point = false;
        for (;; c = ReadChar()) {
            // A second point ends the number, so "1.2.3" reads as 1.2 and then .3.
            if (c == '.' && !point) {
                point = true;
            } else if (c >= '0' && c <= '9') {
                value = value * 10.0 + (c - '0');
                if (point) ++decimals;
            } else {
                break;
            }
        }
        Lookahead = c;
        // Digits were gathered as one whole number: "1.25" gives value 125 with decimals 2, and
        // 125 / 100 is 1.25.
        if (decimals > 0) {
            double divisor = 10.0;
            for (int i = 1; i < decimals; ++i)
                divisor *= 10.0;
            value /= divisor;
        }
        NumberValue = negative ? -value : value;
        return Record(TokenNumber);
    }

    if (classes & ClassWord) {
        Buffer.clear();
        do {
            Buffer.push_back(static_cast<char>(c));
            c = ReadChar();
        } while (c >= 0 && (CharClass[c] & (ClassWord | ClassNumeric)));
        Lookahead = c;
        StringValue = Buffer;
        return Record(TokenWord);
    }

    if (classes & ClassQuote) {
        CharText = std::string(1, static_cast<char>(c));
        Buffer.clear();
        Lookahead = ReadChar();
        // Only the quote character that opened the string closes it, so the other kind can stand
        // inside.
        while (Lookahead >= 0 && Lookahead != c && Lookahead != '\r' && Lookahead != '\n') {
            Buffer.push_back(static_cast<char>(Lookahead));
            Lookahead = ReadChar();
        }
        // A line end or end of input that cut the string stays as lookahead.
        if (Lookahead == c) Lookahead = ReadChar();
        StringValue = Buffer;
        return Record(TokenQuoted);
    }

    Lookahead = ReadChar();
    CharText = std::string(1, static_cast<char>(c));
    return Record(TokenOrdinary);
}
