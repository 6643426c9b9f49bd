#pragma once

// form_open_s: seconds from creating the parameter form in the main window, with the definition of
// the model loaded, to the end of its first activation, offscreen; the median of five openings,
// each in a fresh main window. Prints its line.
void BenchFormOpen();
