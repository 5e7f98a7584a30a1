#pragma once

#include <optional>
#include <string>
#include <string_view>

// The first engine's results in a match.
struct TMatchScore {
    int Wins = 0;
    int Losses = 0;
    int Draws = 0;
    int Games() const { return Wins + Losses + Draws; }
};

// The Elo difference the score points to, from the first engine's side.
struct TEloEstimate {
    double Diff = 0; // +infinity when every game was won, -infinity when every game was lost
    double Margin = 0; // half the 95% interval; infinity when the interval reaches 0 % or 100 %
    double Los = 50; // likelihood of superiority, percent
    double DrawRatio = 0; // percent
};

// The score's mean and its trinomial variance, turned into Elo through the
// logistic curve; no games give a difference of 0 with no margin.
TEloEstimate EstimateElo(const TMatchScore& score);
// "Elo difference: D +/- M, LOS: P %, draw ratio: R %"; an unbounded
// difference is written "+inf" or "-inf" without a margin.
std::string EloText(const TEloEstimate& elo);

// A sequential probability ratio test of H0 "elo = Elo0" against H1 "elo = Elo1".
struct TSprtTest {
    double Elo0 = 0;
    double Elo1 = 0;
    double Alpha = 0.05;
    double Beta = 0.05;
};

// "elo0,elo1,alpha,beta" with elo0 < elo1 and alpha, beta strictly between 0 and 1.
std::optional<TSprtTest> ParseSprt(std::string_view text);

struct TSprtStatus {
    enum TDecision { NoDecision, AcceptH0, AcceptH1 };
    double Llr = 0;
    double Lower = 0; // log(beta / (1 - alpha))
    double Upper = 0; // log((1 - beta) / alpha)
    TDecision Decision = NoDecision;
};

// The log-likelihood ratio of the score under the usual normal approximation
// of the trinomial model. The variance takes half a game of each result as a
// prior, so that a run of identical results still decides.
TSprtStatus JudgeSprt(const TSprtTest& test, const TMatchScore& score);
// "SPRT: llr L (lower, upper), H1 accepted" (or "H0 accepted", "no decision").
std::string SprtText(const TSprtStatus& status);
