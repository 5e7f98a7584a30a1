// vantor-tune: fits the weights of vantor's evaluation to the results of games.
//
// Every quiet position of the games (past the opening, side to move not in
// check, nothing worth taking) becomes a sample: its features and the game's
// result from red's view. The evaluation is linear in its weights, so the
// samples are kept as sparse feature lists and the weights are fitted by
// gradient descent on the squared error between the result and a logistic
// curve of the evaluation, with a pull toward the weights the fit starts from
// for features that the games seldom show. One game in ten is held out to
// measure the fit on positions it has not seen.
//
// Usage: vantor-tune [--out FILE] [--iterations N] [--from PLY] GAMES.txt...
// GAMES.txt: one game a line, the result (1-0, 0-1, 1/2-1/2) and then the
// coordinate moves from the start position (see export-games.sh).
#include "Evaluation.h"
#include "Exchange.h"

#include "rules/ccMoveGen.h"
#include "rules/ccPosition.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TFeature {
    int Index;
    float Value;
};

struct TSample {
    uint32_t First; // into the shared feature list
    uint16_t Count;
    float Result; // 1 red won, 0.5 a draw, 0 black won
};

struct TSamples {
    std::vector<TFeature> Features;
    std::vector<TSample> Items;
};

// Collects the features of one position, merging repeated indices.
struct TCollector {
    std::map<int, float> Values;
    float LateScale = 0;
    void Add(int index, int value)
    {
        if (value)
            Values[index] += static_cast<float>(value);
    }
    void AddLate(int index, int value)
    {
        if (value)
            Values[index] += static_cast<float>(value) * LateScale;
    }
};

// True when the side to move has a capture that wins material.
bool HasGoodCapture(TccPosition& pos)
{
    int moves[kMaxCandidates];
    const int n = GenerateCandidates(pos, moves, true);
    for (int i = 0; i < n; ++i)
        if (StaticExchange(pos, moves[i]) > 0)
            return true;
    return false;
}

void AddSample(TSamples& samples, TccPosition& pos, float result)
{
    TCollector c;
    c.LateScale = static_cast<float>(Lateness(pos)) / kLateMax;
    for (int p = 16; p < 48; ++p)
        if (pos.m_Pieces[p]) {
            c.Add(PstIndex(p, pos.m_Pieces[p]), PieceSide(p) == 0 ? 1 : -1);
            c.AddLate(LatePstIndex(p, pos.m_Pieces[p]), PieceSide(p) == 0 ? 1 : -1);
        }
    LeafFeatures(pos, c);
    TSample s {static_cast<uint32_t>(samples.Features.size()), 0, result};
    for (const auto& [index, value] : c.Values)
        if (value != 0) {
            samples.Features.push_back({index, value});
            ++s.Count;
        }
    samples.Items.push_back(s);
}

// Reads the games; every tenth goes to held.
bool ReadGames(const std::string& file, int fromPly, TSamples& train, TSamples& held, int& games)
{
    std::ifstream in(file);
    if (!in) {
        std::cerr << "vantor-tune: cannot read " << file << "\n";
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string result;
        words >> result;
        const float r = result == "1-0" ? 1.0f : result == "0-1" ? 0.0f : result == "1/2-1/2" ? 0.5f : -1.0f;
        if (r < 0)
            continue;
        TSamples& to = games % 10 == 9 ? held : train;
        ++games;
        TccPosition pos;
        std::string text;
        unsigned lastCaptured = 0;
        for (int ply = 0; words >> text; ++ply) {
            if (ply >= fromPly && lastCaptured == 0 && !pos.IsInCheck(pos.m_Side) && DrawScale(pos, 1) == 16
                && DrawScale(pos, -1) == 16 && !HasGoodCapture(pos))
                AddSample(to, pos, r);
            const int move = TccPosition::IccsToMove(text);
            if (move == 0 || !pos.IsLegalMove(SrcOf(move), DstOf(move))) {
                std::cerr << "vantor-tune: illegal move " << text << " in game " << games << " of " << file << "\n";
                break;
            }
            lastCaptured = pos.MakeMove(move);
            pos.m_Side = 1 - pos.m_Side;
        }
    }
    return true;
}

double Eval(const TSamples& s, const TSample& item, const std::vector<double>& w)
{
    double e = 0;
    for (uint32_t i = item.First; i < item.First + item.Count; ++i)
        e += w[s.Features[i].Index] * s.Features[i].Value;
    return e;
}

double Sigmoid(double k, double e)
{
    return 1.0 / (1.0 + std::exp(-k * e));
}

double Error(const TSamples& s, const std::vector<double>& w, double k)
{
    double sum = 0;
    for (const TSample& item : s.Items) {
        const double d = item.Result - Sigmoid(k, Eval(s, item, w));
        sum += d * d;
    }
    return s.Items.empty() ? 0 : sum / static_cast<double>(s.Items.size());
}

