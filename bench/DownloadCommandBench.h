#pragma once

// download_command_floor_ratio: the whole DownLoad command over MODBUS against the simulator
// (confirmation answered, the collecting pass over the full form, the transfer, the FIX with its 6 s
// pause and one poll) over the floor of its own waits: the waits of its frames and the FIX
// pause. The median of three runs started at points spread over the tick's period. Prints its line.
void BenchDownloadCommand();
