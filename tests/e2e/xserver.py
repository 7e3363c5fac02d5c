"""The private X server every end-to-end test starts for itself."""

import os
import subprocess


def start_xvfb(size="1280x1024"):
    """A private X server on a free display number, 96 dpi as on a desktop.
    Returns the server's process and the display's name."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24", "-dpi", "96", "-nolisten", "tcp"],
        pass_fds=[write_end],
        stderr=subprocess.DEVNULL,
    )
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number:
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number
