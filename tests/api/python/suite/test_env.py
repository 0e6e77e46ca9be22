"""The environment over a real game: spaces, reset and step by the Gymnasium
conventions, determinism from a seed, and several machines in processes."""

import hashlib

import numpy
import pytest

from conftest import software
from vokemu.env import Box, Discrete, LvovEnv, VectorEnv

ACTIONS = [None, "left", "right", ("left", "space"), "space"]


def activity(ram, previous):
    return float(numpy.count_nonzero(ram[0x8000:0xC000] != previous[0x8000:0xC000]))


def episode(env, seed, steps=30):
    """What an agent sees over a fixed run of actions from reset(seed)."""
    obs, info = env.reset(seed=seed)
    seen = [hashlib.sha1(obs.tobytes()).hexdigest(), info["noops"]]
    for step in range(steps):
        obs, reward, terminated, truncated, info = env.step(step % len(ACTIONS))
        seen.append((hashlib.sha1(obs.tobytes()).hexdigest(), reward, terminated, truncated))
    return seen


@pytest.fixture
def env():
    environment = LvovEnv(software("aerocobra.sav"), actions=ACTIONS, start_keys=["space"],
                          frame_skip=3, frame_stack=2, observation="indices", reward_fn=activity,
                          noop_max=20)
    yield environment
    environment.close()


def test_spaces_are_described_as_gymnasium_does(env):
    assert isinstance(env.action_space, Discrete) and env.action_space.n == len(ACTIONS)
    assert isinstance(env.observation_space, Box)
    assert env.observation_space.shape == (2, 256, 256) and env.observation_space.dtype == numpy.uint8
    obs, info = env.reset(seed=0)
    assert env.observation_space.contains(obs)
    assert env.action_space.contains(env.action_space.sample())
    assert not env.action_space.contains(len(ACTIONS))
    with pytest.raises(ValueError):
        env.step(len(ACTIONS))


def test_the_same_seed_gives_the_same_episode(env):
    first = episode(env, seed=7)
    assert episode(env, seed=7) == first
    assert any(r > 0 for _, r, _, _ in first[2:])  # the game moves: the reward sees it
    # Another seed starts after another number of frames.
    others = [episode(env, seed=s, steps=3) for s in (1, 2, 3, 4)]
    assert len({o[1] for o in others}) > 1


def test_frame_skip_and_stacking(env):
    obs, _ = env.reset(seed=5)
    assert numpy.array_equal(obs[0], obs[1])  # a fresh stack repeats the first frame
    previous = obs
    for action in (1, 2, 1):
        obs, _, _, _, info = env.step(action)
        numpy.testing.assert_array_equal(obs[0], previous[1])
        numpy.testing.assert_array_equal(obs[1], env.emu.screen_array(indices=True))
        previous = obs
    assert info["frame"] == 3 * 3 and info["frames_run"] == 3


def test_reward_termination_and_truncation_from_memory():
    def flag_set(ram):
        return ram[0x9000] == 1
    with LvovEnv(None, actions=[None], frame_skip=1, observation="ram", terminated_fn=flag_set,
                 reward_fn=lambda ram, previous: float(ram[0x9001]),
                 max_episode_steps=3, start_frames=0) as env:
        env.reset()
        _, reward, terminated, truncated, _ = env.step(0)
        assert (reward, terminated, truncated) == (0.0, False, False)
        env.emu.write(0x9000, b"\x01\x05")
        obs, reward, terminated, truncated, _ = env.step(0)
        assert (reward, terminated, truncated) == (5.0, True, False)
        assert obs.shape == (65536,) and obs[0x9001] == 5
        assert env.step(0)[3]  # the third step reaches max_episode_steps
        # A breakpoint that stops the machine truncates the episode.
        env.reset()
        env.emu.set_breakpoint(env.emu.pc)  # in the ROM's keyboard loop: met again soon
        _, _, _, truncated, info = env.step(0)
        assert truncated and info["stop_reason"].startswith("breakpoint %04X" % env.emu.pc)


def test_machines_in_processes_see_what_one_machine_sees(env):
    kwargs = dict(program=software("aerocobra.sav"), actions=ACTIONS, start_keys=["space"],
                  frame_skip=3, frame_stack=2, observation="indices", reward_fn=activity,
                  noop_max=20, max_episode_steps=8)
    env.max_episode_steps = 8
    expected = [episode(env, seed, steps=5) for seed in (10, 11)]
    with VectorEnv(2, **kwargs) as envs:
        assert envs.single_observation_space.shape == (2, 256, 256)
        obs, infos = envs.reset(seed=10)
        assert obs.shape == (2, 2, 256, 256)
        got = [[hashlib.sha1(obs[i].tobytes()).hexdigest(), infos[i]["noops"]] for i in range(2)]
        for step in range(10):
            obs, rewards, terminated, truncated, infos = envs.step([step % len(ACTIONS)] * 2)
            if step < 5:
                for i in range(2):
                    got[i].append((hashlib.sha1(obs[i].tobytes()).hexdigest(), rewards[i],
                                   bool(terminated[i]), bool(truncated[i])))
            # The episodes end after 8 steps and the next starts by itself.
            assert truncated.all() == (step == 7)
            assert all(("final_observation" in info) == (step == 7) for info in infos)
    assert got == expected
