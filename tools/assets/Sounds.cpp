#include "AssetArt.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// White noise from a fixed-seed generator, in -1..1.
class TNoise {
public:
    explicit TNoise(uint32_t seed)
        : m_State(seed)
    {
    }
    double Next()
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return (m_State & 0xFFFFFF) / double(0x800000) - 1.0;
    }

private:
    uint32_t m_State;
};

std::vector<double> Silence(double seconds)
{
    return std::vector<double>(static_cast<size_t>(seconds * kSampleRate), 0.0);
}

// Adds a decaying sine starting at t0.
void AddPartial(std::vector<double>& out, double t0, double freq, double amp, double decay, double attack = 0.0008,
    double glide = 0.0, double glideTime = 0.01)
{
    double phase = 0;
    for (size_t i = static_cast<size_t>(t0 * kSampleRate); i < out.size(); ++i) {
        const double t = i / double(kSampleRate) - t0;
        const double f = freq * (1.0 + glide * std::exp(-t / glideTime));
        phase += 2 * kPi * f / kSampleRate;
        const double env = (1.0 - std::exp(-t / attack)) * std::exp(-t / decay);
        if (env < 1e-6 && t > attack * 10)
            break;
        out[i] += amp * env * std::sin(phase);
    }
}

// Adds a short burst of noise through a one-pole low-pass (cutoff in Hz) or,
// with highPass, the difference of the noise and its low-pass.
void AddNoiseBurst(
    std::vector<double>& out, double t0, double amp, double decay, double cutoff, bool highPass, uint32_t seed)
{
    TNoise noise(seed);
    const double a = 1.0 - std::exp(-2 * kPi * cutoff / kSampleRate);
    double lp = 0;
    for (size_t i = static_cast<size_t>(t0 * kSampleRate); i < out.size(); ++i) {
        const double t = i / double(kSampleRate) - t0;
        const double env = (1.0 - std::exp(-t / 0.0002)) * std::exp(-t / decay);
        if (t > decay * 12)
            break;
        const double n = noise.Next();
        lp += a * (n - lp);
        out[i] += amp * env * (highPass ? n - lp : lp);
    }
}

std::vector<int16_t> Finish(std::vector<double> s, double fadeOut)
{
    // Fade the tail to silence, then scale the peak to about -1.4 dBFS.
    const size_t fade = static_cast<size_t>(fadeOut * kSampleRate);
    for (size_t i = 0; i < fade && i < s.size(); ++i)
        s[s.size() - 1 - i] *= std::sin(0.5 * kPi * i / fade);
    double peak = 1e-9;
    for (double v : s)
        peak = std::max(peak, std::abs(v));
    const double gain = 0.85 * 32767.0 / peak;
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(s[i] * gain, -32767.0, 32767.0)));
    return out;
}

void AddKnock(std::vector<double>& s, double t0, double pitch, double amp, uint32_t seed)
{
    AddPartial(s, t0, 980 * pitch, 0.9 * amp, 0.020, 0.0004, 0.08, 0.004);
    AddPartial(s, t0, 2260 * pitch, 0.55 * amp, 0.009, 0.0003);
    AddPartial(s, t0, 3730 * pitch, 0.30 * amp, 0.004, 0.0002);
    AddNoiseBurst(s, t0, 1.1 * amp, 0.0016, 2500, true, seed);
}

void AddBell(std::vector<double>& s, double t0, double freq, double amp)
{
    AddPartial(s, t0, freq, 1.0 * amp, 0.15, 0.0015);
    AddPartial(s, t0, freq * 2.0, 0.32 * amp, 0.10, 0.0012);
    AddPartial(s, t0, freq * 3.01, 0.12 * amp, 0.05, 0.0010);
    AddPartial(s, t0, freq * 4.17, 0.07 * amp, 0.025, 0.0008);
}

} // namespace

std::vector<int16_t> SynthesizeGo()
{
    // A soft wooden tock: a low body tone with a quick pitch drop, a faint
    // overtone and a dull click of the contact.
    std::vector<double> s = Silence(0.16);
    AddPartial(s, 0, 430, 1.0, 0.032, 0.0008, 0.12, 0.008);
    AddPartial(s, 0, 1040, 0.35, 0.012, 0.0006);
    AddPartial(s, 0, 2150, 0.12, 0.005, 0.0004);
    AddNoiseBurst(s, 0, 0.9, 0.003, 1400, false, 0x60u);
    return Finish(std::move(s), 0.02);
}

std::vector<int16_t> SynthesizeEat()
{
    // Two sharp knocks, the second a little lower and softer.
    std::vector<double> s = Silence(0.22);
    AddKnock(s, 0.0, 1.0, 1.0, 0xEA1u);
    AddKnock(s, 0.072, 0.88, 0.8, 0xEA2u);
    return Finish(std::move(s), 0.02);
}

std::vector<int16_t> SynthesizeCheck()
{
    // A bright chime of two notes a fifth apart (C6, G6).
    std::vector<double> s = Silence(0.40);
    AddBell(s, 0.0, 1046.5, 0.9);
    AddBell(s, 0.11, 1568.0, 1.0);
    return Finish(std::move(s), 0.04);
}

bool WriteWave(const QString& file, const std::vector<int16_t>& samples)
{
    QByteArray data;
    auto u32 = [&data](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data.append(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&data](uint16_t v) {
        data.append(char(v & 0xFF));
        data.append(char(v >> 8));
    };
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    data.append("RIFF", 4);
    u32(36 + bytes);
    data.append("WAVE", 4);
    data.append("fmt ", 4);
    u32(16); // format chunk size
    u16(1); // PCM
    u16(1); // mono
    u32(kSampleRate);
    u32(kSampleRate * 2); // bytes per second
    u16(2); // block align
    u16(16); // bits per sample
    data.append("data", 4);
    u32(bytes);
    for (int16_t v : samples)
        u16(static_cast<uint16_t>(v));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}
