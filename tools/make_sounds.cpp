// Writes the game's nine sound effects as 16-bit mono 22050 Hz WAV files into the folder given.
//
// Usage: make_sounds <folder>     (the shipped copies live in RESOURCES/SOUNDS)
//
// Every sound is built from a few soft tones: each tone fades in over a few
// milliseconds and out to exact silence, so no sound starts or ends with a
// click. The output depends on nothing but this file.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int RATE = 22050;
constexpr double PI = 3.14159265358979323846;

// Weights of the harmonics 1, 2, 3, ... of a tone.
using Timbre = std::vector<double>;
const Timbre PURE = {1.0};
const Timbre SOFT = {1.0, 0.2, 0.05};
const Timbre BRIGHT = {1.0, 0.35, 0.12, 0.05};
const Timbre WARM = {1.0, 0.45, 0.2, 0.1};
const Timbre HOLLOW = {1.0, 0.0, 0.3, 0.0, 0.15};  // odd harmonics: a soft square

struct Tone {
    double start = 0;          // s from the beginning of the sound
    double length = 0.1;       // s, fade-out included
    double freqFrom = 440;     // Hz at the start
    double freqTo = 440;       // Hz at the end (exponential glide)
    double amplitude = 1;
    Timbre timbre = PURE;
    double attack = 0.004;     // s of raised-cosine fade-in
    double release = 0.02;     // s of raised-cosine fade-out, ending at silence
    double decay = 1e9;        // s, time constant of the exponential decay
    double vibratoRate = 0;    // Hz
    double vibratoDepth = 0;   // fraction of the frequency
};

double noteFreq(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

double fadeIn(double t, double span) {
    if (span <= 0 || t >= span) return 1.0;
    return 0.5 - 0.5 * std::cos(PI * t / span);
}

void addTone(std::vector<double>& out, const Tone& tone) {
    const auto first = static_cast<std::size_t>(std::lround(tone.start * RATE));
    const auto count = static_cast<std::size_t>(std::lround(tone.length * RATE));
    if (out.size() < first + count) out.resize(first + count, 0.0);
    double phase = 0;  // in cycles of the fundamental
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double progress = static_cast<double>(i) / static_cast<double>(count);
        double freq = tone.freqFrom * std::pow(tone.freqTo / tone.freqFrom, progress);
        freq *= 1.0 + tone.vibratoDepth * std::sin(2 * PI * tone.vibratoRate * t);
        double value = 0;
        for (std::size_t h = 0; h < tone.timbre.size(); ++h) {
            const double partial = freq * static_cast<double>(h + 1);
            if (partial >= RATE / 2.0) break;  // keep clear of aliasing
            value += tone.timbre[h] * std::sin(2 * PI * phase * static_cast<double>(h + 1));
        }
        const double remaining = static_cast<double>(count - i) / RATE;
        const double envelope = fadeIn(t, tone.attack) * fadeIn(remaining, tone.release) *
                                std::exp(-t / tone.decay);
        out[first + i] += tone.amplitude * envelope * value;
        phase += freq / RATE;
        phase -= std::floor(phase);
    }
}

// Scales the sound so that its loudest sample reaches peak (of full scale).
std::vector<std::int16_t> finish(const std::vector<double>& sound, double peak) {
    double loudest = 0;
    for (double v : sound) loudest = std::max(loudest, std::abs(v));
    const double gain = loudest > 0 ? peak * 32767.0 / loudest : 0.0;
    std::vector<std::int16_t> pcm;
    pcm.reserve(sound.size() + 1);
    for (double v : sound) pcm.push_back(static_cast<std::int16_t>(std::lround(v * gain)));
    pcm.push_back(0);  // end on silence exactly
    return pcm;
}

// ---- the nine sounds ----

// A short, soft tick for buttons.
std::vector<double> click() {
    std::vector<double> s;
    addTone(s, {0.0, 0.040, 1900, 1300, 1.0, SOFT, 0.0015, 0.015, 0.010});
    addTone(s, {0.0, 0.030, 650, 500, 0.5, PURE, 0.0015, 0.012, 0.012});
    return s;
}

// Two quick rising notes when a side page opens.
std::vector<double> newPage() {
    std::vector<double> s;
    addTone(s, {0.000, 0.110, noteFreq(76), noteFreq(76), 1.0, SOFT, 0.004, 0.04, 0.06});
    addTone(s, {0.075, 0.140, noteFreq(81), noteFreq(81), 1.0, SOFT, 0.004, 0.06, 0.07});
    return s;
}

