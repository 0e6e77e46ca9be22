"""The sound of the frames a script runs, against the ROM's own key click:
one tape byte FF (21 periods) per key typed."""

import ctypes

import numpy
import pytest

import vokemu


def rising_edges(samples, jump=6000):
    """Rising edges: where the slope peaks above `jump` a sample."""
    slope = numpy.diff(samples.astype(numpy.int32))
    here, before, after = slope[1:-1], slope[:-2], slope[2:]
    return int(numpy.count_nonzero((here > jump) & (here >= before) & (here > after)))


def test_samples_per_frame_and_silence(emu):
    emu.capture_sound(48000)
    emu.step_frames(1)
    frame = emu.sound_samples()
    assert frame.dtype == numpy.int16
    assert abs(len(frame) - 48000 / emu.frames_per_second) <= 2
    emu.step_frames(100)
    quiet = emu.sound_samples()
    assert abs(len(quiet) - 100 * 48000 / emu.frames_per_second) <= 2
    assert numpy.abs(quiet).max() <= 2  # BASIC waiting for a key is silent
    assert len(emu.sound_samples()) == 0  # taken already


def test_each_key_typed_clicks(emu):
    emu.capture_sound(44100)
    emu.type_text("AB")
    assert rising_edges(emu.sound_samples()) == 2 * 21


def test_a_handler_gets_each_frame_instead():
    frames = []

    @vokemu._SOUND_HANDLER
    def handler(samples, count, user):
        frames.append(numpy.ctypeslib.as_array(samples, shape=(count,)).copy())

    with vokemu.Emulator() as emu:
        emu.capture_sound(44100)
        vokemu._lib.VokSetSoundHandler(handler, None)
        emu.type_text("A")
        emu.step_frames(3)
        assert len(emu.sound_samples()) == 0  # nothing waits: the handler had them
        vokemu._lib.VokSetSoundHandler(vokemu._SOUND_HANDLER(), None)
    assert len(frames) > 25  # one call a frame
    assert rising_edges(numpy.concatenate(frames)) == 21


@pytest.mark.parametrize("rate", [0, 7999, 192001])
def test_rates_out_of_bounds_are_refused(emu, rate):
    if rate == 0:
        emu.capture_sound(0)  # stops
        emu.step_frames(2)
        assert len(emu.sound_samples()) == 0
        return
    with pytest.raises(ValueError):
        emu.capture_sound(rate)
    # The library itself refuses, with its message.
    assert vokemu._lib.VokSetSoundCapture(rate) == 0
    assert str(rate) in vokemu._lib.VokLastError().decode()
