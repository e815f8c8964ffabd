// Numbers as the sync script writes them: digits with an optional point and an optional leading minus, no
// exponent. Read exactly as the script's tokenizer reads them, and written back in the form a number
// already had in the file where that form can hold the new value.
#pragma once

#include <string>
#include <string_view>

class TNumberForm {
public:
    // The form of a number as written (a token the tokenizer read as a number: "768", "-.5", "07.50", "3.").
    static TNumberForm Of(std::string_view text);

    // `value` in this form: as many decimals as the form had, more where the value needs them (up to
    // MaxDecimals, beyond which it is rounded), the form's zero padding of the whole part, a bare point
    // (".5", "3.") kept as written. Empty for a value that is not finite.
    std::string Write(double value) const;

    static constexpr int MaxDecimals = 6;

    int WholeDigits = 1; // digits before the point (0 for ".5")
    int Decimals = 0;    // digits after it
    bool Point = false;  // a point was written, even with no digits after it
    bool Padded = false; // the whole part was written with leading zeros to WholeDigits ("007")
};

// The value the script's tokenizer gives the number at the start of `text` (0 when none is there).
double ReadNumberText(std::string_view text);