// A lively rising arpeggio for the start of a game.
std::vector<double> start() {
    std::vector<double> s;
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        addTone(s, {0.085 * i, last ? 0.32 : 0.2, noteFreq(notes[i]), noteFreq(notes[i]), 1.0,
                    BRIGHT, 0.004, last ? 0.15 : 0.06, last ? 0.15 : 0.09});
    }
    return s;
}

// A slower, wider arpeggio while the board frame is laid at start-up.
std::vector<double> load() {
    std::vector<double> s;
    const int notes[] = {60, 67, 72, 76, 79};
    for (int i = 0; i < 5; ++i)
        addTone(s, {0.12 * i, 0.42, noteFreq(notes[i]), noteFreq(notes[i]), 0.8, SOFT, 0.01, 0.15,
                    0.25});
    return s;
}

// The load arpeggio turned downwards, with a long last note, at exit.
std::vector<double> quit() {
    std::vector<double> s;
    const int notes[] = {79, 76, 72, 67, 60};
    for (int i = 0; i < 5; ++i) {
        const bool last = i == 4;
        addTone(s, {0.16 * i, last ? 0.85 : 0.4, noteFreq(notes[i]), noteFreq(notes[i]), 0.8, SOFT,
                    0.01, last ? 0.35 : 0.15, last ? 0.4 : 0.22});
    }
    return s;
}

// A bright upward blip for the normal food.
std::vector<double> normalFood() {
    std::vector<double> s;
    addTone(s, {0.0, 0.095, 880, 1760, 1.0, {1.0, 0.25}, 0.003, 0.03, 0.07});
    return s;
}

// A sparkle of high notes for any special food.
std::vector<double> specialFood() {
    std::vector<double> s;
    const int notes[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i) {
        const double f = noteFreq(notes[i]);
        addTone(s, {0.028 * i, 0.075, f, f, 1.0, {1.0, 0.15}, 0.002, 0.035, 0.04});
        // A slightly detuned twin makes the note shimmer.
        addTone(s, {0.028 * i, 0.075, f * 1.006, f * 1.006, 0.5, PURE, 0.002, 0.035, 0.04});
    }
    return s;
}

// A long falling, wavering tone when the snake dies.
std::vector<double> dead() {
    std::vector<double> s;
    Tone fall{0.0, 0.8, 620, 110, 1.0, WARM, 0.006, 0.15, 0.6};
    fall.vibratoRate = 7;
    fall.vibratoDepth = 0.02;
    addTone(s, fall);
    return s;
}

// A low two-tone buzz when a data file is missing.
std::vector<double> error() {
    std::vector<double> s;
    addTone(s, {0.00, 0.19, noteFreq(55), noteFreq(55), 1.0, HOLLOW, 0.008, 0.03, 0.4});
    addTone(s, {0.20, 0.28, noteFreq(50), noteFreq(50), 1.0, HOLLOW, 0.008, 0.08, 0.5});
    return s;
}

// ---- WAV output ----

void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool writeWav(const std::filesystem::path& path, const std::vector<std::int16_t>& pcm) {
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::string bytes;
    bytes += "RIFF";
    put32(bytes, 36 + dataBytes);
    bytes += "WAVE";
    bytes += "fmt ";
    put32(bytes, 16);        // size of the format chunk
    put16(bytes, 1);         // PCM
    put16(bytes, 1);         // mono
    put32(bytes, RATE);      // samples per second
    put32(bytes, RATE * 2);  // bytes per second
    put16(bytes, 2);         // bytes per sample frame
    put16(bytes, 16);        // bits per sample
    bytes += "data";
    put32(bytes, dataBytes);
    for (std::int16_t v : pcm) put16(bytes, static_cast<std::uint16_t>(v));

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    struct Sound {
        const char* name;
        std::vector<double> samples;
        double peak;  // loudness, as a fraction of full scale
    };
    const Sound sounds[] = {
        {"LOAD.WAV", load(), 0.45},
        {"QUIT.WAV", quit(), 0.45},
        {"CLICK.WAV", click(), 0.35},
        {"NEW_PAGE.WAV", newPage(), 0.35},
        {"START.WAV", start(), 0.45},
        {"NORMAL_FOOD.WAV", normalFood(), 0.4},
        {"SPECIAL_FOOD.WAV", specialFood(), 0.4},
        {"DEAD.WAV", dead(), 0.5},
        {"ERROR.WAV", error(), 0.4},
    };
    int failures = 0;
    for (const Sound& sound : sounds) {
        const auto path = folder / sound.name;
        if (!writeWav(path, finish(sound.samples, sound.peak))) {
            std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
