#!/usr/bin/env python3
"""Writes the eight built-in notice sounds into resources/sounds/: short PCM WAV clips synthesised
here (bell partials with exponential decay), the male voice read by espeak-ng's Mandarin voice.
Deterministic: running it again gives the same bytes."""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "sounds")


def bell(t, freq, decay, partials=((1.0, 1.0), (2.0, 0.35), (3.01, 0.12))):
    """One struck note at time t >= 0: a few partials under a short attack and a decay."""
    if t < 0:
        return 0.0
    attack = min(1.0, t / 0.004)
    return attack * math.exp(-t / decay) * sum(
        gain * math.sin(2 * math.pi * freq * ratio * t) for ratio, gain in partials
    )


def notes(sequence, decay):
    """A clip function from (start seconds, frequency, gain) triples."""
    return lambda t: sum(gain * bell(t - start, freq, decay) for start, freq, gain in sequence)


def fade(samples, rate, seconds=0.03):
    n = min(len(samples), int(rate * seconds))
    for i in range(n):
        samples[-1 - i] *= i / n
    return samples


def render(clip, seconds, rate):
    frames = round(seconds * rate)
    return fade([clip(i / rate) for i in range(frames)], rate)


def write_wav(name, channels_samples, rate):
    """Exactly one 16-byte "fmt " chunk and one "data" chunk (Python's wave module writes that)."""
    channels = len(channels_samples)
    peak = max(max(abs(s) for s in ch) for ch in channels_samples) or 1.0
    scale = 0.7 * 32767 / peak
    frames = bytearray()
    for i in range(len(channels_samples[0])):
        for ch in channels_samples:
            frames += struct.pack("<h", int(round(ch[i] * scale)))
    with wave.open(os.path.join(OUT, name), "wb") as out:
        out.setnchannels(channels)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(frames))


def spoken(text, seconds, rate):
    """espeak-ng's male Mandarin voice, resampled to the rate and cut or padded to the length."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "voice.wav")
        subprocess.run(
            ["espeak-ng", "-v", "cmn-latn-pinyin", "-s", "150", "-w", path, "--", text], check=True
        )
        with wave.open(path, "rb") as voice:
            source_rate = voice.getframerate()
            raw = voice.readframes(voice.getnframes())
    source = [s / 32768 for (s,) in struct.iter_unpack("<h", raw)]
    frames = round(seconds * rate)
    out = []
    for i in range(frames):
        x = i * source_rate / rate
        j = int(x)
        if j + 1 >= len(source):
            out.append(0.0)
            continue
        out.append(source[j] + (source[j + 1] - source[j]) * (x - j))
    return fade(out, rate)


def main():
    os.makedirs(OUT, exist_ok=True)
    hi = 44100
    write_wav("service-desk-dingdong.wav",
              [render(notes([(0.0, 880.0, 1.0), (0.28, 698.5, 0.9)], 0.18), 0.700, hi)], hi)
    write_wav("soft-dingdong.wav",
              [render(notes([(0.0, 659.3, 0.8), (0.32, 523.3, 0.7)], 0.24), 0.820, hi)], hi)
    write_wav("bright-double.wav",
              [render(notes([(0.0, 1318.5, 1.0), (0.16, 1318.5, 0.9)], 0.12), 0.630, hi)], hi)
    write_wav("soft-ping.wav", [render(notes([(0.0, 1046.5, 1.0)], 0.12), 0.430, hi)], hi)
    left = render(notes([(0.0, 1174.7, 1.0), (0.22, 1568.0, 0.6)], 0.2), 0.794, 22050)
    right = render(notes([(0.0, 1568.0, 0.6), (0.22, 1174.7, 1.0)], 0.2), 0.794, 22050)
    write_wav("message-bell.wav", [left, right], 22050)
    write_wav("new-visitor.wav",
              [render(notes([(0.0, 523.3, 0.9), (0.25, 659.3, 0.9), (0.5, 784.0, 1.0),
                             (0.9, 1046.5, 0.8)], 0.28), 1.635, hi)], hi)
    write_wav("mandarin-male.wav", [spoken("有新的访客", 1.555, hi)], hi)
    write_wav("queue-chime.wav",
              [render(notes([(0.0, 784.0, 1.0), (0.2, 587.3, 0.8), (0.4, 784.0, 0.6)], 0.16),
                      0.880, hi)], hi)
    return 0


if __name__ == "__main__":
    sys.exit(main())
