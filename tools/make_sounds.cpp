// Writes the game's sounds: synthesised here, from fixed seeds, as 16-bit mono WAV files at
// 44,100 Hz, so every run writes the same bytes and nothing comes from elsewhere.
//
//     make_sounds assets/sounds
//
// Each sound is built as floats, given click-free ramps at both ends, scaled to its own loudness
// (RMS level) but never above a peak of -1 dBFS, and written as PCM.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 2.0 * std::numbers::pi;

using Samples = std::vector<double>;

int Frames(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }
double Time(int frame) { return static_cast<double>(frame) / kRate; }

// Noise of our own (xorshift32) so the bytes do not depend on a library's random distributions.
class Noise {
public:
  explicit Noise(std::uint32_t seed) : _state(seed ? seed : 1u) {}
  // Uniform in [-1, 1).
  double Next() {
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    return static_cast<double>(_state) / 2147483648.0 - 1.0;
  }

private:
  std::uint32_t _state;
};

// A state-variable filter whose centre frequency may change every sample.
class Filter {
public:
  explicit Filter(double resonance) : _damping(1.0 / resonance) {}
  struct Out {
    double low, band, high;
  };
  Out Step(double in, double frequency) {
    const double f = 2.0 * std::sin(std::numbers::pi * std::min(frequency, kRate / 6.0) / kRate);
    const double high = in - _low - _damping * _band;
    _band += f * high;
    _low += f * _band;
    return {_low, _band, high};
  }

private:
  double _damping;
  double _low = 0.0;
  double _band = 0.0;
};

// A raised-cosine ramp from 0 to 1 over `length` seconds.
double Ramp(double t, double length) {
  if (t <= 0.0) return 0.0;
  if (t >= length) return 1.0;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * t / length);
}

double Decay(double t, double timeConstant) { return std::exp(-t / timeConstant); }

// Attack from silence and release back to it, so no sound starts or stops with a step.
void FadeEnds(Samples& s, double attack, double release) {
  const int n = static_cast<int>(s.size());
  for (int i = 0; i < n; ++i) s[i] *= Ramp(Time(i), attack) * Ramp(Time(n - 1 - i), release);
}

Samples CardWhoosh() {
  // Noise through a band that sweeps up and back down as the card passes, loudest in the middle.
  const int n = Frames(0.25);
  Samples s(n);
  Noise noise(0xC0FFEEu);
  Filter band(1.8);
  for (int i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) / (n - 1);
    const double centre = 350.0 * std::pow(9.0, std::sin(std::numbers::pi * x));
    const double swell = std::pow(std::sin(std::numbers::pi * std::pow(x, 0.8)), 2.0);
    s[i] = band.Step(noise.Next(), centre).band * swell;
  }
  FadeEnds(s, 0.01, 0.02);
  return s;
}

Samples BladeCut() {
  // A bright scrape of high-passed noise, then a short metallic ring of inharmonic partials.
  const int n = Frames(0.15);
  Samples s(n);
  Noise noise(0xB1ADEu);
  Filter high(0.9);
  constexpr double partials[][2] = {{3150.0, 1.0}, {4730.0, 0.6}, {6410.0, 0.35}, {8120.0, 0.2}};
  for (int i = 0; i < n; ++i) {
    const double t = Time(i);
    const double scrape = high.Step(noise.Next(), 4000.0).high * Decay(t, 0.006) * 0.8;
    double ring = 0.0;
    for (const auto& [frequency, level] : partials) ring += level * std::sin(kTau * frequency * t);
    ring *= 0.4 * Decay(t, 0.045);
    s[i] = scrape + ring;
  }
  FadeEnds(s, 0.0015, 0.03);
  return s;
}

Samples BaseThud() {
  // A low sine falling in pitch with a short dull click on top where the card strikes.
  const int n = Frames(0.2);
  Samples s(n);
  Noise noise(0x7B0Du);
  Filter low(0.8);
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = Time(i);
    const double frequency = 50.0 + 120.0 * Decay(t, 0.035);
    phase += kTau * frequency / kRate;
    const double body = std::sin(phase) * Decay(t, 0.06);
    const double click = low.Step(noise.Next(), 1800.0).low * Decay(t, 0.003) * 0.8;
    s[i] = body + click;
  }
  FadeEnds(s, 0.0015, 0.04);
  return s;
}

Samples Splash() {
  // A burst of noise whose band falls from a hiss to a low slosh as it dies away, over a
  // faster-fading bright spray.
  const int n = Frames(0.4);
  Samples s(n);
  Noise noise(0x5BA54u);
  Filter band(1.2);
  Filter spray(0.7);
  for (int i = 0; i < n; ++i) {
    const double t = Time(i);
    const double in = noise.Next();
    const double centre = 500.0 + 2500.0 * Decay(t, 0.08);
    const double body = band.Step(in, centre).band * Decay(t, 0.11);
    const double hiss = spray.Step(in, 5000.0).high * Decay(t, 0.035) * 0.35;
    s[i] = (body + hiss) * Ramp(t, 0.012);
  }
  FadeEnds(s, 0.004, 0.06);
  return s;
}

// A bell-like note: a partial with a little of its octave, decaying from `start`.
double Chime(double t, double start, double frequency, double timeConstant) {
  if (t < start) return 0.0;
  const double u = t - start;
  const double tone = std::sin(kTau * frequency * u) + 0.25 * std::sin(kTau * 2.0 * frequency * u);
  return tone * Ramp(u, 0.002) * Decay(u, timeConstant);
}

