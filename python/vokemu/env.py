"""A reinforcement-learning environment over the emulator, with the
conventions of the Gymnasium API:

    from vokemu.env import LvovEnv
    env = LvovEnv("aerocobra.sav", actions=[None, "left", "right", "space"],
                  frame_skip=4, frame_stack=2, reward_fn=my_reward)
    obs, info = env.reset(seed=1)
    obs, reward, terminated, truncated, info = env.step(env.action_space.sample())

action_space and observation_space are gymnasium.spaces.Discrete and Box when
gymnasium is installed (and LvovEnv is then a gymnasium.Env); without it, the
small Discrete and Box below describe them the same way (n, shape, dtype,
low, high, sample(), contains(), seed()).

One machine per process: VectorEnv runs several environments, each in a
process of its own (multiprocessing, "spawn": the main module of a script
that makes one must be guarded by `if __name__ == "__main__":`).
"""

from __future__ import annotations

import multiprocessing
import os
from typing import Any, Callable, Dict, List, Optional, Sequence, Tuple, Union

import numpy

from . import Emulator, SCREEN_HEIGHT, SCREEN_WIDTH

try:  # the real thing when it is there
    import gymnasium
    from gymnasium.spaces import Box, Discrete
    _EnvBase: Any = gymnasium.Env
except ImportError:  # a small description of the same shape
    gymnasium = None

    class _Space:
        def __init__(self, shape: Tuple[int, ...], dtype: Any, seed: Optional[int] = None):
            self.shape = shape
            self.dtype = numpy.dtype(dtype)
            self._np_random = numpy.random.default_rng(seed)

        def seed(self, seed: Optional[int] = None) -> List[Optional[int]]:
            self._np_random = numpy.random.default_rng(seed)
            return [seed]

        @property
        def np_random(self) -> numpy.random.Generator:
            return self._np_random

    class Discrete(_Space):  # type: ignore[no-redef]
        """The actions 0..n-1 (as gymnasium.spaces.Discrete with start 0)."""

        def __init__(self, n: int, seed: Optional[int] = None):
            super().__init__((), numpy.int64, seed)
            self.n = int(n)
            self.start = 0

        def sample(self) -> int:
            return int(self._np_random.integers(self.n))

        def contains(self, x: Any) -> bool:
            if isinstance(x, (int, numpy.integer)) and not isinstance(x, bool):
                return 0 <= int(x) < self.n
            return False

        def __contains__(self, x: Any) -> bool:
            return self.contains(x)

        def __repr__(self) -> str:
            return "Discrete(%d)" % self.n

    class Box(_Space):  # type: ignore[no-redef]
        """Arrays of one shape and dtype between low and high (as
        gymnasium.spaces.Box with scalar bounds)."""

        def __init__(self, low: float, high: float, shape: Tuple[int, ...], dtype: Any = numpy.uint8,
                     seed: Optional[int] = None):
            super().__init__(tuple(shape), dtype, seed)
            self.low = numpy.full(self.shape, low, dtype=self.dtype)
            self.high = numpy.full(self.shape, high, dtype=self.dtype)

        def sample(self) -> numpy.ndarray:
            return self._np_random.integers(self.low, self.high, size=self.shape, endpoint=True,
                                            dtype=self.dtype)

        def contains(self, x: Any) -> bool:
            x = numpy.asarray(x)
            return (x.shape == self.shape and x.dtype == self.dtype and
                    bool(numpy.all(x >= self.low)) and bool(numpy.all(x <= self.high)))

        def __contains__(self, x: Any) -> bool:
            return self.contains(x)

        def __repr__(self) -> str:
            return "Box(%s, %s, %s, %s)" % (self.low.flat[0], self.high.flat[0], self.shape, self.dtype)

    _EnvBase = object

__all__ = ["LvovEnv", "VectorEnv", "Discrete", "Box", "DEFAULT_ACTIONS"]

#: No key, the four arrows and Space: what most Lvov games are played with.
DEFAULT_ACTIONS: Tuple[Any, ...] = (None, "left", "right", "up", "down", "space")

Action = Union[None, str, Sequence[str]]
RewardFn = Callable[[numpy.ndarray, numpy.ndarray], float]
DoneFn = Callable[[numpy.ndarray], bool]


