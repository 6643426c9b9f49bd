#pragma once

// own_upload_floor_ratio: wall time of an upload of the whole memory image (340 words) from the
// controller simulator over a pty, through the program's serial port, clock and own-protocol
// engine, over the floor that the 0.1 s reply waits set for the same exchanges. Prints its lines.
void BenchOwnUpload();
