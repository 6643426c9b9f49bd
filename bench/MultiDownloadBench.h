#pragma once

// multi_download_floor_ratio: the whole multi-station download from its dialog's Down Load (message
// 27 answered, the current station collected from the parameter form, three stations of the
// simulator on one line each written through the MODBUS tick with the program's own definition, the
// FIX frame after each, the final 6 s) over the floor of its own waits: per exchange the first
// wait TxLen/100 + 0.1 s and one settle step of 0.03 s, plus the final 6 s. One run.
// Prints its lines.
void BenchMultiDownload();
