#include "params/Report.h"

#include <algorithm>
#include <sstream>

#include "core/TextEncoding.h"
#include "params/Lookups.h"
#include "params/ValueCoding.h"
#include "platform/FileRead.h"

namespace vq {
namespace {

constexpr char kQuote = '"';
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

std::string ReportFieldValue(const StationRec& st, std::string_view code, const ReportStamp& stamp) {
    const int k = ParaIndexByCode(st, code);
    if (!IsAbsent(st, k)) {
        std::string text = ParaValueText(st, k);
        // A text field the controller never filled holds NULs; in a text file they would be garbage.
        std::replace(text.begin(), text.end(), '\0', ' ');
        return text;
    }
    if (code == "DATE") return stamp.date;
    if (code == "TIME") return stamp.time;
    return " ";
}

std::string ExpandReportLine(const StationRec& st, std::string_view line, const ReportStamp& stamp) {
    std::string out = AsUtf8(line);
    std::size_t from = 0;
    for (;;) {
        const std::size_t q = out.find(kQuote, from);
        if (q == std::string::npos) break;
        const std::size_t close = q + kReportFieldWidth - 1;
        if (close >= out.size() || out[close] != kQuote) {
            from = q + 1;
            continue;
        }
        std::string value = ReportFieldValue(st, std::string_view(out).substr(q + 1, 4), stamp);
        const std::size_t columns = std::max(Utf8Chars(value), kReportFieldWidth);
        value.resize(value.size() + columns - Utf8Chars(value), ' ');
        // As many characters of the line as the value has columns, none cut in two.
        std::size_t end = q;
        for (std::size_t n = 0; n < columns && end < out.size(); ++n) {
            ++end;
            while (end < out.size() && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) ++end;
        }
        out.replace(q, end - q, value);
        // The search goes on after the value, so a quote inside a value is never taken for a field.
        from = q + value.size();
    }
    return out;
}

std::filesystem::path ReportTemplatePath(const std::string& startDir, bool adjMode) {
    return std::filesystem::path(startDir) / (adjMode ? kAdjReportTemplate : kReportTemplate);
}

ReportBuild BuildReport(std::istream& in, const StationRec& st, const ReportStamp& stamp) {
    ReportBuild r;
    std::string line;
    bool open = false;  // characters read since the last line end
    const auto endLine = [&] {
        r.text += ExpandReportLine(st, line, stamp);
        r.text += kLineEnd;
        line.clear();
        open = false;
    };
    char c = 0;
    while (in.get(c)) {
        if (c == '\r' || c == '\n') {
            if (c == '\r' && in.peek() == '\n') in.get();
            endLine();
        } else {
            line += c;
            open = true;
        }
    }
    // A failed read keeps the lines finished before it; the broken one is dropped.
    if (in.bad()) {
        r.error = FileError::Other;
        return r;
    }
    if (open) endLine();
    return r;
}

std::string BuildReportText(std::string_view templateText, const StationRec& st, const ReportStamp& stamp) {
    std::istringstream in{std::string(templateText)};
    return BuildReport(in, st, stamp).text;
}

ReportBuild BuildReportFile(const std::filesystem::path& path, const StationRec& st,
                            const ReportStamp& stamp) {
    std::string templateText;
    const FileReadResult r = ReadOrdinaryFile(path, kReportTemplateMaxBytes, templateText);
    switch (r.error) {
        case FileReadError::None:
            return {BuildReportText(templateText, st, stamp), FileError::None, {}};
        case FileReadError::NotFound:
            return {{}, FileError::NotFound, r.detail};
        default:
            return {{}, FileError::Other, r.detail};
    }
}

FileWriteResult SaveReportFile(const std::filesystem::path& path, std::string_view text) {
    std::string content(text);
    content += kLineEnd;
    return WriteFileAtomic(path, content);
}

}  // namespace vq
