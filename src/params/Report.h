#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <string_view>

#include "core/StationTable.h"
#include "platform/AtomicFile.h"

namespace vq {

// Report templates are plain text in the start folder; a field is a double quote, four characters and
// a double quote. Reports are UTF-8, as the program's other texts; a template line that is not UTF-8
// is read as Windows-1252. One character is one column.
inline constexpr const char* kReportTemplate = "SetFormat0.TXT";
inline constexpr const char* kAdjReportTemplate = "AdjFormat.TXT";
inline constexpr std::size_t kReportFieldWidth = 6;
// A template is a page or two of text; anything much larger is no template.
inline constexpr std::size_t kReportTemplateMaxBytes = 1 << 20;

// What "DATE" and "TIME" stand for, formatted by the caller as the system writes them.
struct ReportStamp {
    std::string date;
    std::string time;
};

// The text a field's four characters stand for: the station's parameter of that code as the form
// shows it; else the stamp for "DATE" or "TIME"; else one blank.
[[nodiscard]] std::string ReportFieldValue(const StationRec& st, std::string_view code,
                                           const ReportStamp& stamp);

// One template line, as UTF-8, with its fields replaced in place. A value takes the field's six
// columns from the field's opening quote; a shorter one is padded with blanks, so what follows keeps
// its column, and a longer one overwrites what follows it, lengthening the line if it runs past its
// end.
[[nodiscard]] std::string ExpandReportLine(const StationRec& st, std::string_view line,
                                           const ReportStamp& stamp);

[[nodiscard]] std::filesystem::path ReportTemplatePath(const std::string& startDir, bool adjMode);

// A report as far as it was built: every line read, expanded and ended with CR LF; error tells why
// the build stopped early, if it did.
struct ReportBuild {
    std::string text;
    FileError error = FileError::None;
    std::string detail;  // why, in the system's words, for the user
};

// Expands a template line by line. A line ends at CR LF, LF or CR; a last line without an end counts.
[[nodiscard]] ReportBuild BuildReport(std::istream& in, const StationRec& st, const ReportStamp& stamp);
[[nodiscard]] std::string BuildReportText(std::string_view templateText, const StationRec& st,
                                          const ReportStamp& stamp);
// Only an ordinary file of at most kReportTemplateMaxBytes is read, and it is read whole before the
// first line is built: a folder, a pipe, a device or a larger file is an error (Other) and builds
// nothing.
[[nodiscard]] ReportBuild BuildReportFile(const std::filesystem::path& path, const StationRec& st,
                                          const ReportStamp& stamp);

// The extension of a saved report; a name without it gets it (WithExtension).
inline constexpr std::string_view kReportExtension = ".txt";

// The report text and one more CR LF, written whole or not at all.
FileWriteResult SaveReportFile(const std::filesystem::path& path, std::string_view text);

}  // namespace vq