Samples Coin() {
  // Two bright partials a fourth apart, the second a moment after the first.
  const int n = Frames(0.3);
  Samples s(n);
  for (int i = 0; i < n; ++i) {
    const double t = Time(i);
    s[i] = 0.6 * Chime(t, 0.0, 1975.5, 0.03) + Chime(t, 0.06, 2637.0, 0.08);
  }
  FadeEnds(s, 0.001, 0.04);
  return s;
}

// A soft note with a few harmonics (`brightness` scales the upper ones), with its own attack and
// a decay, optionally with a gentle vibrato.
double Note(double t, double start, double frequency, double timeConstant, double brightness, double vibrato) {
  if (t < start) return 0.0;
  const double u = t - start;
  const double bend = 1.0 + vibrato * std::sin(kTau * 5.0 * u) * Ramp(u, 0.3);
  const double phase = kTau * frequency * u * bend;
  const double tone = std::sin(phase) + brightness * (0.45 * std::sin(2.0 * phase) + 0.2 * std::sin(3.0 * phase) +
                                                      0.08 * std::sin(4.0 * phase));
  return tone * Ramp(u, 0.008) * Decay(u, timeConstant);
}

double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

Samples Win() {
  // A rising C major arpeggio that lands on a held top C with the chord under it.
  const int n = Frames(1.2);
  Samples s(n);
  constexpr int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < n; ++i) {
    const double t = Time(i);
    double v = 0.0;
    for (int k = 0; k < 3; ++k) v += Note(t, 0.11 * k, Midi(notes[k]), 0.35, 0.8, 0.0);
    v += 1.2 * Note(t, 0.33, Midi(notes[3]), 0.45, 0.8, 0.003);
    s[i] = v;
  }
  FadeEnds(s, 0.003, 0.25);
  return s;
}

Samples Lose() {
  // A slow falling phrase in C minor on a darker tone, the last note sagging with vibrato.
  const int n = Frames(1.2);
  Samples s(n);
  constexpr int notes[] = {67, 63, 62, 60};
  for (int i = 0; i < n; ++i) {
    const double t = Time(i);
    double v = 0.0;
    for (int k = 0; k < 3; ++k) v += Note(t, 0.2 * k, Midi(notes[k]), 0.22, 0.35, 0.0);
    v += 1.1 * Note(t, 0.6, Midi(notes[3]) * (1.0 - 0.01 * Ramp(t - 0.6, 0.5)), 0.4, 0.35, 0.006);
    s[i] = v;
  }
  FadeEnds(s, 0.003, 0.3);
  return s;
}

struct Sound {
  const char* name;  // the file name without .wav: "sound:NAME"
  std::function<Samples()> make;
  double rmsDb;  // loudness, dBFS RMS over the whole sound; sets its level against the others
};

// The hits and stingers loudest, the whoosh and the coin beneath them so repeated throws and
// pickups do not tire.
const Sound kSounds[] = {
    {"card_whoosh", CardWhoosh, -23.0}, {"blade_cut", BladeCut, -19.0}, {"base_thud", BaseThud, -16.0},
    {"splash", Splash, -20.0},          {"coin", Coin, -21.0},          {"win", Win, -17.0},
    {"lose", Lose, -18.0},
};

constexpr double kPeakCeilingDb = -1.0;

double Db(double amplitude) { return 20.0 * std::log10(amplitude); }
double Amplitude(double db) { return std::pow(10.0, db / 20.0); }

double Peak(const Samples& s) {
  double peak = 0.0;
  for (double v : s) peak = std::max(peak, std::abs(v));
  return peak;
}
double Rms(const Samples& s) {
  double sum = 0.0;
  for (double v : s) sum += v * v;
  return std::sqrt(sum / static_cast<double>(s.size()));
}

// Scales to the loudness asked for, or less where that would push the peak past the ceiling.
void Level(Samples& s, double rmsDb) {
  const double gain = std::min(Amplitude(rmsDb) / Rms(s), Amplitude(kPeakCeilingDb) / Peak(s));
  for (double& v : s) v *= gain;
}

void Put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>(v >> 8);
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v & 0xffff));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// The whole file: RIFF/WAVE with a "fmt " chunk (integer PCM, mono, 16 bits) and the samples.
std::string WavBytes(const Samples& s) {
  const auto dataBytes = static_cast<std::uint32_t>(s.size() * 2);
  std::string out;
  out += "RIFF";
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, 1);
  Put32(out, kRate);
  Put32(out, kRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out += "data";
  Put32(out, dataBytes);
  for (double v : s) {
    const long sample = std::clamp(std::lround(v * 32767.0), -32767L, 32767L);
    Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(sample)));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sounds OUTPUT_FOLDER (the game's is assets/sounds)\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder)) {
    std::fprintf(stderr, "make_sounds: cannot make the folder %s (%s); nothing written\n", folder.c_str(),
                 error ? error.message().c_str() : "a file of that name is in the way");
    return 1;
  }
  for (const Sound& sound : kSounds) {
    Samples samples = sound.make();
    Level(samples, sound.rmsDb);
    const std::string bytes = WavBytes(samples);
    const std::filesystem::path file = folder / (std::string(sound.name) + ".wav");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "make_sounds: cannot write %s\n", file.c_str());
      return 1;
    }
    std::printf("%s.wav  %.3f s  %zu bytes  peak %.1f dBFS  rms %.1f dBFS\n", sound.name, Time(static_cast<int>(samples.size())),
                bytes.size(), Db(Peak(samples)), Db(Rms(samples)));
  }
  return 0;
}
