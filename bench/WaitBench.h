#pragma once

// wait_cpu_ratio: CPU time over wall time of the whole process while a FIX sits in its 6 s pause
// inside a protocol tick, with a main window and the progress dialog open and the protocol timer
// firing every 100 ms, as in the program. Prints its lines.
void BenchWait();
