#pragma once

// upload_download_changed_values: an upload from the simulator holding process values, deviations
// and alarm set points between the display's steps, then a DownLoad with nothing edited; the count
// of parameters within their limits whose bytes on the controller changed (0 when the program
// writes back exactly what it read). Prints its line.
void BenchWriteBack();
