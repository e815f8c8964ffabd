// Number forms: reading mirrors the tokenizer digit by digit, so that what is written reads back exactly.
#include "edit/NumberText.h"

#include <cmath>
#include <cstdio>

TNumberForm TNumberForm::Of(std::string_view text) {
    TNumberForm form;
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    form.WholeDigits = 0;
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

double ReadNumberText(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    double value = 0.0;
    int decimals = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            value = value * 10.0 + (c - '0');
            if (point) ++decimals;
        } else {
            break;
        }
    }
    if (decimals > 0) {
        double divisor = 10.0;
        for (int k = 1; k < decimals; ++k)
            divisor *= 10.0;
        value /= divisor;
    }
    return negative ? -value : value;
}

std::string TNumberForm::Write(double value) const {
    if (!std::isfinite(value)) return {};
    std::string text;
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
        const bool negative = std::signbit(value) && (ReadNumberText(body) != 0.0);
        text = (negative ? "-" : "") + whole;
        if (!fraction.empty() || (Point && decimals == 0)) text += "." + fraction;
        if (ReadNumberText(text) == value || decimals >= MaxDecimals) break;
    }
    return text;
}
