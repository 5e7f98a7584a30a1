#include "MatchStats.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The Elo difference of an expected score strictly between 0 and 1.
double EloOfScore(double score)
{
    return -400.0 * std::log10(1.0 / score - 1.0);
}

double ScoreOfElo(double elo)
{
    return 1.0 / (1.0 + std::pow(10.0, -elo / 400.0));
}

// The variance of one game's result around mean.
double GameVariance(double wins, double losses, double draws, double mean)
{
    const double n = wins + losses + draws;
    return (wins * (1 - mean) * (1 - mean) + losses * mean * mean + draws * (0.5 - mean) * (0.5 - mean)) / n;
}

std::string Format(const char* format, double a, double b = 0, double c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

} // namespace

TEloEstimate EstimateElo(const TMatchScore& s)
{
    TEloEstimate e;
    const int n = s.Games();
    if (s.Wins + s.Losses > 0)
        e.Los = 50.0 * (1.0 + std::erf((s.Wins - s.Losses) / std::sqrt(2.0 * (s.Wins + s.Losses))));
    if (n == 0)
        return e;
    e.DrawRatio = 100.0 * s.Draws / n;
    const double mean = (s.Wins + 0.5 * s.Draws) / n;
    if (mean >= 1.0 || mean <= 0.0) {
        e.Diff = mean >= 1.0 ? kInfinity : -kInfinity;
        e.Margin = kInfinity;
        return e;
    }
    e.Diff = EloOfScore(mean);
    const double deviation = std::sqrt(GameVariance(s.Wins, s.Losses, s.Draws, mean) / n);
    const double low = mean - 1.96 * deviation, high = mean + 1.96 * deviation;
    e.Margin = low <= 0.0 || high >= 1.0 ? kInfinity : (EloOfScore(high) - EloOfScore(low)) / 2.0;
    return e;
}

std::string EloText(const TEloEstimate& e)
{
    std::string text = "Elo difference: ";
    if (std::isinf(e.Diff))
        text += e.Diff > 0 ? "+inf" : "-inf";
    else if (std::isinf(e.Margin))
        text += Format("%.1f +/- inf", e.Diff + 0.0);
    else
        text += Format("%.1f +/- %.1f", e.Diff + 0.0, e.Margin);
    return text + Format(", LOS: %.1f %%, draw ratio: %.1f %%", e.Los, e.DrawRatio);
}

std::optional<TSprtTest> ParseSprt(std::string_view text)
{
    double values[4];
    std::string rest(text);
    const char* p = rest.c_str();
    for (int k = 0; k < 4; ++k) {
        char* end = nullptr;
        values[k] = std::strtod(p, &end);
        if (end == p || !std::isfinite(values[k]) || *end != (k < 3 ? ',' : '\0'))
            return std::nullopt;
        p = end + (k < 3 ? 1 : 0);
    }
    const TSprtTest t {values[0], values[1], values[2], values[3]};
    if (!(t.Elo0 < t.Elo1) || !(t.Alpha > 0 && t.Alpha < 1) || !(t.Beta > 0 && t.Beta < 1))
        return std::nullopt;
    return t;
}

TSprtStatus JudgeSprt(const TSprtTest& t, const TMatchScore& s)
{
    TSprtStatus status;
    status.Lower = std::log(t.Beta / (1 - t.Alpha));
    status.Upper = std::log((1 - t.Beta) / t.Alpha);
    const int n = s.Games();
    if (n == 0)
        return status;
    const double mean = (s.Wins + 0.5 * s.Draws) / n;
    const double variance = GameVariance(s.Wins + 0.5, s.Losses + 0.5, s.Draws + 0.5, mean);
    const double s0 = ScoreOfElo(t.Elo0), s1 = ScoreOfElo(t.Elo1);
    status.Llr = n * (s1 - s0) * (2 * mean - s0 - s1) / (2 * variance);
    if (status.Llr >= status.Upper)
        status.Decision = TSprtStatus::AcceptH1;
    else if (status.Llr <= status.Lower)
        status.Decision = TSprtStatus::AcceptH0;
    return status;
}

std::string SprtText(const TSprtStatus& s)
{
    const char* decision = s.Decision == TSprtStatus::AcceptH1 ? "H1 accepted"
        : s.Decision == TSprtStatus::AcceptH0                  ? "H0 accepted"
                                                               : "no decision";
    return Format("SPRT: llr %.2f (%.2f, %.2f), ", s.Llr + 0.0, s.Lower, s.Upper) + decision;
}