// The curve's steepness that fits the starting weights best.
double FitK(const TSamples& s, const std::vector<double>& w)
{
    double lo = 0.0005, hi = 0.05;
    for (int i = 0; i < 60; ++i) {
        const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
        if (Error(s, w, a) < Error(s, w, b))
            hi = b;
        else
            lo = a;
    }
    return (lo + hi) / 2;
}

void WriteSquares(std::ofstream& out, const std::vector<double>& w, int first, const char* part)
{
    const char* kinds[] = {"king", "advisor", "bishop", "knight", "rook", "cannon", "pawn"};
    for (int k = 0; k < 7; ++k) {
        out << "// " << kinds[k] << part
            << ": rows from black's back rank to red's, files from the wing to the middle\n";
        for (int r = 0; r < 10; ++r)
            for (int f = 0; f < 5; ++f)
                out << std::lround(w[first + k * 50 + r * 5 + f]) << (f < 4 ? ", " : ",\n");
    }
}

void WriteWeights(const std::string& file, const std::vector<double>& w)
{
    std::ofstream out(file);
    out << "// The evaluation's weights, in the order of TEvalWeight. Written by vantor-tune.\n";
    WriteSquares(out, w, kWeightPst, "");
    out << "// the leaf terms\n";
    for (int i = kWeightMobility; i < kWeightAttackSquared; ++i)
        out << std::lround(w[i]) << (i + 1 < kWeightAttackSquared ? ", " : ",\n");
    out << "// attackers together, attackers without advisors\n";
    out << std::lround(w[kWeightAttackSquared]) << ", " << std::lround(w[kWeightAttackWithoutAdvisors]) << ",\n";
    WriteSquares(out, w, kWeightLatePst, ", late part");
}

} // namespace

int main(int argc, char** argv)
{
    std::string outFile = "EvalWeights.inc";
    int iterations = 400, fromPly = 10;
    double pull = 2e-6;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc)
            outFile = argv[++i];
        else if (a == "--iterations" && i + 1 < argc)
            iterations = std::stoi(argv[++i]);
        else if (a == "--from" && i + 1 < argc)
            fromPly = std::stoi(argv[++i]);
        else if (a == "--pull" && i + 1 < argc)
            pull = std::stod(argv[++i]);
        else
            files.push_back(a);
    }
    if (files.empty()) {
        std::cerr << "usage: vantor-tune [--out FILE] [--iterations N] [--from PLY] [--pull X] GAMES.txt...\n";
        return 1;
    }
    TSamples train, held;
    int games = 0;
    for (const std::string& f : files)
        if (!ReadGames(f, fromPly, train, held, games))
            return 1;
    std::printf("%d games, %zu positions to fit, %zu held out\n", games, train.Items.size(), held.Items.size());

    const std::span<const int, kWeightCount> start = DefaultWeights();
    std::vector<double> w(start.begin(), start.end()), w0 = w;
    const double k = FitK(train, w);
    std::printf("K %.6f; error %.6f, held out %.6f\n", k, Error(train, w, k), Error(held, w, k));

    // Adam, the whole set each step.
    std::vector<double> m(kWeightCount, 0), v(kWeightCount, 0), grad(kWeightCount);
    const double rate = 1.0, beta1 = 0.9, beta2 = 0.999;
    for (int it = 1; it <= iterations; ++it) {
        std::fill(grad.begin(), grad.end(), 0.0);
        for (const TSample& item : train.Items) {
            const double s = Sigmoid(k, Eval(train, item, w));
            const double g = (s - item.Result) * s * (1 - s) * k;
            for (uint32_t i = item.First; i < item.First + item.Count; ++i)
                grad[train.Features[i].Index] += g * train.Features[i].Value;
        }
        const double n = static_cast<double>(train.Items.size());
        for (int i = 0; i < kWeightCount; ++i) {
            const double g = 2 * grad[i] / n + pull * (w[i] - w0[i]);
            m[i] = beta1 * m[i] + (1 - beta1) * g;
            v[i] = beta2 * v[i] + (1 - beta2) * g * g;
            const double mh = m[i] / (1 - std::pow(beta1, it)), vh = v[i] / (1 - std::pow(beta2, it));
            w[i] -= rate * mh / (std::sqrt(vh) + 1e-12);
        }
        if (it % 50 == 0 || it == iterations)
            std::printf("step %d: error %.6f, held out %.6f\n", it, Error(train, w, k), Error(held, w, k));
        std::fflush(stdout);
    }
    WriteWeights(outFile, w);
    std::printf("weights written to %s\n", outFile.c_str());
    return 0;
}
