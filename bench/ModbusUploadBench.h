#pragma once

// modbus_upload_floor_ratio: wall time of a MODBUS upload of a full 680-byte region from the
// simulator at 38400 baud over the time its own waits alone take for the same exchanges (per
// exchange the first wait TxLen/100 + 0.1 s and one settle step of 0.03 s); the median of three.
// Prints its lines.
void BenchModbusUpload();
