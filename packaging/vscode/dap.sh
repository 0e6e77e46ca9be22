#!/bin/sh
# VS Code starts the debug adapter through this: vokemu from the PATH.
exec vokemu --dap