class LvovEnv(_EnvBase):  # type: ignore[misc,valid-type]
    """The machine as an environment.

    program: a tape image, memory dump or snapshot loaded after the boot
    (None: BASIC). start_frames: frames run after loading; start_keys: keys
    then pressed (for two frames each) to leave a title screen. The state
    reached is where every episode starts; reset(seed) then runs 0..noop_max
    frames more, as the seed draws (0 by default).

    actions: one entry per action of Discrete(len(actions)): None (no key), a
    key name of Emulator.press ("left", "space", "a", ...) or a sequence of
    names held together. frame_skip: frames each step holds the action.
    frame_stack: the last that many observations, oldest first, as one array
    (shape (frame_stack, ...); without stacking the observation itself).

    observation: "rgb" (256, 256, 3) uint8; "indices" (256, 256) colour
    indices 0..3; "ram" the 64 KB of main memory.

    reward_fn(ram, previous_ram) -> float: the step's reward from main memory
    after the step and a copy from before it (numpy uint8 arrays of 65,536;
    default 0). terminated_fn(ram) -> bool: the episode has ended (default
    never). max_episode_steps: steps after which an episode is truncated.
    A breakpoint that stops the machine truncates the episode too.

    The functions must be picklable (module-level) for VectorEnv.
    """

    metadata = {"render_modes": ["rgb_array"], "render_fps": 50}

    def __init__(self, program: Optional[str] = None, actions: Sequence[Action] = DEFAULT_ACTIONS,
                 frame_skip: int = 4, frame_stack: int = 1, observation: str = "rgb",
                 reward_fn: Optional[RewardFn] = None, terminated_fn: Optional[DoneFn] = None,
                 max_episode_steps: Optional[int] = None, start_frames: int = 50,
                 start_keys: Sequence[str] = (), noop_max: int = 0,
                 render_mode: Optional[str] = None, emulator: Optional[Emulator] = None):
        if observation not in ("rgb", "indices", "ram"):
            raise ValueError("observation must be 'rgb', 'indices' or 'ram', not %r" % (observation,))
        if render_mode not in (None, "rgb_array"):
            raise ValueError("render_mode must be None or 'rgb_array', not %r" % (render_mode,))
        for name, value, low in (("frame_skip", frame_skip, 1), ("frame_stack", frame_stack, 1),
                                 ("start_frames", start_frames, 0), ("noop_max", noop_max, 0)):
            if isinstance(value, bool) or not isinstance(value, int):
                raise TypeError("%s must be an integer, not %s" % (name, type(value).__name__))
            if value < low:
                raise ValueError("%s must be at least %d, not %d" % (name, low, value))
        if not actions:
            raise ValueError("no actions")
        self._own_emulator = emulator is None
        self.emu = emulator if emulator is not None else Emulator()
        # Every action as key codes, so that a name is checked once, here.
        self._keys: List[Tuple[int, ...]] = []
        for action in actions:
            names: Sequence[str] = () if action is None else (action,) if isinstance(action, str) else action
            self._keys.append(tuple(self.emu.key_code(name) for name in names))
        self.actions = tuple(actions)
        self.program = program
        self.frame_skip = frame_skip
        self.frame_stack = frame_stack
        self.observation = observation
        self.reward_fn = reward_fn
        self.terminated_fn = terminated_fn
        self.max_episode_steps = max_episode_steps
        self.start_frames = start_frames
        self.start_keys = tuple(start_keys)
        self.noop_max = noop_max
        self.render_mode = render_mode
        self.action_space = Discrete(len(self._keys))
        one = {"rgb": (SCREEN_HEIGHT, SCREEN_WIDTH, 3), "indices": (SCREEN_HEIGHT, SCREEN_WIDTH),
               "ram": (0x10000,)}[observation]
        high = 3 if observation == "indices" else 255
        shape = one if frame_stack == 1 else (frame_stack,) + one
        self.observation_space = Box(0, high, shape, numpy.uint8)
        self._stack = numpy.zeros((frame_stack,) + one, dtype=numpy.uint8)
        self._start: Optional[bytes] = None
        self._steps = 0
        self._np_random = numpy.random.default_rng()
        self._previous = numpy.zeros(0x10000, dtype=numpy.uint8)

    # ---- the Gymnasium API
    def reset(self, *, seed: Optional[int] = None,
              options: Optional[Dict[str, Any]] = None) -> Tuple[numpy.ndarray, Dict[str, Any]]:
        """Starts an episode: the machine back at the start state, then
        0..noop_max frames as the seed draws. options {"state": bytes} starts
        from that machine state (Emulator.save_state) instead."""
        if seed is not None:
            self._np_random = numpy.random.default_rng(seed)
            self.action_space.seed(seed)
            self.observation_space.seed(seed)
        emu = self.emu
        if options and options.get("state") is not None:
            emu.load_state(options["state"])
        else:
            if self._start is None:
                self._start = self._make_start()
            emu.load_state(self._start)
        noops = int(self._np_random.integers(self.noop_max + 1)) if self.noop_max else 0
        if noops:
            emu.step_frames(noops)
        self._steps = 0
        frame = self._observe()
        self._stack[:] = frame
        return self._observation(), {"frame": 0, "noops": noops}

    def step(self, action: Any) -> Tuple[numpy.ndarray, float, bool, bool, Dict[str, Any]]:
        if isinstance(action, numpy.ndarray) and action.shape == ():
            action = action.item()
        if not self.action_space.contains(action):
            raise ValueError("action %r is not in %r" % (action, self.action_space))
        if self._start is None:
            raise RuntimeError("call reset() before step()")
        emu = self.emu
        keys = self._keys[int(action)]
        if self.reward_fn is not None:
            numpy.copyto(self._previous, emu.ram)
        for code in keys:
            emu.key_down(code)
        try:
            ran = emu.step_frames(self.frame_skip)
        finally:
            for code in keys:
                emu.key_up(code)
        self._steps += 1
        ram = emu.ram
        reward = float(self.reward_fn(ram, self._previous)) if self.reward_fn is not None else 0.0
        terminated = bool(self.terminated_fn(ram)) if self.terminated_fn is not None else False
        stopped = ran < self.frame_skip or emu.stopped
        truncated = stopped or (self.max_episode_steps is not None and self._steps >= self.max_episode_steps)
        self._stack[:-1] = self._stack[1:]
        self._stack[-1] = self._observe()
        info: Dict[str, Any] = {"frame": self._steps * self.frame_skip, "frames_run": ran}
        if stopped:
            info["stop_reason"] = emu.stop_reason
        return self._observation(), reward, terminated, truncated, info

    def render(self) -> Optional[numpy.ndarray]:
        """The picture (256, 256, 3) uint8 with render_mode "rgb_array"."""
        if self.render_mode == "rgb_array":
            return self.emu.screen_array(copy=True)
        return None

    def close(self) -> None:
        if self._own_emulator and not self.emu.closed:
            self.emu.close()

    @property
    def np_random(self) -> numpy.random.Generator:
        return self._np_random

    @property
    def unwrapped(self) -> "LvovEnv":
        return self

    # ---- inside
    def _make_start(self) -> bytes:
        emu = self.emu
        if self.program is not None:
            emu.load(self.program)
        if self.start_frames:
            emu.step_frames(self.start_frames)
        for key in self.start_keys:
            emu.press(key, frames=2)
        return emu.save_state()

    def _observe(self) -> numpy.ndarray:
        if self.observation == "rgb":
            return self.emu.screen_array()
        if self.observation == "indices":
            return self.emu.screen_array(indices=True)
        return self.emu.ram

    def _observation(self) -> numpy.ndarray:
        return self._stack[0].copy() if self.frame_stack == 1 else self._stack.copy()

    def __enter__(self) -> "LvovEnv":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()


