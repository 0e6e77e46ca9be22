"""record_video: the frames run and their sound, as PNG frames or (with
Debian's ffmpeg) one video file under the name given."""

import os
import shutil
import struct
import subprocess
import wave
import zlib

import numpy
import pytest

import vokemu


def png_pixels(path):
    """The RGB pixels of an 8-bit RGB PNG file, unfiltered rows (as written)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, size = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            size = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    width, height = size
    rows = numpy.frombuffer(raw, numpy.uint8).reshape(height, 1 + width * 3)
    assert not rows[:, 0].any()  # filter 0 on every row
    return rows[:, 1:].reshape(height, width, 3)


def test_png_frames_and_the_sound_of_a_run(emu, tmp_path):
    folder = tmp_path / "run"
    pictures = []
    with emu.record_video(folder, kind="png") as recording:
        emu.type_text("")  # typing's own frames are not recorded
        for key in ("a", "b"):
            emu.press(key, frames=3)
            pictures.append(emu.screen_array(copy=True))
        emu.step_frames(4)
        pictures.append(emu.screen_array(copy=True))
    assert recording.kind == "png" and recording.frames == 10
    names = sorted(os.listdir(folder))
    assert names == ["%06d.png" % i for i in range(10)] + ["sound.wav"]
    for index, picture in zip((2, 5, 9), pictures):
        numpy.testing.assert_array_equal(png_pixels(folder / names[index]), picture)
    with wave.open(str(folder / "sound.wav")) as wav:
        assert (wav.getnchannels(), wav.getsampwidth(), wav.getframerate()) == (1, 2, 44100)
        samples = numpy.frombuffer(wav.readframes(wav.getnframes()), numpy.int16)
    assert abs(len(samples) - 10 * 44100 / emu.frames_per_second) <= 10
    assert numpy.abs(samples).max() > 6000  # the two keys clicked
    assert emu.sound_rate == 0  # the recording's own capture ended with it


def test_a_png_recording_needs_a_new_folder(emu, tmp_path):
    (tmp_path / "taken").mkdir()
    (tmp_path / "taken" / "file").write_bytes(b"x")
    with pytest.raises(FileExistsError):
        emu.record_video(tmp_path / "taken", kind="png")
    with pytest.raises(ValueError):
        emu.record_video(tmp_path / "v", kind="gif")
    assert os.listdir(tmp_path / "taken") == ["file"]
    emu.step_frames(1)  # no recording runs


@pytest.mark.skipif(shutil.which("ffmpeg") is None, reason="needs Debian's ffmpeg")
def test_a_video_file_under_exactly_its_name(emu, tmp_path):
    target = tmp_path / "run.mkv"
    with emu.record_video(target) as recording:
        emu.press("a", frames=25)
        emu.step_frames(25)
    assert recording.kind == "video"
    assert os.listdir(tmp_path) == ["run.mkv"]
    probe = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_entries",
                            "stream=codec_type,nb_read_frames", "-of", "csv=p=0", str(target)],
                           capture_output=True, text=True, check=True).stdout.split()
    assert "video,50" in probe and any(p.startswith("audio") for p in probe)


def test_without_ffmpeg_a_video_is_refused_by_name(emu, tmp_path, monkeypatch):
    monkeypatch.setattr(vokemu.shutil, "which", lambda name: None)
    with pytest.raises(RuntimeError, match="ffmpeg"):
        emu.record_video(tmp_path / "run.mp4", kind="video")
    recording = emu.record_video(tmp_path / "frames")  # auto: PNG frames
    assert recording.kind == "png"
    recording.stop()
    assert os.listdir(tmp_path) == ["frames"]
