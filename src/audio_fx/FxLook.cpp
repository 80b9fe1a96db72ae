/*
 * Turns the eased progress of an effect into opacity, material values or the text of a counting
 * label. The processor calls Update() once a frame; each step computes its value afresh from the
 * fixed ends and the coefficient, so a skipped frame leaves no error behind. Opacity and score
 * look up their target object on every step, while the material kinds write to the material they
 * hold. The score goes through a small parser for composite format masks, which makes up the
 * larger part of the code.
 */
#include "audio_fx/FxLook.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace vx {

FxOpacity::FxOpacity(float a, float b, float fxTime, bool _next)
    : Effect(fxTime, _next), alphaFrom(a), alphaTo(b) {
}

// Start() calls this just before the first step, so with a zero duration alphaTo replaces
// alphaFrom within the same frame.
void FxOpacity::onStart() {
    SetOpacity(alphaFrom);
}

void FxOpacity::Update() {
    SetOpacity(math::Lerp(alphaFrom, alphaTo, GetCoeff()));
}

void FxOpacity::SetOpacity(float f) {
    GameObject* go = GetTargetObj();
    if (!go) return;
    // The group is tried only if there is no graphic, so an object with both fades just its
    // graphic.
    if (!fx_targets::SetGraphicAlpha(*go, f)) fx_targets::SetGroupAlpha(*go, f);
}

FxShaderParamFloat::FxShaderParamFloat(MaterialRef mat, std::string param, float from, float to, float fxTime,
                                       bool _next)
    : Effect(fxTime, _next), _from(from), _to(to), _param(std::move(param)), _material(std::move(mat)) {
}

void FxShaderParamFloat::Update() {
    fx_targets::SetMaterialFloat(_material, _param, math::Lerp(_from, _to, GetCoeff()));
}

FxMaterialColor::FxMaterialColor(MaterialRef mat, const Color& from, const Color& to, float fxTime,
                                 bool _next)
    : Effect(fxTime, _next), _from(from), _to(to), _material(std::move(mat)) {
}

void FxMaterialColor::Update() {
    fx_targets::SetMaterialColor(_material, math::Lerp(_from, _to, GetCoeff()));
}

FxScore::FxScore(int from, int to, std::string mask, float time)
    : Effect(time, true), _from(from), _to(to), _mask(std::move(mask)) {
}

void FxScore::Update() {
    GameObject* go = GetTargetObj();
    if (!go) return;
    const float c = GetCoeff();
    // Truncation drops the fraction of the change: from 0 to 10 at coefficient 0.59 the label
    // shows 5, and 10 appears only at coefficient 1. Double is used because float cannot hold
    // every int above 2^24.
    const int value =
        _from + static_cast<int>(std::trunc(static_cast<double>(c) * (static_cast<double>(_to) - _from)));
    std::string text;
    if (!FormatMask(_mask, value, text)) {
        // The step runs every frame, so the flag limits the warning to one per effect; the label
        // keeps its earlier text.
        if (!m_reportedBadMask)
            Debug::LogWarning("FxScore: the text mask \"" + _mask + "\" is not a valid format");
        m_reportedBadMask = true;
        return;
    }
    fx_targets::SetLabelText(*go, text);
}

namespace {

// Puts a comma before each digit after the first where the count of digits left is a multiple of
// three: "1234567" gets one at i = 1 and i = 4, giving "1,234,567". Expects digits without a sign,
// or "-123" would become "-,123".
std::string GroupThousands(const std::string& digits) {
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

/// One number in a standard numeric format: "" or G (plain), D[n] (at least n digits),
/// N[n] (thousands grouped, n decimals, default 2). False for anything else.
bool FormatNumber(int value, const std::string& spec, std::string& out) {
    // Widened before negating, because the magnitude of the smallest int does not fit in an int.
    const long long v = value;
    const std::string magnitude = std::to_string(v < 0 ? -v : v);
    const std::string sign = v < 0 ? "-" : "";
    if (spec.empty()) {
        out = sign + magnitude;
        return true;
    }
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0])));
    const std::string precisionText = spec.substr(1);
    for (char ch : precisionText)
        if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
    if (precisionText.size() > 2) return false;
    // -1 marks a missing precision: N then takes 2 decimals and D adds no zeros.
    const int precision = precisionText.empty() ? -1 : std::atoi(precisionText.c_str());
    switch (kind) {
        case 'G':
            out = sign + magnitude;
            return true;
        case 'D': {
            std::string digits = magnitude;
            if (precision > static_cast<int>(digits.size()))
                digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
            // The sign joins after the padding and does not count as a digit, so -5 with D3 gives
            // "-005".
            out = sign + digits;
            return true;
        }
        case 'N': {
            const int decimals = precision < 0 ? 2 : precision;
            out = sign + GroupThousands(magnitude);
            if (decimals > 0) out += "." + std::string(static_cast<size_t>(decimals), '0');
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

// Copies plain text and splits each placeholder into index, alignment and number format. The text
// grows in a local string and reaches `out` only at the end, which keeps `out` untouched on
// failure. For example, "{0,6:D3}" with 42 first gives "042", then three spaces in front of it.
bool FxScore::FormatMask(const std::string& mask, int value, std::string& out) {
    std::string result;
    size_t i = 0;
    while (i < mask.size()) {
        const char ch = mask[i];
        if (ch == '}') {
            if (i + 1 < mask.size() && mask[i + 1] == '}') {
                result += '}';
                i += 2;
                continue;
            }
            return false;
        }
        if (ch != '{') {
            result += ch;
            ++i;
            continue;
        }
        if (i + 1 < mask.size() && mask[i + 1] == '{') {
            result += '{';
            i += 2;
            continue;
        }
        const size_t close = mask.find('}', i);
        if (close == std::string::npos) return false;
        std::string item = mask.substr(i + 1, close - i - 1);
        std::string spec;
        // The colon is split off before the comma is sought, so a comma inside the number format
        // is not taken for an alignment.
        if (size_t colon = item.find(':'); colon != std::string::npos) {
            spec = item.substr(colon + 1);
            item.resize(colon);
        }
        int width = 0;
        if (size_t comma = item.find(','); comma != std::string::npos) {
            std::string align = item.substr(comma + 1);
            item.resize(comma);
            while (!align.empty() && align.front() == ' ')
                align.erase(0, 1);
            while (!align.empty() && align.back() == ' ')
                align.pop_back();
            size_t start = (!align.empty() && align[0] == '-') ? 1 : 0;
            // Needs one to four digits, which keeps the padding below 10000 characters.
            if (align.size() == start || align.size() - start > 4) return false;
            for (size_t k = start; k < align.size(); ++k)
                if (!std::isdigit(static_cast<unsigned char>(align[k]))) return false;
            width = std::atoi(align.c_str());
        }
        while (!item.empty() && item.back() == ' ')
            item.pop_back();
        if (item != "0") return false;
        std::string number;
        if (!FormatNumber(value, spec, number)) return false;
        // A positive width pads on the left, a negative one on the right: "{0,-5}" with 42 gives
        // "42" and three spaces. A longer number is never cut.
        const size_t pad = static_cast<size_t>(std::abs(width));
        if (number.size() < pad) {
            if (width > 0)
                number.insert(0, pad - number.size(), ' ');
            else
                number.append(pad - number.size(), ' ');
        }
        result += number;
        i = close + 1;
    }
    out = std::move(result);
    return true;
}

}  // namespace vx
