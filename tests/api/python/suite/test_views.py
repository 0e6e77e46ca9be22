"""The screen and memory as numpy views of the library's own buffers."""

import ctypes

import numpy
import pytest

import vokemu


def window_picture(emu):
    """The picture as GetScreenBitmap copies it (the window's words), as R, G, B."""
    words = (ctypes.c_uint32 * 65536)()
    vokemu._lib.GetScreenBitmap(words)
    return numpy.frombuffer(bytes(words), dtype=numpy.uint8).reshape(256, 256, 4)[:, :, :3]


def test_the_view_is_the_librarys_picture_without_a_copy(game):
    view = game.screen_array()
    assert view.shape == (256, 256, 3) and view.dtype == numpy.uint8
    assert not view.flags.writeable and not view.flags.owndata
    with pytest.raises(ValueError):
        view[0, 0, 0] = 1
    # The same memory on every call, in step with the window's picture as the game moves.
    for key in ("left", "right", "space"):
        before = view.copy()
        game.press(key, frames=4)
        again = game.screen_array()
        assert again.__array_interface__["data"][0] == view.__array_interface__["data"][0]
        numpy.testing.assert_array_equal(view, window_picture(game))
    assert not numpy.array_equal(before, view)  # the game drew meanwhile


def test_a_copy_stays_as_it_was(game):
    kept = game.screen_array(copy=True)
    assert kept.flags.writeable and kept.flags.c_contiguous
    game.press("left", frames=8)
    assert not numpy.array_equal(kept, game.screen_array())
    assert bytes(game.screen().rgb) == game.screen_array().tobytes()


def test_colour_indices_are_what_the_palette_colours(game):
    game.press("right", frames=4)
    indices = game.screen_array(indices=True, copy=True)
    rgb = game.screen_array(copy=True)
    assert indices.shape == (256, 256) and indices.max() <= 3
    assert len(numpy.unique(indices)) >= 3  # a game screen uses the colours
    # Each index is one colour on the whole screen, and no two share one.
    colours = {}
    for i in range(4):
        pixels = rgb[indices == i]
        if len(pixels):
            assert (pixels == pixels[0]).all(), "index %d has several colours" % i
            colours[i] = tuple(pixels[0])
    assert len(set(colours.values())) == len(colours)
    # A new palette changes the colours, not the indices.
    game.port(0xC1, game.port(0xC1) ^ 0x70)
    numpy.testing.assert_array_equal(game.screen_array(indices=True), indices)
    assert not numpy.array_equal(game.screen_array(), rgb)


def test_video_and_main_memory_views(emu):
    emu.write(0x9000, b"\x12\x34\x56")
    ram = emu.ram
    assert ram.shape == (65536,) and not ram.flags.writeable
    assert bytes(ram[0x9000:0x9003]) == b"\x12\x34\x56"
    emu.memory[0x9001] = 0xAB  # a view sees the write at once
    assert ram[0x9001] == 0xAB
    numpy.testing.assert_array_equal(ram, numpy.frombuffer(emu.read(0, 65536), numpy.uint8))
    emu.write_video(100, b"\xff")
    video = emu.video_memory()
    assert video.shape == (16384,) and video[100] == 0xFF
    assert emu.video_memory(copy=True).tobytes() == emu.read_video()


def test_after_close_the_calls_are_refused_and_a_kept_view_stays_readable():
    emu = vokemu.Emulator()
    emu.type_text("PRINT 12345\n")
    view = emu.screen_array()
    indices = emu.screen_array(indices=True)
    last = view.copy()
    emu.close()
    for call in (emu.screen_array, lambda: emu.screen_array(indices=True), emu.video_memory,
                 lambda: emu.ram, emu.screen):
        with pytest.raises(vokemu.EmulatorClosedError):
            call()
    # The buffers belong to the library, which stays loaded: no freed memory.
    numpy.testing.assert_array_equal(view, last)
    assert indices.max() <= 3
