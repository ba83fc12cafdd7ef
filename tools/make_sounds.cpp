// Writes the game's sound effects as 16-bit mono WAV files, synthesised from tones, noise and
// envelopes, so every sound the game plays is our own and can be made again:
//   make_sounds DIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 2.0 * std::numbers::pi;

// The same noise on every run: the files only change when this program does.
class Noise {
public:
  double Next() {
    _state = _state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(_state >> 11) / static_cast<double>(1ull << 53) * 2.0 - 1.0;
  }

private:
  std::uint64_t _state = 0x2545F4914F6CDD1Dull;
};

using Samples = std::vector<double>;

Samples Make(double seconds, const std::function<double(double t, int i)>& sample) {
  Samples out(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = sample(static_cast<double>(i) / kRate, static_cast<int>(i));
  return out;
}

// Attack, then an exponential fall.
double Envelope(double t, double attack, double decay) {
  return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

// A swept band of noise: air rushing past a thrown card.
Samples Whoosh() {
  Noise noise;
  double low = 0.0, band = 0.0;
  const double seconds = 0.35;
  return Make(seconds, [&](double t, int) {
    const double sweep = 400.0 + 2600.0 * std::sin(std::numbers::pi * t / seconds);
    const double f = 2.0 * std::sin(std::numbers::pi * sweep / kRate);
    // A state-variable filter: the band-pass output follows the sweep.
    const double high = noise.Next() - low - 0.5 * band;
    band += f * high;
    low += f * band;
    return band * 0.6 * std::sin(std::numbers::pi * t / seconds);
  });
}

// A bright scrape and a ring: a blade through a part.
Samples Cut() {
  Noise noise;
  double previous = 0.0;
  return Make(0.3, [&](double t, int) {
    const double n = noise.Next();
    const double hiss = (n - previous) * 0.5;  // high-passed
    previous = n;
    const double ring = std::sin(kTau * 2350.0 * t) * 0.5 + std::sin(kTau * 3720.0 * t) * 0.3;
    return hiss * Envelope(t, 0.003, 0.05) + ring * Envelope(t, 0.002, 0.09) * 0.5;
  });
}

// A low knock with a falling pitch: a card sticking in the base part.
Samples Thud() {
  Noise noise;
  double phase = 0.0;
  double low = 0.0;
  return Make(0.35, [&](double t, int) {
    phase += kTau * (55.0 + 90.0 * std::exp(-t / 0.04)) / kRate;
    low += 0.08 * (noise.Next() - low);
    return std::sin(phase) * Envelope(t, 0.002, 0.09) + low * Envelope(t, 0.001, 0.02) * 2.0;
  });
}

// Bursts of filtered noise with falling drops: something landing in water.
Samples Splash() {
  Noise noise;
  double low = 0.0;
  return Make(0.7, [&](double t, int) {
    low += 0.25 * (noise.Next() - low);
    const double body = low * Envelope(t, 0.01, 0.18);
    double drops = 0.0;
    for (int k = 0; k < 4; ++k) {
      const double start = 0.08 + 0.11 * k;
      if (t > start) {
        const double d = t - start;
        drops += std::sin(kTau * (900.0 + 250.0 * k) * d * (1.0 - d * 2.0)) * std::exp(-d / 0.03) * 0.3;
      }
    }
    return body * 1.4 + drops;
  });
}

// Two quick bell tones: a coin.
Samples Coin() {
  return Make(0.45, [](double t, int) {
    const double first = t < 0.08 ? std::sin(kTau * 988.0 * t) * Envelope(t, 0.002, 0.05) : 0.0;
    const double d = t - 0.08;
    const double second = d > 0.0 ? (std::sin(kTau * 1319.0 * d) + 0.3 * std::sin(kTau * 2638.0 * d)) *
                                         Envelope(d, 0.002, 0.12)
                                   : 0.0;
    return (first + second) * 0.5;
  });
}

// A run of notes, each a soft square-ish tone.
Samples Notes(const std::vector<double>& frequencies, double noteSeconds, double lastSeconds) {
  const double seconds = noteSeconds * static_cast<double>(frequencies.size() - 1) + lastSeconds;
  return Make(seconds, [&](double t, int) {
    const std::size_t n = std::min(frequencies.size() - 1, static_cast<std::size_t>(t / noteSeconds));
    const double d = t - static_cast<double>(n) * noteSeconds;
    const double f = frequencies[n];
    const double tone = std::sin(kTau * f * d) + std::sin(kTau * 2.0 * f * d) / 4.0 + std::sin(kTau * 3.0 * f * d) / 9.0;
    const double decay = n + 1 == frequencies.size() ? lastSeconds / 3.0 : noteSeconds;
    return tone * Envelope(d, 0.005, decay) * 0.4;
  });
}

bool Write(const std::filesystem::path& file, const Samples& samples) {
  double peak = 0.0;
  for (double s : samples) peak = std::max(peak, std::abs(s));
  const double gain = peak > 0.0 ? 0.8 / peak : 1.0;
  std::vector<std::int16_t> pcm(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // A few milliseconds of fade at the end, so no sound stops with a click.
    const double tail = std::min(1.0, static_cast<double>(samples.size() - i) / (0.004 * kRate));
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i] * gain * tail, -1.0, 1.0) * 32767.0));
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  const auto put32 = [&out](std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    out.write(reinterpret_cast<const char*>(b), 4);
  };
  const auto put16 = [&out](std::uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    out.write(reinterpret_cast<const char*>(b), 2);
  };
  const auto bytes = static_cast<std::uint32_t>(pcm.size() * 2);
  out.write("RIFF", 4);
  put32(36 + bytes);
  out.write("WAVEfmt ", 8);
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(kRate);
  put32(kRate * 2);
  put16(2);
  put16(16);
  out.write("data", 4);
  put32(bytes);
  for (std::int16_t s : pcm) put16(static_cast<std::uint16_t>(s));
  out.close();
  return !out.fail();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_sounds DIR   (writes the game's sounds as WAV files into DIR)\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const struct {
    const char* name;
    Samples samples;
  } sounds[] = {
      {"card_whoosh.wav", Whoosh()},
      {"blade_cut.wav", Cut()},
      {"thud.wav", Thud()},
      {"splash.wav", Splash()},
      {"coin.wav", Coin()},
      {"win.wav", Notes({523.25, 659.25, 783.99, 1046.5}, 0.12, 0.6)},
      {"lose.wav", Notes({392.0, 349.23, 311.13, 261.63}, 0.2, 0.7)},
  };
  for (const auto& sound : sounds) {
    if (!Write(folder / sound.name, sound.samples)) {
      std::cerr << "make_sounds: cannot write " << (folder / sound.name).string() << '\n';
      return 1;
    }
    std::cout << (folder / sound.name).string() << '\n';
  }
  return 0;
}
