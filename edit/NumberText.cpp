// Number forms: read by the script's own tokenizer, so that what is written reads back exactly.
#include "edit/NumberText.h"

#include "sync/Tokenizers.h"

#include <cmath>
#include <cstdio>

// Takes the form of a written number apart and writes other values in that form. Of counts the
// digits on each side of the point; Write starts with that many decimals and adds more until the
// script's tokenizer reads the text back as the value. Both work on plain text, and reading back
// goes through the same tokenizer class the script uses.
TNumberForm TNumberForm::Of(std::string_view text) {
    TNumberForm form;
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    form.WholeDigits = 0;
    // A zero counts as padding only with another digit behind it: "07" is padded, "0" and "0.5"
    // are not.
    form.Padded = i + 1 < text.size() && text[i] == '0' && text[i + 1] >= '0' && text[i + 1] <= '9';
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        ++form.WholeDigits;
    if (i < text.size() && text[i] == '.') {
        form.Point = true;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            ++form.Decimals;
    }
    return form;
}

namespace {

// The script's own tokenizer, over the number's bytes.
class TNumberReader : public TStreamTokenizer {
public:
    double Read(std::string_view text) {
        SetText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        return NextToken() == TokenNumber ? NumberValue : 0.0;
    }
};

} // namespace

double ReadNumberText(std::string_view text) {
    return TNumberReader().Read(text);
}

std::string TNumberForm::Write(double value) const {
    if (!std::isfinite(value)) return {};
    std::string text;
    // With the form "768", 12.25 is tried as "12", "12.2" and "12.25", and the last reads back
    // equal. A form that already has six decimals or more gets a single try.
    for (int decimals = Decimals;; ++decimals) {
        char digits[400];
        std::snprintf(digits, sizeof digits, "%.*f", decimals, std::fabs(value));
        std::string body = digits;
        const size_t point = body.find('.');
        std::string whole = body.substr(0, point);
        std::string fraction = point == std::string::npos ? "" : body.substr(point + 1);
        if (whole == "0" && WholeDigits == 0) whole.clear(); // ".5" stays without its zero
        if (Padded && static_cast<int>(whole.size()) < WholeDigits)
            whole.insert(0, static_cast<size_t>(WholeDigits) - whole.size(), '0'); // "007" keeps its width
        if (whole.empty() && fraction.empty()) whole = "0";
        // No minus before a number that reads as zero, so -0.0000001 never ends up as "-0.000000".
        const bool negative = std::signbit(value) && (ReadNumberText(body) != 0.0);
        text = (negative ? "-" : "") + whole;
        if (!fraction.empty() || (Point && decimals == 0)) text += "." + fraction;
        if (ReadNumberText(text) == value || decimals >= MaxDecimals) break;
    }
    return text;
}
