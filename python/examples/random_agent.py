#!/usr/bin/env python3
"""A random agent on the Aerocobra game through vokemu.env: no learning, just
the loop an agent runs, over several machines at once (one process each).
The reward stands in for a game's score: the bytes of the game's memory
(0x8000..0xBFFF) that the step changed. An episode is cut after --steps steps.

    python3 random_agent.py path/to/aerocobra.sav [--envs 2] [--steps 100] [--seed 1]
"""

import argparse

import numpy

from vokemu.env import VectorEnv


def activity(ram, previous):
    """The bytes of 0x8000..0xBFFF that differ from before the step."""
    return float(numpy.count_nonzero(ram[0x8000:0xC000] != previous[0x8000:0xC000]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("game", help="the game's snapshot, aerocobra.sav")
    parser.add_argument("--envs", type=int, default=2, help="machines, one process each")
    parser.add_argument("--steps", type=int, default=100, help="steps of each episode")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    with VectorEnv(args.envs, program=args.game, start_keys=["space"], frame_skip=4,
                   frame_stack=2, observation="indices", reward_fn=activity,
                   max_episode_steps=args.steps, noop_max=30) as envs:
        observations, _ = envs.reset(seed=args.seed)
        rng = numpy.random.default_rng(args.seed)
        totals = numpy.zeros(envs.num_envs)
        for _ in range(args.steps):
            actions = rng.integers(envs.single_action_space.n, size=envs.num_envs)
            observations, rewards, terminated, truncated, _ = envs.step(actions)
            totals += rewards
        print("observations %s; random agent: %d steps in %d machines, rewards %s"
              % (observations.shape, args.steps, envs.num_envs,
                 " ".join("%.0f" % t for t in totals)))


if __name__ == "__main__":
    main()
