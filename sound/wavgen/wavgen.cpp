// Makes the game's three wave sounds from arithmetic alone, so the same tool
// always writes the same bytes:
//   clap.wav  applause for a new highest score
//   tada.wav  a short fanfare for a place in the top twenty
//   uhoh.wav  a falling "uh-oh" for a total that misses the list
// Usage: kwintop_wavgen <output folder>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int rate = 44100;
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2 * pi;

using Wave = std::vector<double>;

std::size_t frames(double seconds)
{
    return std::size_t(std::lround(seconds * rate));
}

// 0 before the start, 1 after `length`, a half cosine in between: a fade
// with no corner, so no click.
double rise(double t, double length)
{
    if (t <= 0)
        return 0;
    if (t >= length)
        return 1;
    return 0.5 - 0.5 * std::cos(pi * t / length);
}

// A fixed-seed generator of our own (xorshift64*): the standard library's
// distributions may differ from one library version to the next.
class Noise {
public:
    explicit Noise(uint64_t seed)
        : state_(seed)
    {
    }
    double uniform() // [0, 1)
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return double((state_ * 0x2545F4914F6CDD1DULL) >> 11) / double(1ULL << 53);
    }
    double bipolar() { return 2 * uniform() - 1; }

private:
    uint64_t state_;
};