def _worker(connection: Any, kwargs: Dict[str, Any]) -> None:
    # One machine in this process, driven by the parent's commands.
    try:
        env = LvovEnv(**kwargs)
    except BaseException as error:  # the parent raises it
        connection.send(("error", error))
        return
    connection.send(("ready", (env.action_space.n, env.observation_space.shape)))
    try:
        while True:
            command, argument = connection.recv()
            if command == "reset":
                connection.send(("ok", env.reset(seed=argument[0], options=argument[1])))
            elif command == "step":
                observation, reward, terminated, truncated, info = env.step(argument)
                if terminated or truncated:  # the next episode starts at once
                    info["final_observation"] = observation
                    observation, reset_info = env.reset()
                    info["reset_info"] = reset_info
                connection.send(("ok", (observation, reward, terminated, truncated, info)))
            elif command == "close":
                break
    except EOFError:
        pass  # the parent went away
    except BaseException as error:
        try:
            connection.send(("error", error))
        except (OSError, EOFError):
            pass
    finally:
        env.close()
        connection.close()


class VectorEnv:
    """num_envs LvovEnv, each in a process of its own, stepped together.

    VectorEnv(4, program="game.sav", frame_skip=4) gives four alike; a list
    of keyword dicts gives each its own. reset(seed) seeds environment i with
    seed + i. step(actions) returns arrays: observations (num_envs, ...),
    rewards, terminated, truncated, and a tuple of each environment's info. An
    environment whose episode ended starts the next one at once (its info
    then holds "final_observation" and "reset_info"), as Gymnasium's vector
    environments do."""

    def __init__(self, num_envs: Union[int, Sequence[Dict[str, Any]]], **kwargs: Any):
        configs = ([dict(kwargs) for _ in range(num_envs)] if isinstance(num_envs, int)
                   else [dict(kwargs, **c) for c in num_envs])
        if not configs:
            raise ValueError("no environments")
        context = multiprocessing.get_context("spawn")
        self._connections = []
        self._processes = []
        self.closed = False
        try:
            for config in configs:
                parent, child = context.Pipe()
                process = context.Process(target=_worker, args=(child, config), daemon=True)
                process.start()
                child.close()
                self._connections.append(parent)
                self._processes.append(process)
            shapes = [self._receive(c) for c in self._connections]
        except BaseException:
            self.close()
            raise
        self.num_envs = len(configs)
        n, shape = shapes[0]
        self.single_action_space = Discrete(n)
        self.single_observation_space = Box(0, 3 if configs[0].get("observation") == "indices" else 255,
                                            shape, numpy.uint8)

    def _receive(self, connection: Any) -> Any:
        try:
            kind, value = connection.recv()
        except EOFError:
            raise RuntimeError("an environment's process ended") from None
        if kind == "error":
            raise value
        return value

    def reset(self, *, seed: Optional[int] = None,
              options: Optional[Dict[str, Any]] = None) -> Tuple[numpy.ndarray, Tuple[Dict[str, Any], ...]]:
        for i, connection in enumerate(self._connections):
            connection.send(("reset", (None if seed is None else seed + i, options)))
        results = [self._receive(c) for c in self._connections]
        return numpy.stack([r[0] for r in results]), tuple(r[1] for r in results)

    def step(self, actions: Sequence[int]) -> Tuple[numpy.ndarray, numpy.ndarray, numpy.ndarray,
                                                    numpy.ndarray, Tuple[Dict[str, Any], ...]]:
        actions = list(actions)
        if len(actions) != self.num_envs:
            raise ValueError("%d actions for %d environments" % (len(actions), self.num_envs))
        for connection, action in zip(self._connections, actions):
            connection.send(("step", int(action)))
        results = [self._receive(c) for c in self._connections]
        return (numpy.stack([r[0] for r in results]),
                numpy.array([r[1] for r in results], dtype=numpy.float64),
                numpy.array([r[2] for r in results], dtype=bool),
                numpy.array([r[3] for r in results], dtype=bool),
                tuple(r[4] for r in results))

    def close(self) -> None:
        if self.closed:
            return
        self.closed = True
        for connection in self._connections:
            try:
                connection.send(("close", None))
            except (OSError, BrokenPipeError):
                pass
        for process in self._processes:
            process.join(timeout=10)
            if process.is_alive():
                process.terminate()
                process.join()
        for connection in self._connections:
            connection.close()

    def __enter__(self) -> "VectorEnv":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()

    def __del__(self) -> None:
        try:
            self.close()
        except Exception:
            pass
