#pragma once

// upload_command_floor_ratio: the whole UpLoad operation (confirmation answered, definition read
// again, the request served by the MODBUS tick against the simulator, decoding, the full form's
// display and mask) over the floor of the protocol waits of its frames; the median of five runs
// started at points spread over the 100 ms tick period, since the request waits for the next tick.
// form_refill_ms: one display of the full form from the record plus its mask; the median of 21.
// Prints their lines.
void BenchUploadCommand();