// Band-pass with 0 dB at its centre: gives each pair of hands its ring.
class BandPass {
public:
    BandPass(double centre, double q)
    {
        const double w = twoPi * centre / rate;
        const double alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        b0_ = alpha / a0;
        a1_ = -2 * std::cos(w) / a0;
        a2_ = (1 - alpha) / a0;
    }
    double operator()(double x)
    {
        const double y = b0_ * (x - x2_) - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double b0_, a1_, a2_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// One clap: a burst of noise that snaps on within a millisecond and rings
// through the hands' band for a few hundredths of a second, with a faint
// longer tail for the room it is heard in.
void addClap(Wave& w, double start, double level, double centre, double q, double decay, Noise& noise)
{
    constexpr double attack = 0.0008;
    constexpr double length = 0.2;
    constexpr double taper = 0.04;
    constexpr double room = 0.05;
    BandPass ring(centre, q);
    const std::size_t first = frames(start);
    const std::size_t n = frames(length);
    for (std::size_t i = 0; i < n && first + i < w.size(); ++i) {
        const double t = double(i) / rate;
        const double after = std::max(0.0, t - attack);
        const double env = rise(t, attack) * (std::exp(-after / decay) + 0.06 * std::exp(-after / room));
        const double end = 1 - rise(t - (length - taper), taper);
        w[first + i] += level * env * end * ring(noise.bipolar());
    }
}

// A dozen people clapping, each at their own pace and pitch, out of step
// with one another: the crowd swells in, holds, and dies away.
Wave applause()
{
    constexpr double length = 1.65;
    constexpr double lastClap = 1.5;
    Wave w(frames(length), 0.0);
    Noise noise(0x4b77696e746f70ULL);
    auto crowd = [](double t) { return (0.5 + 0.5 * rise(t, 0.15)) * (1 - rise(t - 0.75, 0.75)); };
    for (int person = 0; person < 12; ++person) {
        const double centre = 800 + 1500 * noise.uniform();
        const double q = 1.2 + 1.3 * noise.uniform();
        const double pace = 0.14 + 0.14 * noise.uniform();
        const double loudness = 0.5 + 0.5 * noise.uniform();
        for (double t = pace * noise.uniform(); t < lastClap; t += pace * (0.9 + 0.2 * noise.uniform())) {
            const double swell = crowd(t);
            if (swell < 0.05)
                continue;
            addClap(w, t, loudness * swell * (0.8 + 0.2 * noise.uniform()),
                    centre * (0.92 + 0.16 * noise.uniform()), q, 0.008 + 0.008 * noise.uniform(), noise);
        }
    }
    return w;
}

struct Note {
    double start;   // seconds
    double length;  // seconds, release included
    double freq;    // Hz
    double level;
    double decay;   // seconds for the held tone to fall to 1/e
    double release; // seconds
};

// A brass-like tone: the harmonics come in as the note speaks, a gentle
// vibrato settles on longer notes.
void addBrass(Wave& w, const Note& n)
{
    const std::size_t first = frames(n.start);
    const std::size_t count = frames(n.length);
    const int harmonics = std::max(1, int(9000 / n.freq));
    double phase = 0;
    for (std::size_t i = 0; i < count && first + i < w.size(); ++i) {
        const double t = double(i) / rate;
        const double vibrato = 0.004 * rise(t - 0.2, 0.2) * std::sin(twoPi * 5.5 * t);
        phase += twoPi * n.freq * (1 + vibrato) / rate;
        const double dullness = 0.25 + 0.5 * (1 - rise(t, 0.05));
        double sum = 0;
        double weight = 0;
        for (int k = 1; k <= harmonics; ++k) {
            const double a = std::exp(-(k - 1) * dullness);
            sum += a * std::sin(k * phase);
            weight += a;
        }
        const double accent = 0.8 + 0.2 * std::exp(-t / 0.06);
        const double env = rise(t, 0.02) * accent * std::exp(-t / n.decay)
            * (1 - rise(t - (n.length - n.release), n.release));
        w[first + i] += n.level * env * sum / weight;
    }
}

double cents(double freq, double c)
{
    return freq * std::pow(2.0, c / 1200);
}

// Ta-ta-daaa: two quick rising notes, then a bright major chord.
Wave fanfare()
{
    Wave w(frames(1.55), 0.0);
    const double g4 = 392.00, c4 = 261.63, c5 = 523.25, e5 = 659.26, g5 = 783.99, c6 = 1046.50;
    addBrass(w, {0.00, 0.14, g4, 0.8, 2.0, 0.03});
    addBrass(w, {0.15, 0.14, c5, 0.8, 2.0, 0.03});
    const Note chord[] = {
        {0.30, 1.22, c4, 0.6, 1.5, 0.35},
        {0.30, 1.22, cents(c5, -2), 0.8, 1.5, 0.35},
        {0.30, 1.22, cents(e5, 2), 0.7, 1.5, 0.35},
        {0.30, 1.22, cents(g5, -1), 0.7, 1.5, 0.35},
        {0.30, 1.22, cents(c6, 1), 0.5, 1.5, 0.35},
    };
    for (const Note& n : chord)
        addBrass(w, n);
    return w;
}

struct Formants {
    double f1, f2, f3;
};

struct Syllable {
    double start, length;    // seconds
    double pitchFrom, pitchTo; // Hz, the voice glides between them
    Formants from, to;       // the vowel glides too
    double attack, release;  // seconds
    double level;
};

// Gain of one vocal-tract resonance at frequency f, 1 at 0 Hz.
double resonance(double f, double centre, double bandwidth)
{
    const double c2 = centre * centre;
    return c2 / std::sqrt((c2 - f * f) * (c2 - f * f) + (bandwidth * f) * (bandwidth * f));
}

// A sung vowel: the harmonics of the voice, each weighted by the three
// formants of the vowel, so it sounds like a mouth rather than an organ.
void addVowel(Wave& w, const Syllable& s)
{
    const std::size_t first = frames(s.start);
    const std::size_t count = frames(s.length);
    double phase = 0;
    for (std::size_t i = 0; i < count && first + i < w.size(); ++i) {
        const double t = double(i) / rate;
        const double x = t / s.length;
        const double vibrato = 0.006 * rise(t - 0.1, 0.15) * std::sin(twoPi * 5 * t);
        const double f0 = (s.pitchFrom + (s.pitchTo - s.pitchFrom) * x) * (1 + vibrato);
        phase += twoPi * f0 / rate;
        const Formants f{s.from.f1 + (s.to.f1 - s.from.f1) * x, s.from.f2 + (s.to.f2 - s.from.f2) * x,
                         s.from.f3 + (s.to.f3 - s.from.f3) * x};
        double sum = 0;
        for (int k = 1; k * f0 < 5000; ++k) {
            const double h = k * f0;
            const double gain = resonance(h, f.f1, 80) * resonance(h, f.f2, 100) * resonance(h, f.f3, 160);
            sum += gain / k * std::sin(k * phase);
        }
        const double env = rise(t, s.attack) * (1 - rise(t - (s.length - s.release), s.release));
        w[first + i] += s.level * env * sum;
    }
}

// "Uh" cut short by the catch in the throat, then a lower "oh" that sinks
// further as it fades.
Wave uhOh()
{
    Wave w(frames(1.0), 0.0);
    addVowel(w, {0.02, 0.26, 220, 208, {680, 1200, 2600}, {650, 1170, 2550}, 0.025, 0.035, 1.0});
    addVowel(w, {0.36, 0.58, 170, 148, {540, 900, 2500}, {400, 780, 2450}, 0.015, 0.18, 0.9});
    return w;
}

// Brings every sound to about the same loudness: a moderate average level,
// with the loudest moment kept well below full scale.
void normalise(Wave& w)
{
    constexpr double averageLevel = 0.1; // -20 dB
    constexpr double peakLimit = 0.7;    // -3 dB
    double peak = 0;
    double power = 0;
    for (double x : w) {
        peak = std::max(peak, std::abs(x));
        power += x * x;
    }
    if (peak == 0)
        return;
    const double average = std::sqrt(power / double(w.size()));
    const double gain = std::min(averageLevel / average, peakLimit / peak);
    for (double& x : w)
        x *= gain;
}

bool write(const std::filesystem::path& path, Wave w)
{
    normalise(w);
    std::vector<short> pcm(w.size());
    std::transform(w.begin(), w.end(), pcm.begin(),
                   [](double x) { return short(std::lround(std::clamp(x, -1.0, 1.0) * 32767)); });

    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "kwintop_wavgen: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    const sf_count_t written = sf_writef_short(file, pcm.data(), sf_count_t(pcm.size()));
    const bool ok = written == sf_count_t(pcm.size());
    if (!ok)
        std::fprintf(stderr, "kwintop_wavgen: short write to %s: %s\n", path.c_str(), sf_strerror(file));
    return sf_close(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kwintop_wavgen <output folder>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "kwintop_wavgen: cannot make %s: %s\n", dir.c_str(), error.message().c_str());
        return 1;
    }
    const bool ok = write(dir / "clap.wav", applause()) && write(dir / "tada.wav", fanfare())
        && write(dir / "uhoh.wav", uhOh());
    return ok ? 0 : 1;
}
