#pragma once

// Values the controller holds between the display's steps (the simulator's off-grid memory), what a
// DownLoad after an upload writes back to them; each figure counts the parameters within their
// limits whose bytes on the controller changed, 0 when nothing moves that the user did not change:
// - upload_download_changed_values: nothing edited;
// - edit_limit_changed_values: a lower set-value high limit typed (":SVH" 120.0 to 60.0 on a sensor
//   input of -50.3 to 120.1), ":SVH" itself and the set values above the new limit not counted;
// - alarm_kind_changed_values: alarm 2's type typed ("DO2T" 0 to 5), "DO2T" and alarm 2's set
//   points not counted.
// Prints their lines.
void BenchWriteBack();
