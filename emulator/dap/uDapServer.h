// vokemu --dap: a Debug Adapter Protocol server on standard input and output,
// so VS Code (or any DAP client) debugs lvasm programs at source level. The
// machine runs headless on the core's own functions; the session is one
// thread, which reads requests between frames while the machine runs.
//
// Launch arguments: "program" (a .asm, assembled, or a .lvt / other file the
// emulator loads, with its NAME.debug.json or NAME.sym beside it), and
// optionally "stopOnEntry" (true: stop at the run address), "realSpeed"
// (false: frames as fast as the host can run them; default true, the
// computer's own pace) and "includeDirs" (folders for #include and INCBIN).
#pragma once

// Serves one session on the file descriptors given (standard input and a
// duplicate of standard output); returns the exit status.
int RunDapServer(int in, int out);

// The session on standard input and output (vokemu --dap); standard output is
// the protocol's alone, so what else would print there goes to standard error.
int RunDapOnStdio();
